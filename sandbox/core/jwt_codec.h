#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox {

// HS256 JSON Web Tokens as the auth service mints them (protocols.md 1.2).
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

    explicit JwtCodec(const QByteArray &secret);

    QByteArray sign(const QJsonObject &claims) const;

    // Checks the signature, `exp` (against `now`, Unix seconds; 0 = current time) and, when
    // `audience` is not empty, `aud` (string or list). A token without `sub` is reported as
    // MissingSub (the anon key used as a user token).
    Result verify(const QByteArray &token, const QString &audience = QStringLiteral("authenticated"),
                  qint64 now = 0) const;

    // Claims of protocols.md 1.2 for a user access token. `user` is the user object of 1.2.
    static QJsonObject accessTokenClaims(const QString &issuer, const QJsonObject &user, const QString &sessionId,
                                         const QString &amrMethod, qint64 amrTimestamp, qint64 issuedAt,
                                         qint64 lifetimeSeconds);

    static QByteArray base64Url(const QByteArray &bytes);

private:
    QByteArray m_secret;
};

} // namespace tarvexa::sandbox
