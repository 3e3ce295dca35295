#pragma once

#include "services/backend/account_records.h"

#include <QCoro/QCoroTask>

namespace tarvexa {

class AuthClient;
class BackendClient;

// Where the auth session and the backend meet: ending both on logout, and handing the mail
// provider's tokens from the session to the backend.
class AccountSession
{
public:
    AccountSession(AuthClient &auth, BackendClient &backend) : m_auth(auth), m_backend(backend) {}

    // Signs out, then tells the backend (already without a bearer token). The backend is told
    // even when the auth service could not be; that failure is rethrown afterwards.
    QCoro::Task<void> logout();
    // Hands the session's provider tokens to the backend; never throws, the result carries
    // the text to show.
    QCoro::Task<TokenHandover> storeProviderTokensFromSession();

private:
    AuthClient &m_auth;
    BackendClient &m_backend;
};

} // namespace tarvexa
