#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox {

class TokenClock;

// HS256 JSON Web Tokens (RFC 7519, signed as RFC 7515 JWS) as GoTrue mints its access tokens.
class JwtCodec
{
public:
    enum class Status { Valid, Malformed, BadSignature, Expired, WrongAudience, MissingSub };

    struct Result
    {
        Status status = Status::Malformed;
        QJsonObject claims;        // filled whenever the token parsed, even when invalid
        QString message;           // GoTrue-style reason, e.g. "token is expired"
        bool ok() const { return status == Status::Valid; }
    };

    // `clock` (kept, may be null for the real time) is what `exp` is checked against.
    explicit JwtCodec(const QByteArray &secret, const TokenClock *clock = nullptr);

    // Unix seconds on the token clock: the `iat` of a token issued now.
    qint64 now() const;

    QByteArray sign(const QJsonObject &claims) const;

    // Checks the signature, `exp` (against `now`, Unix seconds; 0 = the token clock) and, when
    // `audience` is not empty, `aud` (string or list). A token without `sub` is reported as
    // MissingSub (the anon key used as a user token).
    Result verify(const QByteArray &token, const QString &audience = QStringLiteral("authenticated"),
                  qint64 now = 0) const;

    // GoTrue's access-token claims (iss, sub, aud, exp, iat, email, role, aal, amr, session_id, …).
    // `user` is GoTrue's user object.
    static QJsonObject accessTokenClaims(const QString &issuer, const QJsonObject &user, const QString &sessionId,
                                         const QString &amrMethod, qint64 amrTimestamp, qint64 issuedAt,
                                         qint64 lifetimeSeconds);

    static QByteArray base64Url(const QByteArray &bytes);

private:
    QByteArray m_secret;
    const TokenClock *m_clock = nullptr;
};

} // namespace tarvexa::sandbox
