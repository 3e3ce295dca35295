/*
 * Works out who sent a request from its bearer token, in the order no token, the anon key, then a
 * JWT checked by JwtCodec. The user fields are filled only for a fully valid token, while `claims`
 * and `jwt` are also set for a refused one.
 */
#include "core/request_identity.h"

#include "core/http_util.h"
#include "core/sandbox_context.h"

#include <QHttpServerRequest>

namespace tarvexa::sandbox {

RequestIdentity identifyRequest(const QHttpServerRequest &request, const SandboxContext &context)
{
    RequestIdentity identity;
    const QByteArray token = http::bearerToken(request);
    if (token.isEmpty())
        return identity;
    // Matched as plain text before any verification, so `jwt` keeps its default Malformed status
    // here although the role is Anon.
    if (token == context.anonKey.toUtf8()) {
        identity.role = RequestIdentity::Role::Anon;
        return identity;
    }
    identity.jwt = context.jwt->verify(token);
    identity.claims = identity.jwt.claims;
    if (!identity.jwt.ok()) {
        // MissingSub comes only after signature, expiry and audience have passed, so a signed
        // token with the anon role counts as Anon.
        identity.role = identity.jwt.status == JwtCodec::Status::MissingSub
                                && identity.claims.value(QStringLiteral("role")).toString() == QLatin1String("anon")
                            ? RequestIdentity::Role::Anon
                            : RequestIdentity::Role::Invalid;
        return identity;
    }
    identity.role = RequestIdentity::Role::User;
    identity.userId = identity.claims.value(QStringLiteral("sub")).toString();
    identity.email = identity.claims.value(QStringLiteral("email")).toString();
    identity.sessionId = identity.claims.value(QStringLiteral("session_id")).toString();
    return identity;
}

} // namespace tarvexa::sandbox
