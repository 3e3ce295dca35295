/*
 * Drives the sign-in page: start() looks for an existing session, and the two provider calls begin
 * a browser sign-in. A user with a session is sent on through the router; otherwise old window
 * storage is cleared and the page becomes ready. The route to open afterwards is stored under
 * authRedirectKey(), where the callback page picks it up. The coroutines hold the page by QPointer
 * and check it after their waits, because it can close at any moment.
 */
#include "signin/login_controller.h"

#include "core/logging.h"
#include "frame/return_route.h"
#include "frame/failure_reason.h"
#include "frame/router.h"
#include "frame/window_session_storage.h"
#include "services/auth/auth_client.h"
#include "signin/auth_redirect_key.h"
#include "signin/auth_unreachable.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <exception>

namespace tarvexa {

LoginController::LoginController(QObject *parent)
    : QObject(parent)
{
}

// The auth client may be destroyed before the page, hence the null check.
LoginController::~LoginController()
{
    // The page is gone: a browser sign-in started from it has nobody left to finish it.
    if (m_auth)
        m_auth->cancelOAuth();
}

AuthClient *LoginController::auth() const
{
    return m_auth;
}

Router *LoginController::router() const
{
    return m_router;
}

WindowSessionStorage *LoginController::sessionStorage() const
{
    return m_storage;
}

void LoginController::setAuth(AuthClient *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    Q_EMIT servicesChanged();
}

void LoginController::setRouter(Router *router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT servicesChanged();
}

void LoginController::setSessionStorage(WindowSessionStorage *storage)
{
    if (m_storage == storage)
        return;
    m_storage = storage;
    Q_EMIT servicesChanged();
}

void LoginController::setServicesConfigured(bool configured)
{
    if (m_servicesConfigured == configured)
        return;
    m_servicesConfigured = configured;
    Q_EMIT servicesChanged();
}

// Runs its work once. Without configured services there is no session to look for, so the page is
// ready immediately and needs none of the three objects.
void LoginController::start()
{
    if (m_started)
        return;
    if (!m_servicesConfigured) {
        m_started = true;
        m_ready = true;
        Q_EMIT readyChanged();
        return;
    }
    // Returns without setting m_started, so that a call made after the missing objects are set can
    // still begin.
    if (!m_auth || !m_router || !m_storage)
        return;
    m_started = true;
    checkSession();
}

QCoro::Task<void> LoginController::checkSession()
{
    QPointer<LoginController> self(this);
    // Only a page of the program: a link may carry any text in `redirect`.
    const QString redirect = returnRouteOr(m_router->query().value(QStringLiteral("redirect")).toString(), {});
    // Stored before the first wait, so it is in place whichever provider is chosen later. An empty
    // result does not overwrite a route already stored.
    if (!redirect.isEmpty())
        m_storage->setItem(authRedirectKey(), redirect);

    // Keeps "no session" apart from "could not find out", since only the first may lead to the
    // sign-out below.
    bool threw = false;
    bool signedIn = false;
    try {
        signedIn = (co_await m_auth->getSession()).has_value();
    } catch (const std::exception &error) {
        qCCritical(lcAuth) << "Error getting session:" << error.what();
        threw = true;
        // Only an unreachable service is explained to the user; other errors go to the log. In
        // both cases the page still becomes ready, so that signing in can be tried.
        if (self && failureReason(error) == FailureReason::Unreachable)
            setErrorText(authUnreachableText());
    }
    if (!self || !m_router || !m_storage || !m_auth)
        co_return;

    if (signedIn) {
        // The stored route is used up here, so it must not steer a later sign-in; the local copy
        // serves the jump.
        m_storage->removeItem(authRedirectKey());
        // A session already in memory answers at once, while the page is still being created
        // by the router's own page switch; the next switch waits for the event loop.
        const QString target = redirect.isEmpty() ? QStringLiteral("/") : redirect;
        Router *router = m_router;
        // The router is the timer's context, so the call is dropped if the router goes first. The
        // lambda does not capture the page, which may be closed by then.
        QTimer::singleShot(0, router, [router, target] { router->replace(target); });
        co_return;
    }
    // The route key survives the clearing because the callback page reads it after the browser
    // returns.
    m_storage->clearExcept({authRedirectKey()});
    // After an error the stored session may still be good, for example when the network was down,
    // so it is left alone.
    if (!threw) {
        // Leftovers of a session that no longer reads as one must not come back on the next
        // start; signing out without a session only drops what is stored.
        try {
            co_await m_auth->signOut();
        } catch (const std::exception &error) {
            qCWarning(lcAuth) << "Could not remove the stored session:" << error.what();
        }
        if (!self)
            co_return;
    }
    // Reached even when the sign-out failed; a page that has sent the user on never becomes ready.
    m_ready = true;
    Q_EMIT readyChanged();
}

void LoginController::signInWithGoogle()
{
    startOAuth(false);
}

void LoginController::signInWithMicrosoft()
{
    startOAuth(true);
}

QCoro::Task<void> LoginController::startOAuth(bool microsoft)
{
    // A second click during a running sign-in returns here and leaves the error text and busy
    // state as they are.
    if (!m_auth || m_busy)
        co_return;
    QPointer<LoginController> self(this);
    setErrorText({});
    setBusy(true);
    QString failure;
    // A separate flag is needed because an exception may carry an empty message.
    bool failed = false;
    try {
        if (microsoft)
            co_await m_auth->signInWithMicrosoft();
        else
            co_await m_auth->signInWithGoogle();
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, otherwise the guard above would block every further
    // attempt.
    setBusy(false);
    if (!failed)
        co_return;
    // Microsoft's failure text is shown when there is one, while Google's goes to the log and the
    // page gets a fixed sentence.
    if (microsoft) {
        qCCritical(lcAuth).noquote() << "Failed to initiate Microsoft login:" << failure;
        setErrorText(failure.isEmpty() ? QStringLiteral("Failed to start Microsoft login. Please try again.")
                                       : failure);
    } else {
        qCCritical(lcAuth).noquote() << "Failed to initiate login:" << failure;
        setErrorText(QStringLiteral("Failed to start login. Please try again."));
    }
}

void LoginController::showMailServer()
{
    if (m_mailServerShown)
        return;
    m_mailServerShown = true;
    Q_EMIT mailServerShownChanged();
}

void LoginController::showProviders()
{
    // Cleared before the early return, so an old error disappears even when the providers are
    // already showing.
    setErrorText({});
    if (!m_mailServerShown)
        return;
    m_mailServerShown = false;
    Q_EMIT mailServerShownChanged();
}

void LoginController::setErrorText(const QString &text)
{
    // Signals only a real change, so clearing an already empty text notifies nobody.
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void LoginController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

} // namespace tarvexa
