#pragma once

#include "net/url_query.h"

#include <QString>
#include <QUrl>

namespace tarvexa {

// What a mail provider's sign-in asks for: the auth service's provider id, the scopes the
// backend needs to read and send mail, and the extra parameters passed through to the
// provider (consent every time, so that a refresh token is handed out).
struct OAuthProvider
{
    QString id;
    QString displayName;        // for log texts: "Google", "Microsoft"
    QString scopes;             // space-separated
    net::QueryItems extraParams;

    static OAuthProvider google();
    static OAuthProvider microsoft();

    // The auth service's authorize URL for a PKCE (S256) sign-in returning to redirectTo.
    QUrl authorizeUrl(const QString &serviceUrl, const QUrl &redirectTo, const QString &codeChallenge) const;
};

} // namespace tarvexa
