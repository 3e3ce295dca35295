#pragma once

#include <QString>

namespace tarvexa::sandbox {

// Invitation tokens: 32 characters of the URL-safe base64 alphabet (192 bits from the system
// CSPRNG). Anything that does not fit the strict pattern is refused before it reaches a query or
// a page, so a token never needs escaping on the way back out.
QString newInviteToken();
bool isInviteToken(const QString &text);

} // namespace tarvexa::sandbox
