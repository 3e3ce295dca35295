#include "mail/mail_delivery_service.h"

#include "core/http_util.h"
#include "mail/mail_delivery.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>

namespace tarvexa::sandbox {

MailDeliveryService::MailDeliveryService(SandboxContext &context) : m_context(context) {}

void MailDeliveryService::install(QHttpServer &server)
{
    server.route(QStringLiteral("/__sandbox/deliver"), QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest &request) -> QHttpServerResponse {
        if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
            return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
        const auto body = http::jsonObjectBody(request);
        if (!body)
            return http::detailError(400, QStringLiteral("body must be a JSON object"));
        try {
            const IncomingMail mail = IncomingMail::fromJson(*body);
            const DeliveredMail delivered = deliverMail(m_context, mail, QDateTime::currentMSecsSinceEpoch());
            return http::json(QJsonObject{{QStringLiteral("id"), delivered.id},
                                          {QStringLiteral("thread_id"), delivered.threadId}},
                              201);
        } catch (const DeliveryError &error) {
            return http::detailError(error.status, QString::fromStdString(error.what()));
        } catch (const std::exception &error) {
            return http::detailError(500, QString::fromUtf8(error.what()));
        }
    });
}

} // namespace tarvexa::sandbox
