#pragma once

#include "mail/mail_rows.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

struct SandboxContext;

// A message the user sends (POST /emails/send, /emails/send-with-attachments, /emails/send-as).
struct OutgoingMail
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString bodyText;
    QString bodyHtml;
    QString threadId;          // empty: the answered message's thread, or a new one
    QString inReplyToEmailId;  // an e-mail of the sender's mailbox (its row id)
    QString draftId;           // the draft this send replaces; deleted with the send
    QStringList attachmentIds; // stored attachments of the sender's mail, sent along (forwarding)
    QList<MailFile> files;     // uploaded files

    // The JSON body; MailError(422) for a missing, mistyped or invalid field.
    static OutgoingMail fromJson(const QJsonObject &body);
    // The text fields of a multipart form; list fields carry JSON lists (["a@b.c"]).
    static OutgoingMail fromFormFields(const QHash<QString, QString> &fields);
};

struct SentMail
{
    QJsonObject row;         // the stored sent message
    QStringList deliveredTo; // sandbox users whose "new" column received it
};

// Stores the message as sent in `mailbox` (the thread's column when the thread is there, else
// "sent"), deletes the replaced draft, hands a copy to every recipient who is a sandbox user
// (their "new" column), and raises the e-mail counter of everyone whose mail changed; all in one
// transaction. MailError 404 for an unknown e-mail, draft or attachment, 409 for a mailbox
// without a "sent" column.
SentMail sendMail(SandboxContext &context, const QString &mailbox, const OutgoingMail &mail, qint64 nowMs);

} // namespace tarvexa::sandbox
