#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// Gives the signed-in user's identifier (the auth status' user_id); throws on failure.
using UserIdReader = std::function<QCoro::Task<QString>()>;

} // namespace tarvexa
