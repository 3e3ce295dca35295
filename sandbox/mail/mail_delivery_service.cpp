/*
 * Serves two unrelated HTTP routes: one puts a message into a user's mailbox, the other draws
 * images for HTML mail. A delivery passes the control token check, JSON parsing,
 * IncomingMail::fromJson and deliverMail in that order, and answers 201 with the new ids. Errors
 * thrown on the way are turned into JSON answers inside the handler. The image route keeps no
 * state and derives its picture from the requested name.
 */
#include "mail/mail_delivery_service.h"

#include "core/http_util.h"
#include "mail/mail_delivery.h"
#include "seed/attachment_factory.h"
#include "seed/seed_random.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QRegularExpression>

namespace tarvexa::sandbox {

MailDeliveryService::MailDeliveryService(SandboxContext &context)
    : m_context(context)
{
}

// The delivery handler stays with the server and captures this object, so the service must live as
// long as the server answers requests.
void MailDeliveryService::install(QHttpServer &server)
{
    server.route(QStringLiteral("/__sandbox/deliver"), QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest &request) -> QHttpServerResponse {
                     // Checked before the body is looked at: a caller without the token gets 403
                     // even when its JSON is malformed.
                     if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
                         return http::detailError(
                             403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
                     const auto body = http::jsonObjectBody(request);
                     if (!body)
                         return http::detailError(400, QStringLiteral("body must be a JSON object"));
                     // MailError derives from std::runtime_error, so its handler has to come
                     // first; otherwise a 404 for an unknown user would be answered as 500.
                     try {
                         const IncomingMail mail = IncomingMail::fromJson(*body);
                         const DeliveredMail delivered = deliverMail(m_context, mail,
                                                                     QDateTime::currentMSecsSinceEpoch());
                         return http::json(QJsonObject{{QStringLiteral("id"), delivered.id},
                                                       {QStringLiteral("thread_id"), delivered.threadId}},
                                           201);
                     } catch (const MailError &error) {
                         return http::detailError(error.status, error.detail());
                     } catch (const std::exception &error) {
                         return http::detailError(500, QString::fromUtf8(error.what()));
                     }
                 });

    // Remote images of HTML mail: open like any web image (no token), the same picture for the
    // same name, so a viewer's loading, blocking and caching of remote content can be tried.
    server.route(QStringLiteral("/mail-images/<arg>"), QHttpServerRequest::Method::Get,
                 [](const QString &name, const QHttpServerRequest &) -> QHttpServerResponse {
                     // The name includes the extension, after 1 to 64 letters, digits, underscores
                     // or hyphens: "logo_1.png" passes, "a.b.png" gets 404.
                     static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,64}\\.png$"));
                     if (!valid.match(name).hasMatch())
                         return http::detailError(404, QStringLiteral("Not Found"));
                     // Seeding with a hash of the name is what makes the picture repeatable; the
                     // order of the two draws below is part of that.
                     SeedRandom colours(SeedRandom::stableHash(name));
                     // Keeps the low 24 bits, eight for each colour channel.
                     const quint32 from = quint32(colours.next() & 0xFFFFFF);
                     const quint32 to = quint32(colours.next() & 0xFFFFFF);
                     QHttpServerResponse response(QByteArrayLiteral("image/png"),
                                                  attachments::png(160, 80, from, to));
                     // 86400 seconds, one day, also for shared caches.
                     response.setHeader(QByteArrayLiteral("Cache-Control"),
                                        QByteArrayLiteral("public, max-age=86400"));
                     return response;
                 });
}

} // namespace tarvexa::sandbox
