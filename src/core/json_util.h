#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa::json {

// Parses bytes that must hold a JSON object or array; throws std::runtime_error with the
// parser's message and offset otherwise.
QJsonValue parse(const QByteArray &bytes);

// Compact serialisation of an object.
QByteArray compact(const QJsonObject &object);

// Lenient readers for fields whose type the peer may vary (numbers as text, say).
QString text(const QJsonObject &object, QLatin1StringView key);
qint64 integer(const QJsonObject &object, QLatin1StringView key, qint64 fallback = 0);
bool boolean(const QJsonObject &object, QLatin1StringView key, bool fallback = false);

} // namespace tarvexa::json
