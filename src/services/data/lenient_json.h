#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Field readers that forgive the peer: numbers sent as text, text sent as numbers, a single
// value where a list was expected. Keys are Latin-1 literals so that no key string is built
// per lookup.
namespace tarvexa::data::lenient {

QString text(const QJsonObject &row, const char *key);
QStringList textList(const QJsonObject &row, const char *key);
std::optional<qint64> optionalInteger(const QJsonObject &row, const char *key);
qint64 integer(const QJsonObject &row, const char *key, qint64 fallback = 0);
bool flag(const QJsonObject &row, const char *key);

} // namespace tarvexa::data::lenient
