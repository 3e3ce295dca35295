/*
 * Reads typed values out of a tool call's arguments and builds the JSON Schema nodes that describe
 * such arguments. The scalar readers do not convert between JSON types: a missing key and a value
 * of another type both give the fallback, and only requiredText() throws. The builders return
 * plain objects that nest in one another, and leave out optional keywords that would say nothing.
 */
#include "agent/mcp_tool.h"

namespace tarvexa::sandbox {

QString ToolCall::text(const QString &key, const QString &fallback) const
{
    const QJsonValue value = arguments.value(key);
    return value.isString() ? value.toString() : fallback;
}

// A missing key, a value that is not a string and a string of blanks all end up empty here, so one
// test refuses all three. The caller gets the trimmed text.
QString ToolCall::requiredText(const QString &key) const
{
    const QString value = text(key).trimmed();
    if (value.isEmpty())
        throw ToolError(QStringLiteral("%1 must not be empty").arg(key));
    return value;
}

QStringList ToolCall::textList(const QString &key) const
{
    QStringList values;
    const QJsonValue value = arguments.value(key);
    // Models often send one value where a list is asked for; take it as a list of one.
    if (value.isString())
        return {value.toString()};
    // toArray() is empty for anything but an array, so a missing key gives an empty list. Blank
    // and non-string items are skipped: ["a ", "", 3] gives ["a"].
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString() && !item.toString().trimmed().isEmpty())
            values.append(item.toString().trimmed());
    }
    return values;
}

qint64 ToolCall::integer(const QString &key, qint64 fallback) const
{
    const QJsonValue value = arguments.value(key);
    // The cast drops the fraction, so 2.9 becomes 2.
    return value.isDouble() ? qint64(value.toDouble()) : fallback;
}

bool ToolCall::flag(const QString &key, bool fallback) const
{
    const QJsonValue value = arguments.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

QJsonObject success(const QJsonObject &fields)
{
    QJsonObject result = fields;
    // Inserted last, so it replaces a "status" that the caller may have put in the fields.
    result.insert(QStringLiteral("status"), QStringLiteral("success"));
    return result;
}

namespace schema {

namespace {
QJsonObject typed(const char *type, const QString &description)
{
    QJsonObject node{{QStringLiteral("type"), QString::fromLatin1(type)}};
    if (!description.isEmpty())
        node.insert(QStringLiteral("description"), description);
    return node;
}
} // namespace

QJsonObject object(const QJsonObject &properties, const QStringList &required, const QString &description)
{
    QJsonObject node = typed("object", description);
    node.insert(QStringLiteral("properties"), properties);
    if (!required.isEmpty())
        node.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    // Real servers generate their schemas from typed models and close them like this.
    node.insert(QStringLiteral("additionalProperties"), false);
    return node;
}

QJsonObject string(const QString &description, const QStringList &enumValues)
{
    QJsonObject node = typed("string", description);
    if (!enumValues.isEmpty())
        node.insert(QStringLiteral("enum"), QJsonArray::fromStringList(enumValues));
    return node;
}

QJsonObject integer(const QString &description, int minimum, int maximum)
{
    QJsonObject node = typed("integer", description);
    // INT_MIN and INT_MAX mean "no bound" and are not written; integer(text, 1, 20) writes both
    // limits.
    if (minimum != INT_MIN)
        node.insert(QStringLiteral("minimum"), minimum);
    if (maximum != INT_MAX)
        node.insert(QStringLiteral("maximum"), maximum);
    return node;
}

QJsonObject number(const QString &description)
{
    return typed("number", description);
}

QJsonObject boolean(const QString &description)
{
    return typed("boolean", description);
}

QJsonObject array(const QJsonObject &items, const QString &description, int minItems)
{
    QJsonObject node = typed("array", description);
    node.insert(QStringLiteral("items"), items);
    // Zero stands for "no minimum" and leaves the keyword out.
    if (minItems > 0)
        node.insert(QStringLiteral("minItems"), minItems);
    return node;
}

QJsonObject dateTime(const QString &description)
{
    QJsonObject node = typed("string", description);
    node.insert(QStringLiteral("format"), QStringLiteral("date-time"));
    return node;
}

QJsonObject oneOf(const QJsonArray &alternatives, const QString &description)
{
    // Not built with typed(), because each alternative carries its own type.
    QJsonObject node{{QStringLiteral("oneOf"), alternatives}};
    if (!description.isEmpty())
        node.insert(QStringLiteral("description"), description);
    return node;
}

} // namespace schema
} // namespace tarvexa::sandbox
