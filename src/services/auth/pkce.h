#pragma once

#include <QString>

namespace tarvexa::pkce {

// Proof key for the OAuth code exchange (S256): the verifier stays in this process, only its
// challenge travels through the browser.
QString generateVerifier();
QString challengeS256(const QString &verifier);
// An unguessable nonce for the loopback redirect.
QString generateState();

} // namespace tarvexa::pkce
