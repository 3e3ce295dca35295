/*
 * Walks a JSON value and its schema side by side and returns the first misfit as text, or an empty
 * string. Rules that a schema leaves out are skipped, so an empty schema accepts any value. Arrays
 * and objects recurse into their members with a longer path, which is how a message can name a
 * nested field.
 */
#include "agent/mcp_argument_check.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

// Key "from" under "filter" gives "filter.from"; at the top level it gives just "from".
QString at(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + u'.' + key;
}

QString named(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("arguments") : path;
}

bool hasType(const QJsonValue &value, const QString &type)
{
    if (type == QLatin1String("object"))
        return value.isObject();
    if (type == QLatin1String("array"))
        return value.isArray();
    if (type == QLatin1String("string"))
        return value.isString();
    if (type == QLatin1String("boolean"))
        return value.isBool();
    if (type == QLatin1String("number"))
        return value.isDouble();
    // JSON numbers are held as doubles here, so a whole value is recognised by surviving the round
    // trip through qint64: 3.0 passes, 3.5 does not.
    if (type == QLatin1String("integer"))
        return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
    if (type == QLatin1String("null"))
        return value.isNull();
    // A type name not handled above restricts nothing.
    return true;
}

} // namespace

QString checkArguments(const QJsonValue &value, const QJsonObject &schema, const QString &path)
{
    // Each alternative is tried in full and its own message dropped. The number 5 fits both
    // "integer" and "number", so that pair refuses it with two matches. After exactly one match
    // the remaining rules of this schema still apply.
    if (schema.contains(QLatin1String("oneOf"))) {
        int fits = 0;
        for (const QJsonValue &alternative : schema.value(QLatin1String("oneOf")).toArray())
            fits += checkArguments(value, alternative.toObject(), path).isEmpty() ? 1 : 0;
        if (fits != 1)
            return QStringLiteral("%1: must match exactly one of the allowed forms").arg(named(path));
    }
    const QString type = schema.value(QLatin1String("type")).toString();
    if (!type.isEmpty() && !hasType(value, type))
        return QStringLiteral("%1: expected %2").arg(named(path), type);

    const QJsonArray allowed = schema.value(QLatin1String("enum")).toArray();
    // The comparison includes the JSON type: the string "1" does not match the number 1.
    if (!allowed.isEmpty() && !allowed.contains(value)) {
        QStringList names;
        for (const QJsonValue &v : allowed)
            names.append(v.toString());
        return QStringLiteral("%1: must be one of %2").arg(named(path), names.join(QStringLiteral(", ")));
    }
    // Both bounds are inclusive: with a minimum of 1, the value 1 passes and 0 is refused.
    if (value.isDouble()) {
        if (schema.contains(QLatin1String("minimum")) && value.toDouble() < schema.value(QLatin1String("minimum")).toDouble())
            return QStringLiteral("%1: must be at least %2").arg(named(path)).arg(schema.value(QLatin1String("minimum")).toDouble());
        if (schema.contains(QLatin1String("maximum")) && value.toDouble() > schema.value(QLatin1String("maximum")).toDouble())
            return QStringLiteral("%1: must be at most %2").arg(named(path)).arg(schema.value(QLatin1String("maximum")).toDouble());
    }
    // Other formats are not checked. "2024-05-01T09:30:00Z" passes, "tomorrow" does not.
    if (value.isString() && schema.value(QLatin1String("format")).toString() == QLatin1String("date-time")
        && !QDateTime::fromString(value.toString(), Qt::ISODate).isValid()) {
        return QStringLiteral("%1: expected an ISO 8601 date and time").arg(named(path));
    }
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        if (items.size() < schema.value(QLatin1String("minItems")).toInt(0))
            return QStringLiteral("%1: needs at least %2 item(s)").arg(named(path)).arg(schema.value(QLatin1String("minItems")).toInt());
        const QJsonObject itemSchema = schema.value(QLatin1String("items")).toObject();
        for (qsizetype i = 0; i < items.size(); ++i) {
            // The third entry of email_ids is reported as "email_ids[2]"; for an array at the top
            // level the path starts with "arguments".
            const QString error = checkArguments(items.at(i), itemSchema, QStringLiteral("%1[%2]").arg(named(path)).arg(i));
            if (!error.isEmpty())
                return error;
        }
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QJsonObject properties = schema.value(QLatin1String("properties")).toObject();
        // Required fields come first, so a missing one is reported before any unknown or
        // misfitting field. A null counts as missing here.
        for (const QJsonValue &key : schema.value(QLatin1String("required")).toArray()) {
            if (!object.contains(key.toString()) || object.value(key.toString()).isNull())
                return QStringLiteral("%1: field required").arg(at(path, key.toString()));
        }
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!properties.contains(it.key())) {
                // Unknown keys are refused only if the schema says false outright; otherwise they
                // pass unchecked. This test precedes the null test below, so an unknown key is
                // refused even when its value is null.
                if (schema.value(QLatin1String("additionalProperties")) == QJsonValue(false))
                    return QStringLiteral("%1: unknown field").arg(at(path, it.key()));
                continue;
            }
            // A null optional field counts as absent, as in models with optional fields.
            if (it.value().isNull())
                continue;
            const QString error = checkArguments(it.value(), properties.value(it.key()).toObject(), at(path, it.key()));
            if (!error.isEmpty())
                return error;
        }
    }
    return {};
}

} // namespace tarvexa::sandbox
