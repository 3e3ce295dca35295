#pragma once

#include <QString>

namespace tarvexa {

// The window-storage key that carries the route to open once a sign-in completes; it has to
// survive the round trip through the browser.
inline QString authRedirectKey()
{
    return QStringLiteral("auth_redirect");
}

} // namespace tarvexa
