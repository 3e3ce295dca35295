/*
 * Describes the two sign-in providers as plain data and turns either into the authorize address
 * that the browser opens. What differs between them lies in the scopes and extra parameters, so
 * authorizeUrl needs no case for each provider.
 */
#include "services/auth/oauth_provider.h"

namespace tarvexa {

OAuthProvider OAuthProvider::google()
{
    // Google issues a refresh token only for offline access, and prompt=consent makes it do so
    // again for a user who has already agreed.
    return {QStringLiteral("google"),
            QStringLiteral("Google"),
            QStringLiteral("https://www.googleapis.com/auth/gmail.readonly "
                           "https://www.googleapis.com/auth/gmail.send "
                           "https://www.googleapis.com/auth/gmail.modify"),
            {{QStringLiteral("access_type"), QStringLiteral("offline")},
             {QStringLiteral("prompt"), QStringLiteral("consent")}}};
}

OAuthProvider OAuthProvider::microsoft()
{
    // Here the refresh token is requested through the offline_access scope, not a query parameter.
    return {QStringLiteral("azure"),
            QStringLiteral("Microsoft"),
            QStringLiteral("email offline_access "
                           "https://graph.microsoft.com/Mail.Read "
                           "https://graph.microsoft.com/Mail.Send "
                           "https://graph.microsoft.com/Mail.ReadWrite "
                           "https://graph.microsoft.com/User.Read"),
            {{QStringLiteral("prompt"), QStringLiteral("consent")}}};
}

QUrl OAuthProvider::authorizeUrl(const QString &serviceUrl, const QUrl &redirectTo,
                                 const QString &codeChallenge) const
{
    // redirect_to carries a query of its own, so it is passed fully encoded to keep the escapes in
    // its state. With s256 the caller must pass the verifier's SHA-256 challenge, not the
    // verifier.
    net::QueryItems query{{QStringLiteral("provider"), id},
                          {QStringLiteral("redirect_to"), redirectTo.toString(QUrl::FullyEncoded)},
                          {QStringLiteral("scopes"), scopes},
                          {QStringLiteral("code_challenge"), codeChallenge},
                          {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}};
    query += extraParams;
    return net::buildUrl(serviceUrl, QStringLiteral("/auth/v1/authorize"), query);
}

} // namespace tarvexa
