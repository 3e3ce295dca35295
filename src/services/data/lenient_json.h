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

// One value as the rules above see it, for readers that meet values without a document.
struct Scalar
{
    enum class Kind { Absent, Null, Bool, Number, String, Container };
    Kind kind = Kind::Absent;
    bool boolean = false;
    double number = 0;
    QString string;
};

Scalar scalar(const QJsonValue &value);
QStringList textList(const QJsonValue &value);
QString text(const Scalar &value);
std::optional<qint64> integer(const Scalar &value);
bool flag(const Scalar &value);

} // namespace tarvexa::data::lenient
