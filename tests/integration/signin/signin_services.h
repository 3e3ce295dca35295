#pragma once

#include "frame/router.h"
#include "frame/window_session_storage.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/backend_client.h"

#include <QNetworkAccessManager>

namespace tarvexa::testing {

// The sandbox's mail servers, and the password its test accounts sign in with.
inline const QString kImapHost = QStringLiteral("imap.sandbox.tarvexa.test");
inline const QString kSmtpHost = QStringLiteral("smtp.sandbox.tarvexa.test");
inline const QString kPassword = QStringLiteral("secret-pass");

class SandboxInstance;

// The services the sign-in pages take from the program, pointed at one sandbox. The system
// browser is replaced by a client that follows the authorize page's redirects with the
// sandbox's scripted consent, so an OAuth sign-in runs end to end over real sockets.
struct SignInServices
{
    explicit SignInServices(const SandboxInstance &sandbox);

    // The next OAuth sign-in is granted (or refused) for this address.
    void consentAs(const QString &email, bool allow = true)
    {
        consentEmail = email;
        consentAllowed = allow;
    }

    MemorySessionStore store;
    AuthClient auth;
    BackendClient backend;
    Router router;
    WindowSessionStorage storage;

    QNetworkAccessManager browser;
    QString consentEmail;
    bool consentAllowed = true;
    bool browserOpens = true;
};

} // namespace tarvexa::testing
