#pragma once

#include <QString>

namespace tarvexa {

class AuthClient;
class Router;
struct AuthCallbackResult;

// The address that shows a finished OAuth sign-in: the callback route, carrying the auth
// service's error_description as a query key when the sign-in failed. A successful sign-in's
// session is already stored by the auth client, where the callback page reads it.
QString callbackAddress(const AuthCallbackResult &result);

// Opens the callback route whenever the browser returns from a sign-in. The composition root
// calls this once; nothing else carries the result to the page.
void followSignInCallbacks(AuthClient &auth, Router &router);

} // namespace tarvexa
