#pragma once

#include <QString>

namespace tarvexa {

// Whether a text can be a team invitation's token: 16 to 128 characters of the URL-safe
// base64 alphabet. Everything that takes a token from outside (a link, a route, a path) checks
// it here first, so nothing else can reach a request path or a page.
bool isInviteToken(const QString &text);

} // namespace tarvexa
