#pragma once

// What a `tools/call` result means for the model and for the interface.
//
//   const ToolOutcome outcome = interpretToolResult(name, result);
//   model gets outcome.text; outcome.draft opens compose; outcome.completed shows a badge.
//
// The last text item of the result's content counts; text that is not JSON is handed on as
// it is. The result's error flag is not read: the model reads errors from the text.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa::agent {

// A draft e-mail a tool returned, in the services' own terms (compose converts it).
struct ToolDraft
{
    QString body;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    bool isReply = false;
    QString replyToEmailId;
    QJsonArray attachments;        // each {provider_message_id, attachment_id, filename, ...}
    bool hasAttachments = false;   // the draft named a list at all, even an empty one

    bool operator==(const ToolDraft &) const = default;
};

struct ToolOutcome
{
    QString text;                    // what the model receives
    std::optional<ToolDraft> draft;  // a draft with status "success"
    bool completed = false;          // a completed-action tool reported "success"
};

// Tools whose success is shown as a badge (catalog key "chat.completed.<tool>").
const QStringList &completedActionTools();
bool isCompletedActionTool(const QString &name);
QString completedActionKey(const QString &name);

// `result` is the JSON-RPC result of tools/call (undefined when there was none).
ToolOutcome interpretToolResult(const QString &name, const QJsonValue &result);

// The text handed to the model when the call itself failed.
QString toolErrorText(const QString &message);

} // namespace tarvexa::agent
