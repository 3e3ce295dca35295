/*
 * Points the sign-in services at one sandbox and swaps the auth client's URL opener for an HTTP
 * request that carries the scripted consent.
 */
#include "signin_services.h"

#include "fixtures/sandbox_instance.h"

#include <QNetworkReply>
#include <QUrlQuery>

namespace tarvexa::testing {

SignInServices::SignInServices(const SandboxInstance &sandbox)
    : auth(sandbox.authUrl(), sandbox.anonKey(), &store)
    , backend(sandbox.backendUrl(), &auth)
{
    // The switch and the consent fields are read when a URL is opened, so a test can change them
    // between two sign-ins on the same object.
    auth.setUrlOpener([this](const QUrl &authorize) {
        if (!browserOpens)
            return false;
        QUrl url = authorize;
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("sandbox_consent"), consentAllowed ? QStringLiteral("allow") : QStringLiteral("deny"));
        query.addQueryItem(QStringLiteral("login_hint"), consentEmail);
        url.setQuery(query);
        // Redirects are followed to the loopback listener, as a browser would.
        QNetworkReply *reply = browser.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    });
}

} // namespace tarvexa::testing
