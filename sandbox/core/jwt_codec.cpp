/*
 * Signs claim sets into compact HS256 tokens and checks such tokens again, using one secret for
 * both directions. sign() joins the encoded header and claims with a dot and appends the MAC of
 * exactly that text. verify() recomputes the MAC over the text it received, then goes on to
 * expiry, audience and subject, and returns at the first failure. accessTokenClaims() only builds
 * the claim object, which still has to go through sign(). Expiry follows the token clock, so
 * `issuedAt` should come from now() to stay on the same time line.
 */
#include "core/jwt_codec.h"

#include "core/token_clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace tarvexa::sandbox {

namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Collects the differences of all bytes instead of returning at the first one, so the time taken
// does not tell how much of a guessed signature was right. Only a length mismatch returns early,
// and the length of a SHA-256 MAC is public anyway.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

JwtCodec::JwtCodec(const QByteArray &secret, const TokenClock *clock) : m_secret(secret), m_clock(clock) {}

qint64 JwtCodec::now() const
{
    return m_clock ? m_clock->nowSeconds() : QDateTime::currentSecsSinceEpoch();
}

QByteArray JwtCodec::base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(kB64);
}

QByteArray JwtCodec::sign(const QJsonObject &claims) const
{
    // QJsonObject keeps its keys sorted, so the same header and claims give the same bytes, and
    // the same token, on each call.
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
                                    + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray mac = QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256);
    return signingInput + '.' + base64Url(mac);
}

JwtCodec::Result JwtCodec::verify(const QByteArray &token, const QString &audience, qint64 now) const
{
    Result result;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        result.message = QStringLiteral("token is malformed: token contains an invalid number of segments");
        return result;
    }
    const auto headerBytes = QByteArray::fromBase64Encoding(parts[0], kB64);
    const auto claimBytes = QByteArray::fromBase64Encoding(parts[1], kB64);
    const auto sigBytes = QByteArray::fromBase64Encoding(parts[2], kB64);
    if (!headerBytes || !claimBytes || !sigBytes) {
        result.message = QStringLiteral("token is malformed: could not base64 decode");
        return result;
    }
    const QJsonDocument header = QJsonDocument::fromJson(*headerBytes);
    const QJsonDocument claims = QJsonDocument::fromJson(*claimBytes);
    if (!header.isObject() || !claims.isObject()) {
        result.message = QStringLiteral("token is malformed: could not JSON decode");
        return result;
    }
    // Set before the signature is checked, so that callers can look into a rejected token. The
    // claims prove nothing unless ok() is true.
    result.claims = claims.object();
    if (header.object().value(QStringLiteral("alg")).toString() != QLatin1String("HS256")) {
        result.status = Status::BadSignature;
        result.message = QStringLiteral("token is unverifiable: signing method is invalid");
        return result;
    }
    // The MAC covers the segments as received. Encoding the parsed JSON again could change key
    // order or spacing and reject a correctly signed token.
    const QByteArray expected = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_secret,
                                                                 QCryptographicHash::Sha256);
    if (!constantTimeEquals(expected, *sigBytes)) {
        result.status = Status::BadSignature;
        result.message = QStringLiteral("token signature is invalid: signature is invalid");
        return result;
    }
    if (now == 0)
        now = this->now();
    const QJsonValue exp = result.claims.value(QStringLiteral("exp"));
    // The second named by `exp` already counts as expired: with `exp` 1000 a token passes at 999
    // and fails at 1000. There is no leeway.
    if (exp.isDouble() && static_cast<qint64>(exp.toDouble()) <= now) {
        result.status = Status::Expired;
        result.message = QStringLiteral("token has invalid claims: token is expired");
        return result;
    }
    if (!audience.isEmpty()) {
        const QJsonValue aud = result.claims.value(QStringLiteral("aud"));
        // toString() gives an empty string for a list, so `match` starts false there and the loop
        // below decides.
        bool match = aud.toString() == audience;
        if (aud.isArray()) {
            for (const auto &a : aud.toArray())
                match = match || a.toString() == audience;
        }
        if (!match) {
            result.status = Status::WrongAudience;
            result.message = QStringLiteral("token has invalid claims: token has invalid audience");
            return result;
        }
    }
    // This comes last, so a token that lacks both the audience and `sub` is reported as
    // WrongAudience. MissingSub shows only when the audience fits or the caller passed an empty
    // one.
    if (result.claims.value(QStringLiteral("sub")).toString().isEmpty()) {
        result.status = Status::MissingSub;
        result.message = QStringLiteral("invalid claim: missing sub claim");
        return result;
    }
    result.status = Status::Valid;
    return result;
}

QJsonObject JwtCodec::accessTokenClaims(const QString &issuer, const QJsonObject &user, const QString &sessionId,
                                        const QString &amrMethod, qint64 amrTimestamp, qint64 issuedAt,
                                        qint64 lifetimeSeconds)
{
    // A field absent from `user` yields an undefined value, which QJsonObject leaves out: without
    // `id` there is no `sub`, and verify() later answers MissingSub. The e-mail and phone go
    // through toString() and become empty strings instead. `exp` is derived, so issuedAt 1000 with
    // a lifetime of 3600 gives 4600.
    return QJsonObject{
        {QStringLiteral("iss"), issuer},
        {QStringLiteral("sub"), user.value(QStringLiteral("id"))},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), issuedAt + lifetimeSeconds},
        {QStringLiteral("iat"), issuedAt},
        {QStringLiteral("email"), user.value(QStringLiteral("email")).toString()},
        {QStringLiteral("phone"), user.value(QStringLiteral("phone")).toString()},
        {QStringLiteral("app_metadata"), user.value(QStringLiteral("app_metadata"))},
        {QStringLiteral("user_metadata"), user.value(QStringLiteral("user_metadata"))},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), amrMethod},
                                                       {QStringLiteral("timestamp"), amrTimestamp}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), user.value(QStringLiteral("is_anonymous")).toBool(false)},
    };
}

} // namespace tarvexa::sandbox
