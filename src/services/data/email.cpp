#include "services/data/email.h"

#include "services/data/lenient_json.h"

#include <QDateTime>

namespace tarvexa::data {

qint64 messageTime(const std::optional<qint64> &internalDate, const QString &date)
{
    if (internalDate)
        return *internalDate;
    if (date.isEmpty())
        return 0;
    QDateTime parsed = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(date, Qt::RFC2822Date);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : 0;
}

QString standardEmailColumns()
{
    return QStringLiteral(
        "id,provider_message_id,thread_id,subject,snippet,from_email,from_name,to_emails,"
        "cc_emails,bcc_emails,date,internal_date,labels,is_read_server,is_read_internal,"
        "is_starred,is_inbox,is_draft,is_sent,created_internal,in_reply_to,has_attachments,"
        "attachment_count,attachments,synced_at,board_id,board_position,user_id,provider,"
        "send_status,send_error,send_attempted_at");
}

Email Email::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    Email e;
    e.id = text(row, "id");
    e.providerMessageId = text(row, "provider_message_id");
    e.threadId = text(row, "thread_id");
    e.subject = text(row, "subject");
    e.snippet = text(row, "snippet");
    e.fromEmail = text(row, "from_email");
    e.fromName = text(row, "from_name");
    e.toEmails = textList(row, "to_emails");
    e.ccEmails = textList(row, "cc_emails");
    e.bccEmails = textList(row, "bcc_emails");
    e.date = text(row, "date");
    e.internalDate = optionalInteger(row, "internal_date");
    e.labels = textList(row, "labels");
    e.isReadServer = flag(row, "is_read_server");
    e.isReadInternal = flag(row, "is_read_internal");
    e.isStarred = flag(row, "is_starred");
    e.isInbox = flag(row, "is_inbox");
    e.isDraft = flag(row, "is_draft");
    e.isSent = flag(row, "is_sent");
    e.isAutopilot = flag(row, "is_autopilot");
    e.createdInternal = flag(row, "created_internal");
    e.inReplyTo = text(row, "in_reply_to");
    e.hasAttachments = flag(row, "has_attachments");
    e.attachmentCount = integer(row, "attachment_count");
    e.attachments = row.value(QLatin1StringView("attachments")).toArray();
    e.syncedAt = text(row, "synced_at");
    e.boardId = text(row, "board_id");
    e.boardPosition = integer(row, "board_position");
    e.userId = text(row, "user_id");
    e.provider = text(row, "provider");
    e.sendStatus = text(row, "send_status");
    e.sendError = text(row, "send_error");
    e.sendAttemptedAt = text(row, "send_attempted_at");
    e.bodyText = text(row, "body_text");
    e.bodyHtml = text(row, "body_html");
    e.time = messageTime(e.internalDate, e.date);
    e.raw = row;
    return e;
}

} // namespace tarvexa::data
