#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace tarvexa {

// The signed-in session as the auth service hands it out. Tokens are secrets: never log them.
struct AuthSession
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;           // Unix seconds
    QString providerToken;          // mail provider's OAuth access token, after an OAuth sign-in
    QString providerRefreshToken;
    QJsonObject user;               // the service's user object

    QString email() const { return user.value(QLatin1String("email")).toString(); }
    // "google", "azure" or "email"; absent counts as "email".
    QString provider() const
    {
        const QString p = user.value(QLatin1String("app_metadata")).toObject()
                              .value(QLatin1String("provider")).toString();
        return p.isEmpty() ? QStringLiteral("email") : p;
    }
};

} // namespace tarvexa

Q_DECLARE_METATYPE(tarvexa::AuthSession)
