/*
 * Finishes a browser sign-in as one chain of coroutine steps, started once by start(). The chain
 * asks the auth client for the session, hands the user and provider tokens to the backend, then
 * opens the route kept in window storage. A missing session or email ends it in fail(), whose text
 * is also the failed state the page shows; backend trouble is only logged. Page and services can
 * disappear during any wait, so they are held by QPointer and looked at again afterwards.
 */
#include "signin/auth_callback_controller.h"

#include "core/logging.h"
#include "frame/router.h"
#include "frame/window_session_storage.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "frame/return_route.h"
#include "signin/auth_redirect_key.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace tarvexa {

AuthCallbackController::AuthCallbackController(QObject *parent)
    : QObject(parent)
{
}

AuthCallbackController::~AuthCallbackController() = default;

// Null once the client has been destroyed, since the controller does not own it; the other three
// services behave the same way.
AuthClient *AuthCallbackController::auth() const
{
    return m_auth;
}

BackendClient *AuthCallbackController::backend() const
{
    return m_backend;
}

Router *AuthCallbackController::router() const
{
    return m_router;
}

WindowSessionStorage *AuthCallbackController::sessionStorage() const
{
    return m_storage;
}

// Setting a service does not start the work; start() has to be called once all four are there.
void AuthCallbackController::setAuth(AuthClient *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    Q_EMIT servicesChanged();
}

void AuthCallbackController::setBackend(BackendClient *backend)
{
    if (m_backend == backend)
        return;
    m_backend = backend;
    Q_EMIT servicesChanged();
}

void AuthCallbackController::setRouter(Router *router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT servicesChanged();
}

void AuthCallbackController::setSessionStorage(WindowSessionStorage *storage)
{
    if (m_storage == storage)
        return;
    m_storage = storage;
    Q_EMIT servicesChanged();
}

void AuthCallbackController::start()
{
    // A call that comes too early returns without setting m_started, so a later call can still
    // run. After that the flag keeps the chain from running twice.
    if (m_started || !m_auth || !m_backend || !m_router || !m_storage)
        return;
    m_started = true;
    // The task starts at once and carries on by itself when the returned object is dropped.
    complete();
}

QCoro::Task<void> AuthCallbackController::complete()
{
    // Lives in the coroutine frame and turns null when the controller is destroyed during a wait.
    // Members may be touched after a co_await only once this has been checked.
    QPointer<AuthCallbackController> self(this);
    // Read before the first wait, while the router checked in start() is sure to exist.
    const QString errorDescription = m_router->query().value(QStringLiteral("error_description")).toString();
    try {
        std::optional<AuthSession> session;
        try {
            session = co_await m_auth->getSession();
        } catch (const std::exception &error) {
            // The auth client's own message goes to the page here, whereas the outer handler shows
            // a general text and leaves the detail to the log.
            if (self)
                fail(QString::fromUtf8(error.what()));
            co_return;
        }
        if (!self)
            co_return;
        if (!session) {
            fail(errorDescription.isEmpty() ? QStringLiteral("Authentication failed. Please try again.")
                                            : errorDescription);
            co_return;
        }
        // For the provider token the log says only whether there is one, never its value.
        qCInfo(lcAuth).nospace() << "Session established (provider: " << session->provider()
                                 << ", email: " << session->email()
                                 << ", provider token: " << (session->providerToken.isEmpty() ? "absent" : "present")
                                 << ")";
        if (session->email().isEmpty()) {
            fail(QStringLiteral("Microsoft did not provide your email address. Please ensure your Azure app has "
                                "email permissions configured."));
            co_return;
        }
        // handOver() catches standard exceptions itself, so a backend that fails does not keep the
        // user from the route below.
        co_await handOver(session->email(), session->providerToken, session->providerRefreshToken);
        if (!self || !m_router || !m_storage)
            co_return;
        // The stored route is good for one sign-in: it is copied out first, then removed, so a
        // later sign-in does not pick it up again.
        const QString redirect = m_storage->item(authRedirectKey());
        m_storage->removeItem(authRedirectKey());
        m_router->replace(returnRouteOr(redirect, QStringLiteral("/?auth=success")));
    } catch (const std::exception &error) {
        qCCritical(lcAuth) << "Auth callback error:" << error.what();
        if (self)
            fail(QStringLiteral("An unexpected error occurred during authentication."));
    }
}

// The strings are taken by value so that the coroutine frame owns them across its waits.
QCoro::Task<void> AuthCallbackController::handOver(QString email, QString providerToken,
                                                   QString providerRefreshToken)
{
    QPointer<AuthCallbackController> self(this);
    // Neither step may stop the sign-in: onboarding repeats the token hand-over, and the
    // status call only makes sure the backend has a record for the user.
    try {
        const AuthStatus status = co_await AccountApi(*m_backend).status();
        qCInfo(lcAuth).noquote() << "User record ensured for" << (status.userId.isEmpty() ? email : status.userId);
    } catch (const std::exception &error) {
        qCWarning(lcAuth) << "Failed to get auth status:" << error.what();
    }
    // The next call dereferences the backend, which may have gone during the first one.
    if (!self || !m_backend)
        co_return;

    if (providerToken.isEmpty()) {
        qCWarning(lcAuth) << "No provider_token in session - Gmail API access may not work";
        co_return;
    }
    try {
        // An empty refresh token is passed on as no value, not as an empty string.
        const std::optional<QString> refresh = providerRefreshToken.isEmpty()
            ? std::nullopt : std::optional<QString>(providerRefreshToken);
        // Failure can come as a result without success or as an exception; both end in a warning.
        const TokenHandover handover = co_await AccountApi(*m_backend).storeProviderTokens(providerToken, refresh);
        if (!handover.success)
            qCWarning(lcAuth).noquote() << "Failed to store provider tokens:" << handover.error;
    } catch (const std::exception &error) {
        qCWarning(lcAuth) << "Failed to store provider tokens:" << error.what();
    }
}

void AuthCallbackController::fail(const QString &message)
{
    qCCritical(lcAuth).noquote() << "Authentication error:" << message;
    // failed() is true only while this text is non-empty, so an empty message needs the stock
    // sentence or the page would show no failure.
    m_errorText = message.isEmpty() ? QStringLiteral("Authentication failed. Please try again.") : message;
    Q_EMIT failedChanged();
}

} // namespace tarvexa
