#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa::autopilot {

// A tool's identifier as words: "move_emails" reads "move emails".
QString toolWords(const QString &toolName);
// What an execution did: its summary, else its tool in words.
QString executionLabel(const QJsonObject &execution);
// The tools an escalated suggestion would have run: `planned_tools` of its arguments, else the
// execution's own tool, in words and joined by ", ".
QString plannedToolsText(const QJsonObject &execution);
// JSON as the details show it: indented by two spaces.
QString indentedJson(const QJsonValue &value);

} // namespace tarvexa::autopilot
