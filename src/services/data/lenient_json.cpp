/*
 * Turns loosely typed JSON fields into text, lists, integers and flags without ever reporting an
 * error. A value is first sorted into a Scalar by its JSON type, and the conversion rules work on
 * that Scalar, so readers without a JSON document get the same results. The overloads taking a row
 * and a key look the field up and then hand over to those rules.
 */
#include "services/data/lenient_json.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace tarvexa::data::lenient {

Scalar scalar(const QJsonValue &value)
{
    Scalar out;
    switch (value.type()) {
    case QJsonValue::Null:
        out.kind = Scalar::Kind::Null;
        break;
    case QJsonValue::Bool:
        out.kind = Scalar::Kind::Bool;
        out.boolean = value.toBool();
        break;
    case QJsonValue::Double:
        out.kind = Scalar::Kind::Number;
        out.number = value.toDouble();
        break;
    case QJsonValue::String:
        out.kind = Scalar::Kind::String;
        out.string = value.toString();
        break;
    case QJsonValue::Array:
    case QJsonValue::Object:
        out.kind = Scalar::Kind::Container;
        break;
    case QJsonValue::Undefined:
        // A key that is not in the row ends here and keeps the kind Absent, which reads as empty
        // text, no integer and false.
        break;
    }
    return out;
}

namespace {

Scalar field(const QJsonObject &row, const char *key)
{
    return scalar(row.value(QLatin1StringView(key)));
}

} // namespace

QString text(const Scalar &value)
{
    switch (value.kind) {
    case Scalar::Kind::String:
        return value.string;
    case Scalar::Kind::Number: {
        const double d = value.number;
        // Whole numbers print as plain digits, so an id sent as 1234567 becomes "1234567" and not
        // an exponent form. Below 9.0e15 a double still holds every whole number exactly; larger
        // and fractional values take the 17-digit form.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    default:
        // A boolean or a container is no text: as an id it would merge unrelated rows.
        return {};
    }
}

std::optional<qint64> integer(const Scalar &value)
{
    if (value.kind == Scalar::Kind::Number) {
        if (!std::isfinite(value.number))
            return std::nullopt;
        return static_cast<qint64>(value.number);
    }
    if (value.kind == Scalar::Kind::String) {
        const QString s = value.string.trimmed();
        bool ok = false;
        // Parsing as an integer comes first because a double would lose digits: "9007199254740993"
        // would end in 992. Text such as "12.7" fails here and is cut to 12 below.
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d))
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

bool flag(const Scalar &value)
{
    if (value.kind == Scalar::Kind::Bool)
        return value.boolean;
    // The match is exact, so "True", "1" and the number 1 all read as false.
    if (value.kind == Scalar::Kind::String)
        return value.string == QLatin1StringView("true");
    return false;
}

QString text(const QJsonObject &row, const char *key)
{
    return text(field(row, key));
}

QStringList textList(const QJsonObject &row, const char *key)
{
    return textList(row.value(QLatin1StringView(key)));
}

QStringList textList(const QJsonValue &value)
{
    QStringList out;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        out.reserve(array.size());
        for (const QJsonValue &item : array) {
            // Nulls are dropped, but a boolean or container item stays as an empty string: [1,
            // null, "a", true] gives "1", "a" and "".
            if (!item.isNull() && !item.isUndefined())
                out.append(text(scalar(item)));
        }
    } else if (value.isString()) {
        out.append(value.toString());
    }
    return out;
}

std::optional<qint64> optionalInteger(const QJsonObject &row, const char *key)
{
    return integer(field(row, key));
}

qint64 integer(const QJsonObject &row, const char *key, qint64 fallback)
{
    return integer(field(row, key)).value_or(fallback);
}

bool flag(const QJsonObject &row, const char *key)
{
    return flag(field(row, key));
}

} // namespace tarvexa::data::lenient
