/*
 * Carries the result of a browser sign-in to the callback page by way of the route's address.
 */
#include "signin/callback_route.h"

#include "frame/router.h"
#include "services/auth/auth_client.h"

#include <QUrl>

namespace tarvexa {

QString callbackAddress(const AuthCallbackResult &result)
{
    if (result.session || result.errorDescription.isEmpty())
        return result.route;
    // Encoding keeps the text one query value: "denied & closed" becomes "denied%20%26%20closed".
    return result.route + QStringLiteral("?error_description=")
        + QString::fromLatin1(QUrl::toPercentEncoding(result.errorDescription));
}

void followSignInCallbacks(AuthClient &auth, Router &router)
{
    // With the router as context, the connection ends when it is destroyed, so the captured
    // reference stays valid.
    QObject::connect(&auth, &AuthClient::callbackReached, &router,
                     [&router](const AuthCallbackResult &result) { router.navigate(callbackAddress(result)); });
}

} // namespace tarvexa
