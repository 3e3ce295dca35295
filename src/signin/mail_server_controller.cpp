#include "signin/mail_server_controller.h"

#include "core/logging.h"
#include "frame/failure_reason.h"
#include "frame/return_route.h"
#include "frame/router.h"
#include "frame/window_session_storage.h"
#include "services/auth/auth_client.h"
#include "services/backend/backend_client.h"
#include "signin/auth_redirect_key.h"
#include "signin/auth_unreachable.h"
#include "signin/mail_server_form.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace tarvexa {

namespace {

constexpr qsizetype kMinPasswordLength = 6;

// The route the sign-in page kept for after the sign-in (an invitation, say), taken once.
QString takeReturnRoute(WindowSessionStorage *storage)
{
    if (!storage)
        return QStringLiteral("/");
    const QString stored = storage->item(authRedirectKey());
    storage->removeItem(authRedirectKey());
    return returnRouteOr(stored, QStringLiteral("/"));
}

} // namespace

MailServerController::MailServerController(QObject *parent)
    : QObject(parent)
    , m_server(new MailServerForm(PresetLabels::SignIn, this))
{
    connect(m_server, &MailServerForm::stateChanged, this, &MailServerController::updateBusy);
    connect(m_server, &MailServerForm::connected, this, [this] {
        if (m_router)
            m_router->navigate(takeReturnRoute(m_storage));
    });
}

MailServerController::~MailServerController() = default;

AuthClient *MailServerController::auth() const
{
    return m_auth;
}

BackendClient *MailServerController::backend() const
{
    return m_backend;
}

Router *MailServerController::router() const
{
    return m_router;
}

void MailServerController::setAuth(AuthClient *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    Q_EMIT servicesChanged();
}

void MailServerController::setBackend(BackendClient *backend)
{
    if (m_backend == backend)
        return;
    m_backend = backend;
    m_server->setBackend(backend);
    Q_EMIT servicesChanged();
}

void MailServerController::setRouter(Router *router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT servicesChanged();
}

// The submit label is computed from this flag, so its own signal must follow or QML would keep the
// old wording.
void MailServerController::setCreatingAccount(bool creating)
{
    if (m_creatingAccount == creating)
        return;
    m_creatingAccount = creating;
    Q_EMIT creatingAccountChanged();
    Q_EMIT submitLabelChanged();
}

QString MailServerController::submitLabel() const
{
    if (m_accountBusy)
        return m_creatingAccount ? QStringLiteral("Creating account...") : QStringLiteral("Logging in...");
    return m_creatingAccount ? QStringLiteral("Create Account & Continue") : QStringLiteral("Log In & Continue");
}

// Without an auth client the call is not counted as started, so it can be repeated once the client
// is set.
void MailServerController::start()
{
    if (m_started || !m_auth)
        return;
    m_started = true;
    skipAccountWhenSignedIn();
}

QCoro::Task<void> MailServerController::skipAccountWhenSignedIn()
{
    QPointer<MailServerController> self(this);
    std::optional<AuthSession> session;
    try {
        session = co_await m_auth->getSession();
    } catch (const std::exception &error) {
        qCCritical(lcAuth) << "Error getting session:" << error.what();
    }
    if (!self || !session)
        co_return;
    const bool connected = co_await serversConnected();
    // A sign-in typed meanwhile has already moved on.
    if (self && m_step == Step::Account && !m_accountBusy)
        continueSignedIn(session->email(), connected);
}

QCoro::Task<bool> MailServerController::serversConnected()
{
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return false;
    try {
        co_return co_await hasConnectedMailServer(*backend);
    } catch (const std::exception &error) {
        qCWarning(lcAuth) << "Could not check provider status:" << error.what();
    }
    co_return false;
}

void MailServerController::continueSignedIn(const QString &email, bool serversConnected)
{
    if (serversConnected && m_router) {
        m_router->navigate(takeReturnRoute(m_storage));
        return;
    }
    enterServerStep(email);
}

// Returns the first problem found, or an empty string. Order matters when creating: "abc" against
// "abd" reports the mismatch, while "abc" twice reports the length. The last two checks are
// skipped for a log-in, where the auth service judges the password.
QString MailServerController::accountProblem() const
{
    if (m_accountEmail.isEmpty() || m_accountPassword.isEmpty())
        return QStringLiteral("Please enter email and password");
    if (m_creatingAccount && m_accountPassword != m_confirmPassword)
        return QStringLiteral("Passwords do not match");
    if (m_creatingAccount && m_accountPassword.size() < kMinPasswordLength)
        return QStringLiteral("Password must be at least 6 characters");
    return {};
}

void MailServerController::submitAccount()
{
    if (busy() || !m_auth)
        return;
    setNoticeText({});
    const QString problem = accountProblem();
    // Also clears the previous error, as an empty problem becomes an empty error text.
    setErrorText(problem);
    if (problem.isEmpty())
        runAccount(m_accountEmail, m_accountPassword, m_creatingAccount);
}

QCoro::Task<void> MailServerController::runAccount(QString email, QString password, bool creating)
{
    QPointer<MailServerController> self(this);
    setAccountBusy(true);
    bool signedIn = false;
    bool needsConfirmation = false;
    QString failure;
    try {
        if (creating) {
            const SignUpResult result = co_await m_auth->signUpWithEmail(email, password);
            signedIn = result.session.has_value();
            needsConfirmation = !signedIn;
        } else {
            co_await m_auth->signInWithEmail(email, password);
            signedIn = true;
        }
    } catch (const std::exception &error) {
        failure = failureReason(error) == FailureReason::Unreachable
                      ? authUnreachableText()
                      : messageOr(error, creating ? QStringLiteral("Failed to create account")
                                                  : QStringLiteral("Invalid email or password"));
        qCWarning(lcAuth).noquote() << (creating ? "Sign-up failed:" : "Sign-in failed:") << error.what();
    }
    if (!self)
        co_return;
    if (signedIn) {
        // Still busy: the page leaves or shows the servers once the backend has said which.
        const bool connected = co_await serversConnected();
        if (!self)
            co_return;
        setAccountBusy(false);
        continueSignedIn(email, connected);
        co_return;
    }
    setAccountBusy(false);
    if (needsConfirmation) {
        setNoticeText(QStringLiteral("Please check your email to confirm your account, then try logging in. "
                                     "Don't forget to check your spam folder!"));
        setCreatingAccount(false);
    } else {
        setErrorText(failure);
    }
}

void MailServerController::enterServerStep(const QString &username)
{
    m_server->setUsername(username);
    setErrorText({});
    setNoticeText({});
    m_step = Step::Server;
    Q_EMIT stepChanged();
}

void MailServerController::setAccountBusy(bool busy)
{
    if (m_accountBusy == busy)
        return;
    m_accountBusy = busy;
    updateBusy();
    Q_EMIT submitLabelChanged();
}

void MailServerController::updateBusy()
{
    const bool busy = m_accountBusy || m_server->busy();
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void MailServerController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void MailServerController::setNoticeText(const QString &text)
{
    if (m_noticeText == text)
        return;
    m_noticeText = text;
    Q_EMIT noticeTextChanged();
}

} // namespace tarvexa
