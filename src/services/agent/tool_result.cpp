/*
 * Reads the result of a tool call for two readers: text for the model, and a draft or a completed
 * flag for the interface. A result without "content" is handed on whole as compact JSON; otherwise
 * the last text item is parsed, and its "status" decides about draft and badge. The helpers give
 * empty values for missing or wrongly typed fields, so an incomplete draft is still converted.
 */
#include "services/agent/tool_result.h"

#include "core/json_util.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace tarvexa::agent {

namespace {

// A value that is not an array gives an empty list; an item that is not text becomes an empty
// string and keeps its place.
QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out.append(item.toString());
    return out;
}

// A number gives empty text, not its digits, so a field that may be numeric has to be converted by
// the caller, as the reply id is.
QString text(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

ToolDraft draftFrom(const QJsonObject &draft)
{
    ToolDraft out;
    const QJsonValue bodyText = draft.value(QLatin1String("body_text"));
    // body_text wins unless it is empty, missing or not text: an empty body_text beside a body of
    // "Hi" gives "Hi".
    out.body = text(!text(bodyText).isEmpty() ? bodyText : draft.value(QLatin1String("body")));
    out.to = stringList(draft.value(QLatin1String("to")));
    out.cc = stringList(draft.value(QLatin1String("cc")));
    out.bcc = stringList(draft.value(QLatin1String("bcc")));
    out.subject = text(draft.value(QLatin1String("subject")));
    out.isReply = draft.value(QLatin1String("is_reply")).toBool(false);
    const QJsonValue replyTo = draft.value(QLatin1String("reply_to_email_id"));
    // The id may come as a number or as text, and 42 and "42" both give "42". Going through an
    // integer keeps long ids whole; 1234567 printed as a double would read 1.23457e+06.
    out.replyToEmailId = replyTo.isDouble() ? QString::number(replyTo.toInteger()) : text(replyTo);
    const QJsonValue attachments = draft.value(QLatin1String("attachments"));
    out.hasAttachments = attachments.isArray();
    out.attachments = attachments.toArray();
    return out;
}

// Undefined and null both print "null", as the model saw them before.
QString jsonText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    return QString::fromUtf8(json::compact(value));
}

} // namespace

const QStringList &completedActionTools()
{
    // Names are compared whole and case-sensitively. A tool not listed still passes on its text
    // and draft, but is never marked completed. A name added here also needs a catalog text under
    // the key from completedActionKey().
    static const QStringList tools = {
        QStringLiteral("gcal_create_event"),      QStringLiteral("gcal_update_event"),
        QStringLiteral("gcal_delete_event"),      QStringLiteral("move_emails"),
        QStringLiteral("forward_email"),          QStringLiteral("search_emails"),
        QStringLiteral("read_email"),             QStringLiteral("read_attachment"),
        QStringLiteral("gdrive_create_folder"),   QStringLiteral("gdrive_create_file"),
        QStringLiteral("gdrive_upload_email_attachment"), QStringLiteral("gdrive_delete_file"),
        QStringLiteral("gdrive_move_file"),       QStringLiteral("gdrive_rename_file"),
        QStringLiteral("gdrive_share_file"),      QStringLiteral("gdrive_remove_permission"),
        QStringLiteral("lyra_create_booking"),    QStringLiteral("lyra_update_booking"),
        QStringLiteral("hubspot_create_record"),  QStringLiteral("hubspot_update_record"),
        QStringLiteral("hubspot_delete_record"),  QStringLiteral("hubspot_associate_records"),
        QStringLiteral("hubspot_log_activity"),   QStringLiteral("hubspot_sync_fields"),
    };
    return tools;
}

bool isCompletedActionTool(const QString &name)
{
    return completedActionTools().contains(name);
}

QString completedActionKey(const QString &name)
{
    return QStringLiteral("chat.completed.") + name;
}

ToolOutcome interpretToolResult(const QString &name, const QJsonValue &result)
{
    ToolOutcome outcome;
    const QJsonObject resultObject = result.toObject();
    // On this path draft and completed stay unset, even if the object has a "status" of "success".
    // A "content" that is not an array passes this test and simply yields no items.
    if (!result.isObject() || !resultObject.contains(QLatin1String("content"))) {
        if (result.isUndefined() || result.isNull()) {
            const QJsonObject unknown{{QLatin1String("error"), QStringLiteral("Unknown response")}};
            outcome.text = QString::fromUtf8(json::compact(unknown));
        } else {
            outcome.text = QString::fromUtf8(json::compact(result));
        }
        return outcome;
    }

    QString lastText;
    QJsonValue parsed; // undefined until a text item is seen
    for (const QJsonValue &itemValue : resultObject.value(QLatin1String("content")).toArray()) {
        const QJsonObject item = itemValue.toObject();
        if (item.value(QLatin1String("type")).toString() != u"text")
            continue;
        // Text and parsed value are overwritten together, so after the loop both belong to the
        // same, last text item.
        lastText = item.value(QLatin1String("text")).toString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(lastText.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            // Text that does not parse is wrapped in an object without a status, so it can neither
            // open a draft nor show a badge.
            parsed = QJsonObject{{QLatin1String("text"), lastText}};
        } else if (document.isObject()) {
            parsed = document.object();
        } else {
            parsed = document.array();
        }
    }

    // An array turns into an empty object here and so has no status; its text still reaches the
    // model unchanged.
    const QJsonObject parsedObject = parsed.toObject();
    const bool success = parsedObject.value(QLatin1String("status")).toString() == u"success";
    if (success && parsedObject.contains(QLatin1String("draft")))
        outcome.draft = draftFrom(parsedObject.value(QLatin1String("draft")).toObject());
    // The badge depends on the tool's name, while a draft is accepted from any tool.
    outcome.completed = success && isCompletedActionTool(name);
    // With no text item at all the model gets "null"; an empty last item gives the wrapper object
    // with its empty "text".
    outcome.text = lastText.isEmpty() ? jsonText(parsed) : lastText;
    return outcome;
}

QString toolErrorText(const QString &message)
{
    // Building an object leaves the escaping of quotes and line breaks in the message to the JSON
    // writer.
    const QJsonObject error{{QLatin1String("error"), message}};
    return QString::fromUtf8(json::compact(error));
}

} // namespace tarvexa::agent
