#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// Stores a chosen theme in the user's profile row (keyed by the user's e-mail address). The data
// layer supplies it; a failure is thrown and only logged.
using ThemeWriter = std::function<QCoro::Task<void>(QString userId, QString theme)>;

} // namespace tarvexa
