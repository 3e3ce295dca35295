#pragma once

#include "services/data/lenient_json.h"

#include <QJsonValue>
#include <QLatin1StringView>

namespace tarvexa::data {

struct Email;

// The columns of an `emails` row that Email names, in the order the service sends them, and
// how each is read; shared by the document reader and the streaming one so that both make
// the same record from the same row.
namespace email_fields {

enum Field : int {
    Id, ProviderMessageId, ThreadId, Subject, Snippet, FromEmail, FromName, ToEmails, CcEmails,
    BccEmails, Date, InternalDate, Labels, IsReadServer, IsReadInternal, IsStarred, IsInbox,
    IsDraft, IsSent, IsAutopilot, CreatedInternal, InReplyTo, HasAttachments, AttachmentCount,
    Attachments, SyncedAt, BoardId, BoardPosition, UserId, Provider, SendStatus, SendError,
    SendAttemptedAt, BodyText, BodyHtml,
    Count
};

QLatin1StringView name(Field field);
// The field a column name stands for, or Count for a column Email does not name.
// `hint` is where to look first: rows of one answer list their columns in the same order.
Field find(QLatin1StringView column, int hint = 0);

// Lists of text (null for any other field); Attachments is kept as the array it is; the rest
// are single values.
QStringList *textList(Email &email, Field field);
void set(Email &email, Field field, const lenient::Scalar &value);
QJsonValue get(const Email &email, Field field);

// What is computed from the fields once all are read.
void finish(Email &email);

} // namespace email_fields
} // namespace tarvexa::data
