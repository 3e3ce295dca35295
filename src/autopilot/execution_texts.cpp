/*
 * Words the executions for chips and cards, and prints JSON for their details. The labels fall
 * back from the text the backend supplies to the tool's identifier with its underscores turned
 * into spaces. The JSON printer walks the value recursively and appends to one string.
 */
#include "autopilot/execution_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace tarvexa::autopilot {

namespace {

QString scalarJson(const QJsonValue &value)
{
    // QJsonDocument only writes whole documents; a one-element array gives the scalar's text.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the array's two brackets: the text a becomes ["a"] and then "a", with quotes and
    // escapes done by Qt.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

void write(const QJsonValue &value, int depth, QString &out)
{
    // Members are indented one level deeper than the closing bracket: at depth 1 they get 4 spaces
    // and the bracket 2. The opening bracket gets none, as it follows its key or the indent its
    // caller wrote.
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    const QString outer(2 * depth, QLatin1Char(' '));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += QStringLiteral("{}");
            return;
        }
        out += QStringLiteral("{\n");
        int i = 0;
        for (auto it = object.begin(); it != object.end(); ++it, ++i) {
            // Keys go through scalarJson() too, so quotes and control characters in them are
            // escaped.
            out += inner + scalarJson(it.key()) + QStringLiteral(": ");
            write(it.value(), depth + 1, out);
            // The last member gets no comma, which JSON does not allow there.
            out += i + 1 < object.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += outer + QLatin1Char('}');
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += QStringLiteral("[]");
            return;
        }
        out += QStringLiteral("[\n");
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += inner;
            write(array.at(i), depth + 1, out);
            out += i + 1 < array.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += outer + QLatin1Char(']');
    } else {
        out += scalarJson(value);
    }
}

} // namespace

QString toolWords(const QString &toolName)
{
    // Works on a copy, because replace() changes the string it is called on.
    return QString(toolName).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString executionLabel(const QJsonObject &execution)
{
    const QString summary = execution.value(QLatin1String("summary")).toString();
    return summary.isEmpty() ? toolWords(execution.value(QLatin1String("tool_name")).toString()) : summary;
}

QString plannedToolsText(const QJsonObject &execution)
{
    const QJsonArray planned = execution.value(QLatin1String("tool_args")).toObject().value(QLatin1String("planned_tools")).toArray();
    // Also taken when the arguments or the list are missing or of another type, since each
    // conversion then yields an empty value.
    if (planned.isEmpty())
        return toolWords(execution.value(QLatin1String("tool_name")).toString());
    QStringList words;
    for (const QJsonValue &tool : planned)
        words.append(toolWords(tool.toString()));
    return words.join(QStringLiteral(", "));
}

QString indentedJson(const QJsonValue &value)
{
    QString out;
    write(value, 0, out);
    return out;
}

} // namespace tarvexa::autopilot
