#include "services/data/lenient_json.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace tarvexa::data::lenient {

namespace {

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    default:
        // A boolean or a container is no text: as an id it would merge unrelated rows.
        return {};
    }
}

std::optional<qint64> toInteger(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (value.isString()) {
        const QString s = value.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d))
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

} // namespace

QString text(const QJsonObject &row, const char *key)
{
    return scalarText(row.value(QLatin1StringView(key)));
}

QStringList textList(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    QStringList out;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        out.reserve(array.size());
        for (const QJsonValue &item : array) {
            if (!item.isNull() && !item.isUndefined())
                out.append(scalarText(item));
        }
    } else if (value.isString()) {
        out.append(value.toString());
    }
    return out;
}

std::optional<qint64> optionalInteger(const QJsonObject &row, const char *key)
{
    return toInteger(row.value(QLatin1StringView(key)));
}

qint64 integer(const QJsonObject &row, const char *key, qint64 fallback)
{
    return toInteger(row.value(QLatin1StringView(key))).value_or(fallback);
}

bool flag(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() == QLatin1StringView("true");
    return false;
}

} // namespace tarvexa::data::lenient
