/*
 * Runs the two tasks that need both the auth service and the backend. Logging out visits them in
 * turn and holds back a failure of the first until the second is done. The token handover reads
 * the session, sends its provider tokens on and reports a failed backend call as a text instead of
 * an exception.
 */
#include "services/auth/account_session.h"

#include "core/logging.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/service_error.h"

namespace tarvexa {

QCoro::Task<void> AccountSession::logout()
{
    // co_await is not allowed inside a catch block, so the error is copied out and the backend is
    // called after it. If the backend call throws as well, its error is the one the caller gets.
    std::optional<ServiceError> failure;
    try {
        co_await m_auth.signOut();
    } catch (const ServiceError &error) {
        failure = error;
    }
    co_await AccountApi(m_backend).logout();
    if (failure)
        throw *failure;
}

QCoro::Task<TokenHandover> AccountSession::storeProviderTokensFromSession()
{
    const std::optional<AuthSession> session = co_await m_auth.getSession();
    if (!session) {
        qCWarning(lcAuth, "No session found");
        co_return TokenHandover{false, QStringLiteral("No active session. Please sign in again.")};
    }
    // An e-mail session has nothing to hand over and counts as success; checked after the token
    // test, it would be reported as a failure.
    if (session->provider() == QLatin1String("email"))
        co_return TokenHandover{true, {}};
    if (session->providerToken.isEmpty()) {
        qCWarning(lcAuth, "No provider_token in session");
        co_return TokenHandover{false, QStringLiteral("Google OAuth tokens not available. Please check Supabase "
                                                      "Google provider configuration or try signing out and back in.")};
    }
    try {
        // An empty refresh token is passed as absent, not as an empty text.
        const std::optional<QString> refreshToken = session->providerRefreshToken.isEmpty()
            ? std::nullopt
            : std::optional<QString>(session->providerRefreshToken);
        const TokenHandover answer =
            co_await AccountApi(m_backend).storeProviderTokens(session->providerToken, refreshToken);
        if (!answer.success && !answer.error.isEmpty())
            co_return TokenHandover{false, answer.error};
        co_return TokenHandover{answer.success, {}};
    } catch (const ServiceError &error) {
        qCCritical(lcAuth).noquote() << "Failed to store provider tokens:" << error.message();
        co_return TokenHandover{false, QStringLiteral("Failed to store credentials. Please try again.")};
    }
}

} // namespace tarvexa
