/*
 * Decides from the resolved role whether a request runs anonymously, runs as a user or is refused.
 * Only the refusal path looks at the token status, which picks the error code and message.
 */
#include "rest/request_caller.h"

#include "core/request_identity.h"
#include "rest/rest_error.h"

namespace tarvexa::sandbox {

RequestCaller RequestCaller::from(const RequestIdentity &identity)
{
    switch (identity.role) {
    case RequestIdentity::Role::None:
    case RequestIdentity::Role::Anon:
        return {};
    case RequestIdentity::Role::User:
        return {identity.email};
    // A role without a case of its own would also end at the throws below.
    case RequestIdentity::Role::Invalid:
        break;
    }
    if (identity.jwt.status == JwtCodec::Status::Expired)
        throw RestError{401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"), {}, {}};
    if (identity.jwt.status == JwtCodec::Status::BadSignature)
        throw RestError{401, QStringLiteral("PGRST301"), QStringLiteral("JWSError JWSInvalidSignature"), {}, {}};
    throw RestError{401, QStringLiteral("PGRST301"), identity.jwt.message, {}, {}};
}

} // namespace tarvexa::sandbox
