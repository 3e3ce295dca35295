#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace tarvexa::json {

// The compact wire form of a request body: an array as an array, anything else as an object
// (a body is never a bare scalar, which a JSON document cannot hold).
QByteArray compact(const QJsonValue &value);

} // namespace tarvexa::json
