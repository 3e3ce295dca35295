/*
 * Puts a sign-in check in front of backend handlers: the wrapper identifies the caller on each
 * request, answers 401 when there is no user with an e-mail address, and otherwise hands the
 * handler that user's details.
 */
#include "backend/backend_request.h"

#include "core/http_util.h"
#include "core/request_identity.h"
#include "core/sandbox_context.h"

#include <QHttpServerRequest>

namespace tarvexa::sandbox {

std::optional<BackendUser> backendUser(const QHttpServerRequest &request, const SandboxContext &context)
{
    const RequestIdentity identity = identifyRequest(request, context);
    if (!identity.isUser() || identity.email.isEmpty())
        return std::nullopt;
    // The address is lower-cased because it serves as the user_id, which must compare equal to
    // stored rows. Without app_metadata the provider ends up as an empty string.
    return BackendUser{identity.userId, identity.email.toLower(),
                       identity.claims.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider")).toString(),
                       identity.claims};
}

QHttpServerResponse notAuthenticated()
{
    QHttpServerResponse response = http::detailError(401, QStringLiteral("Not authenticated"));
    response.setHeader(QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer"));
    return response;
}

std::function<QHttpServerResponse(const QHttpServerRequest &)> authenticated(SandboxContext &context, BackendHandler handler)
{
    // The context is held by reference and must outlive the returned function; the handler is
    // copied.
    return [&context, handler](const QHttpServerRequest &request) -> QHttpServerResponse {
        const auto user = backendUser(request, context);
        if (!user)
            return notAuthenticated();
        try {
            return handler(request, *user);
        } catch (const std::exception &e) {
            return http::detailError(500, QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())));
        }
    };
}

} // namespace tarvexa::sandbox
