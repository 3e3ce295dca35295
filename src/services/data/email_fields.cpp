/*
 * Ties each column name to a member of Email and converts values in both directions. Three helpers
 * sort the fields into texts, flags and lists by returning a pointer to the member or null;
 * reading and writing try them in turn and handle the few remaining fields by name. A new column
 * therefore needs an enum entry, a name at the same place in the table, and a case in a helper or
 * in both converters.
 */
#include "services/data/email_fields.h"

#include "services/data/email.h"

#include <QJsonArray>

#include <array>

namespace tarvexa::data::email_fields {

namespace {

// Indexed by Field, so the order must match the enum: InternalDate is 11 and kNames[11] is
// "internal_date". A name out of place would load a column into the wrong member without any
// error.
constexpr std::array<QLatin1StringView, Count> kNames = {
    QLatin1StringView("id"), QLatin1StringView("provider_message_id"), QLatin1StringView("thread_id"),
    QLatin1StringView("subject"), QLatin1StringView("snippet"), QLatin1StringView("from_email"),
    QLatin1StringView("from_name"), QLatin1StringView("to_emails"), QLatin1StringView("cc_emails"),
    QLatin1StringView("bcc_emails"), QLatin1StringView("date"), QLatin1StringView("internal_date"),
    QLatin1StringView("labels"), QLatin1StringView("is_read_server"), QLatin1StringView("is_read_internal"),
    QLatin1StringView("is_starred"), QLatin1StringView("is_inbox"), QLatin1StringView("is_draft"),
    QLatin1StringView("is_sent"), QLatin1StringView("is_autopilot"), QLatin1StringView("created_internal"),
    QLatin1StringView("in_reply_to"), QLatin1StringView("has_attachments"), QLatin1StringView("attachment_count"),
    QLatin1StringView("attachments"), QLatin1StringView("synced_at"), QLatin1StringView("board_id"),
    QLatin1StringView("board_position"), QLatin1StringView("user_id"), QLatin1StringView("provider"),
    QLatin1StringView("send_status"), QLatin1StringView("send_error"), QLatin1StringView("send_attempted_at"),
    QLatin1StringView("body_text"), QLatin1StringView("body_html"),
};

// For a record or a record to read: the field's member, or null when the field is not of the kind.
template<typename E>
auto text(E &e, Field field) -> decltype(&e.id)
{
    switch (field) {
    case Id: return &e.id;
    case ProviderMessageId: return &e.providerMessageId;
    case ThreadId: return &e.threadId;
    case Subject: return &e.subject;
    case Snippet: return &e.snippet;
    case FromEmail: return &e.fromEmail;
    case FromName: return &e.fromName;
    case Date: return &e.date;
    case InReplyTo: return &e.inReplyTo;
    case SyncedAt: return &e.syncedAt;
    case BoardId: return &e.boardId;
    case UserId: return &e.userId;
    case Provider: return &e.provider;
    case SendStatus: return &e.sendStatus;
    case SendError: return &e.sendError;
    case SendAttemptedAt: return &e.sendAttemptedAt;
    case BodyText: return &e.bodyText;
    case BodyHtml: return &e.bodyHtml;
    default: return nullptr;
    }
}

// As with text, the return type follows the constness of E: a const Email yields a const pointer,
// so one switch serves both set and get.
template<typename E>
auto flag(E &e, Field field) -> decltype(&e.isDraft)
{
    switch (field) {
    case IsReadServer: return &e.isReadServer;
    case IsReadInternal: return &e.isReadInternal;
    case IsStarred: return &e.isStarred;
    case IsInbox: return &e.isInbox;
    case IsDraft: return &e.isDraft;
    case IsSent: return &e.isSent;
    case IsAutopilot: return &e.isAutopilot;
    case CreatedInternal: return &e.createdInternal;
    case HasAttachments: return &e.hasAttachments;
    default: return nullptr;
    }
}

template<typename E>
auto list(E &e, Field field) -> decltype(&e.labels)
{
    switch (field) {
    case ToEmails: return &e.toEmails;
    case CcEmails: return &e.ccEmails;
    case BccEmails: return &e.bccEmails;
    case Labels: return &e.labels;
    default: return nullptr;
    }
}

} // namespace

QLatin1StringView name(Field field)
{
    // The field must be below Count, which is one past the end of the table; a result of find has
    // to be checked before it comes here.
    return kNames[field];
}

Field find(QLatin1StringView column, int hint)
{
    // With columns in enum order the first comparison hits: after "id" the row reader passes hint
    // 1, where "provider_message_id" stands. After "body_html" the hint is 35, equal to Count, so
    // the bounds check is needed and the full scan takes over.
    if (hint >= 0 && hint < Count && kNames[hint] == column)
        return Field(hint);
    for (int i = 0; i < Count; ++i) {
        if (kNames[i] == column)
            return Field(i);
    }
    return Count;
}

QStringList *textList(Email &e, Field field)
{
    return list(e, field);
}

void set(Email &e, Field field, const lenient::Scalar &value)
{
    // The kinds do not overlap, so at most one helper returns a pointer for a field and the order
    // of the tests does not matter.
    if (QString *target = text(e, field)) {
        *target = lenient::text(value);
    } else if (bool *target = flag(e, field)) {
        *target = lenient::flag(value);
    } else if (field == InternalDate) {
        // Kept optional rather than defaulted to 0, because an empty value is what makes
        // messageTime fall back to the date text.
        e.internalDate = lenient::integer(value);
    } else if (field == AttachmentCount) {
        e.attachmentCount = lenient::integer(value).value_or(0);
    } else if (field == BoardPosition) {
        e.boardPosition = lenient::integer(value).value_or(0);
    } else if (QStringList *list = textList(e, field)) {
        // A single text where a list was expected is a list of one.
        list->clear();
        // Null, numbers, flags and containers leave the list empty.
        if (value.kind == lenient::Scalar::Kind::String)
            list->append(value.string);
    } else if (field == Attachments) {
        // A scalar is never an attachment array, so the member is reset; real arrays are assigned
        // directly by the readers.
        e.attachments = {};
    }
}

QJsonValue get(const Email &e, Field field)
{
    if (const QString *value = text(e, field))
        return *value;
    if (const bool *value = flag(e, field))
        return *value;
    if (const QStringList *value = list(e, field))
        return QJsonArray::fromStringList(*value);
    switch (field) {
    // JSON numbers are doubles, exact for whole numbers up to 2^53, which leaves ample room for
    // milliseconds such as 1700000000000. A missing date is written as null, not 0, so that it
    // stays distinct from 1970.
    case InternalDate: return e.internalDate ? QJsonValue(double(*e.internalDate)) : QJsonValue();
    case AttachmentCount: return double(e.attachmentCount);
    case BoardPosition: return double(e.boardPosition);
    case Attachments: return e.attachments;
    default: return {};
    }
}

void finish(Email &e)
{
    // The time is not updated by set, so code that changes internalDate or date afterwards must
    // call this again.
    e.time = messageTime(e.internalDate, e.date);
}

} // namespace tarvexa::data::email_fields
