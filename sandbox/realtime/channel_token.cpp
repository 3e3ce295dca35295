/*
 * Decides whether a channel may run with a token, as which user and until when: project keys and
 * empty tokens pass without verification, while the rest go through JwtCodec, whose status becomes
 * a verdict or a reason text.
 */
#include "realtime/channel_token.h"

#include "core/jwt_codec.h"

namespace tarvexa::sandbox {

ChannelToken ChannelToken::check(const QString &token, const QString &anonKey, const JwtCodec &jwt)
{
    ChannelToken verdict;
    if (token.isEmpty() || token == anonKey || token.startsWith(QStringLiteral("sb_"))) {
        verdict.valid = true;
        return verdict;
    }
    const JwtCodec::Result result = jwt.verify(token.toUtf8(), {});
    // A token without `exp` gives 0, which callers take as no expiry.
    const qint64 exp = result.claims.value(QStringLiteral("exp")).toInteger();
    switch (result.status) {
    case JwtCodec::Status::Valid:
        verdict.valid = true;
        verdict.expiresAt = exp;
        if (result.claims.value(QStringLiteral("role")).toString() != QStringLiteral("anon"))
            verdict.userId = result.claims.value(QStringLiteral("email")).toString();
        return verdict;
    // No user is set, so the channel is anonymous but still ends at `exp`.
    case JwtCodec::Status::MissingSub:
        verdict.valid = true;
        verdict.expiresAt = exp;
        return verdict;
    case JwtCodec::Status::Expired:
        // With exp 1000 and now 1030 this says 30 seconds.
        verdict.reason = QStringLiteral("InvalidJWTToken: Token has expired %1 seconds ago")
                             .arg(jwt.now() - exp);
        return verdict;
    case JwtCodec::Status::BadSignature:
    case JwtCodec::Status::Malformed:
    case JwtCodec::Status::WrongAudience:
        break;
    }
    verdict.reason = QStringLiteral("InvalidJWTToken: The token provided is not a valid JWT");
    return verdict;
}

} // namespace tarvexa::sandbox
