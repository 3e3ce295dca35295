#pragma once

#include "mail/mail_rows.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

struct SandboxContext;

// A received message as the mail sync would store it: mail arriving while the client is open,
// from a test, a demo, or another sandbox user's send.
struct IncomingMail
{
    QString userEmail;
    QString fromEmail;
    QString fromName;
    QString subject;
    QString bodyText;
    QString bodyHtml;
    QString threadId; // empty: the message starts a new conversation
    QStringList to;   // empty: the receiving user
    QStringList cc;
    QString inReplyTo; // the answered message's provider id, when it is an answer
    QString messageId; // empty: a new provider id
    QList<MailFile> files;

    // From the body of POST /__sandbox/deliver; throws MailError(400) for missing or mistyped fields.
    static IncomingMail fromJson(const QJsonObject &body);
};

struct DeliveredMail
{
    QString id;
    QString threadId;
};

// Files the message into the user's "new" column and raises the user's e-mail counter, in one
// transaction (a savepoint inside the caller's), so that realtime listeners see the row and the
// counter together. Throws MailError(404) for an unknown user, 409 without a "new" board.
DeliveredMail deliverMail(SandboxContext &context, const IncomingMail &mail, qint64 nowMs);

} // namespace tarvexa::sandbox
