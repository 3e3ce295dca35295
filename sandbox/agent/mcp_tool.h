#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <stdexcept>

namespace tarvexa::sandbox {

struct SandboxContext;
class ToolFakes;

// A tool call the tool itself refuses (unknown e-mail, bad board, ...): answered as a normal
// result with status "error", so that the model can read the message and try again.
struct ToolError : std::runtime_error
{
    explicit ToolError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// What a tool runs with: the caller and the sandbox's data.
struct ToolCall
{
    SandboxContext &context;
    ToolFakes &fakes;
    QString userId;        // the backend's user id, an e-mail address
    QJsonObject arguments; // already checked against the tool's input schema

    QString text(const QString &key, const QString &fallback = {}) const;
    QString requiredText(const QString &key) const;
    QStringList textList(const QString &key) const;
    qint64 integer(const QString &key, qint64 fallback) const;
    bool flag(const QString &key, bool fallback = false) const;
    QJsonObject object(const QString &key) const { return arguments.value(key).toObject(); }
};

struct McpTool
{
    QString name;
    QString description;
    QJsonObject inputSchema;
    // The result object; a ToolError becomes {"status":"error","message":…}.
    std::function<QJsonObject(const ToolCall &)> run;
};

// {"status":"success"} with `fields` merged in.
QJsonObject success(const QJsonObject &fields = {});

// Small JSON Schema builders, so the tool tables read like the schemas they produce.
namespace schema {
QJsonObject object(const QJsonObject &properties, const QStringList &required = {},
                   const QString &description = {});
QJsonObject string(const QString &description, const QStringList &enumValues = {});
QJsonObject integer(const QString &description, int minimum = INT_MIN, int maximum = INT_MAX);
QJsonObject number(const QString &description);
QJsonObject boolean(const QString &description);
QJsonObject array(const QJsonObject &items, const QString &description, int minItems = 0);
QJsonObject dateTime(const QString &description);
QJsonObject oneOf(const QJsonArray &alternatives, const QString &description);
} // namespace schema

// The tools of each area, in the order tools/list gives them.
QList<McpTool> mailTools();
QList<McpTool> suggestionTools();
QList<McpTool> tagTools();
QList<McpTool> calendarTools();
QList<McpTool> driveTools();
QList<McpTool> crmTools();
QList<McpTool> bookingTools();

} // namespace tarvexa::sandbox
