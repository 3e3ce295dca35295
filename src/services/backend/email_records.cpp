/*
 * Turns the mail records into the JSON objects that EmailsApi posts. Required keys are written
 * first, even when their value is empty, and optional ones then go through the body helpers, which
 * skip them when unset. SendAsEmail reuses OutgoingEmail's object, so a key added to the plain
 * message also reaches the send-as request.
 */
#include "services/backend/email_records.h"

#include "services/backend/json_body.h"

namespace tarvexa {

QJsonObject OutgoingEmail::toJson() const
{
    QJsonObject object{{QLatin1String("to_emails"), QJsonArray::fromStringList(to)},
                       {QLatin1String("subject"), subject},
                       {QLatin1String("body_text"), bodyText}};
    body::putIfNotEmpty(object, QLatin1String("cc_emails"), cc);
    body::putIfNotEmpty(object, QLatin1String("bcc_emails"), bcc);
    // Only an unset optional is skipped: one that holds an empty string is still sent, as "".
    body::putIfPresent(object, QLatin1String("in_reply_to_email_id"), inReplyToEmailId);
    body::putIfPresent(object, QLatin1String("thread_id"), threadId);
    body::putIfPresent(object, QLatin1String("draft_id"), draftId);
    return object;
}

QJsonObject SendAsEmail::toJson() const
{
    QJsonObject object = email.toJson();
    // The nested message may still carry a draftId; removing a key that is not there does nothing.
    object.remove(QLatin1String("draft_id"));
    object.insert(QLatin1String("shared_board_id"), sharedBoardId);
    object.insert(QLatin1String("send_as_user"), sendAsUser);
    return object;
}

QJsonObject DraftFields::toJson() const
{
    QJsonObject object{{QLatin1String("user_id"), userId},
                       {QLatin1String("subject"), subject},
                       {QLatin1String("body_text"), bodyText},
                       {QLatin1String("to_emails"), QJsonArray::fromStringList(to)}};
    body::putIfNotEmpty(object, QLatin1String("cc_emails"), cc);
    body::putIfNotEmpty(object, QLatin1String("bcc_emails"), bcc);
    body::putIfPresent(object, QLatin1String("draft_id"), draftId);
    // The reply key differs from OutgoingEmail's in_reply_to_email_id.
    body::putIfPresent(object, QLatin1String("in_reply_to"), inReplyTo);
    body::putIfPresent(object, QLatin1String("thread_id"), threadId);
    return object;
}

QJsonObject EmailSearch::toJson() const
{
    // Criteria left empty are left out: the backend reads a missing list as "any".
    QJsonObject object{{QLatin1String("user_id"), userId},
                       {QLatin1String("threshold"), threshold},
                       {QLatin1String("limit"), limit}};
    body::putIfNotEmpty(object, QLatin1String("tags"), tags);
    body::putIfNotEmpty(object, QLatin1String("senders"), senders);
    // Text of spaces alone counts as no criterion, and "  invoice " is sent as "invoice".
    if (!freeText.trimmed().isEmpty())
        object.insert(QLatin1String("free_text"), freeText.trimmed());
    return object;
}

} // namespace tarvexa
