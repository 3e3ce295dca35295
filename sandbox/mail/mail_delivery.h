#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace tarvexa::sandbox {

struct SandboxContext;

// A received message as the mail sync would store it, for demos and tests that need mail to
// arrive while the client is open.
struct IncomingMail
{
    QString userEmail;
    QString fromEmail;
    QString fromName;
    QString subject;
    QString bodyText;
    QString threadId;   // empty: the message starts a new conversation

    // From the request body; throws DeliveryError(400) for missing or mistyped fields.
    static IncomingMail fromJson(const QJsonObject &body);
};

struct DeliveryError : std::runtime_error
{
    DeliveryError(int status, const QString &detail)
        : std::runtime_error(detail.toStdString()), status(status) {}
    int status;
};

struct DeliveredMail
{
    QString id;
    QString threadId;
};

// Files the message into the user's "new" column and raises the user's e-mail counter, in one
// transaction, so that realtime listeners see the row and the counter together. Throws
// DeliveryError(404) for an unknown user.
DeliveredMail deliverMail(SandboxContext &context, const IncomingMail &mail, qint64 nowMs);

} // namespace tarvexa::sandbox
