/*
 * Drives a two-step form: submitAccount() signs up or signs in, enterServerStep() moves on to the
 * server fields, testConnection() checks them and connectAndContinue() links the mailbox and
 * navigates to the start route. The public slots validate and refuse to run while m_busy is set;
 * the coroutines behind them set the busy state, wait for the service, then publish a result or an
 * error text. The tasks are not awaited by their callers, so each coroutine tests a QPointer to
 * the controller after its wait before touching members. Connecting depends on a stored successful
 * test, which changes to the server form clear.
 */
#include "signin/mail_server_controller.h"

#include "core/logging.h"
#include "frame/router.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "signin/mail_server_presets.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace tarvexa {

namespace {

constexpr qsizetype kMinPasswordLength = 6;

// Callers show the returned text to the user, so an exception with an empty message has to yield
// something readable.
QString messageOr(const std::exception &error, const QString &fallback)
{
    const QString message = QString::fromUtf8(error.what());
    return message.isEmpty() ? fallback : message;
}

// With protocol "IMAP" and ok true this gives "IMAP: ✓".
QString statusLine(const QString &protocol, bool ok)
{
    return protocol + QStringLiteral(": ") + (ok ? QStringLiteral("✓") : QStringLiteral("✗"));
}

} // namespace

MailServerController::MailServerController(QObject *parent)
    : QObject(parent)
{
    // A test speaks for the values it was run with: any edit asks for a new one before connecting.
    connect(this, &MailServerController::serverFormChanged, this, &MailServerController::clearTestResult);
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
    if (m_busy == Busy::Account)
        return m_creatingAccount ? QStringLiteral("Creating account...") : QStringLiteral("Logging in...");
    return m_creatingAccount ? QStringLiteral("Create Account & Continue") : QStringLiteral("Log In & Continue");
}

// Clamping comes before the comparison: 0 becomes 1 and 70000 becomes 65535. If the port already
// is 65535, entering 70000 therefore emits nothing and leaves the test result in place.
void MailServerController::setImapPort(int port)
{
    port = qBound(minPort(), port, maxPort());
    if (m_imapPort == port)
        return;
    m_imapPort = port;
    Q_EMIT serverFormChanged();
}

void MailServerController::setSmtpPort(int port)
{
    port = qBound(minPort(), port, maxPort());
    if (m_smtpPort == port)
        return;
    m_smtpPort = port;
    Q_EMIT serverFormChanged();
}

QStringList MailServerController::presetNames() const
{
    QStringList names;
    for (const MailServerPreset &preset : mailServerPresets())
        names << preset.name;
    return names;
}

QString MailServerController::testLabelKey() const
{
    return testing() ? QStringLiteral("smtp.testing") : QStringLiteral("smtp.testConnection");
}

QString MailServerController::connectLabelKey() const
{
    return connecting() ? QStringLiteral("smtp.connecting") : QStringLiteral("smtp.connect");
}

// Empty until a test has answered, so "not tested" stays distinct from "failed".
QString MailServerController::testResultKey() const
{
    if (!m_hasTestResult)
        return {};
    return m_testSucceeded ? QStringLiteral("smtp.connectionSuccess") : QStringLiteral("smtp.connectionFailed");
}

QString MailServerController::imapStatusText() const
{
    return m_hasTestResult ? statusLine(QStringLiteral("IMAP"), m_imapOk) : QString();
}

QString MailServerController::smtpStatusText() const
{
    return m_hasTestResult ? statusLine(QStringLiteral("SMTP"), m_smtpOk) : QString();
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
    // Stays empty when getSession() throws, which leaves the user on the account step.
    std::optional<AuthSession> session;
    try {
        session = co_await m_auth->getSession();
    } catch (const std::exception &error) {
        qCCritical(lcAuth) << "Error getting session:" << error.what();
    }
    // A sign-in typed meanwhile has already moved on.
    if (self && session && m_step == Step::Account && m_busy == Busy::Idle)
        enterServerStep(session->email());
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

// The arguments are taken by value so that the coroutine frame owns them: the form fields may be
// edited, or the controller destroyed, while the request is waiting.
QCoro::Task<void> MailServerController::runAccount(QString email, QString password, bool creating)
{
    QPointer<MailServerController> self(this);
    setBusy(Busy::Account);
    bool signedIn = false;
    bool needsConfirmation = false;
    QString failure;
    try {
        if (creating) {
            const SignUpResult result = co_await m_auth->signUpWithEmail(email, password);
            signedIn = result.session.has_value();
            // A sign-up that succeeds without returning a session is taken to mean the address
            // must be confirmed first.
            needsConfirmation = !signedIn;
        } else {
            co_await m_auth->signInWithEmail(email, password);
            signedIn = true;
        }
    } catch (const std::exception &error) {
        failure = messageOr(error, creating ? QStringLiteral("Failed to create account")
                                            : QStringLiteral("Invalid email or password"));
    }
    if (!self)
        co_return;
    setBusy(Busy::Idle);
    if (signedIn) {
        enterServerStep(email);
    } else if (needsConfirmation) {
        setNoticeText(QStringLiteral("Please check your email to confirm your account, then try logging in. "
                                     "Don't forget to check your spam folder!"));
        // The account now exists, so the form switches to log-in and the next submit does not try
        // to create it again.
        setCreatingAccount(false);
    } else {
        setErrorText(failure);
    }
}

// The username is written directly to the member, so the signal is emitted by hand; through the
// constructor's connection it also drops an old test result. The step changes last, so that the
// server page appears with its fields filled and both messages cleared.
void MailServerController::enterServerStep(const QString &username)
{
    m_username = username;
    Q_EMIT serverFormChanged();
    setErrorText({});
    setNoticeText({});
    m_step = Step::Server;
    Q_EMIT stepChanged();
}

// Writes all four values before the single signal, so listeners do not see one provider's host
// with another's port. Username and password stay as they are, and an unknown name changes
// nothing.
void MailServerController::applyPreset(const QString &name)
{
    for (const MailServerPreset &preset : mailServerPresets()) {
        if (preset.name != name)
            continue;
        m_imapHost = preset.imapHost;
        m_smtpHost = preset.smtpHost;
        m_imapPort = preset.imapPort;
        m_smtpPort = preset.smtpPort;
        Q_EMIT serverFormChanged();
        return;
    }
}

// Takes a snapshot of the form. Hosts and username lose surrounding spaces, while the password is
// passed on exactly as typed because spaces can belong to it.
MailServerCredentials MailServerController::credentials() const
{
    MailServerCredentials credentials;
    credentials.imapHost = m_imapHost.trimmed();
    credentials.imapPort = m_imapPort;
    credentials.smtpHost = m_smtpHost.trimmed();
    credentials.smtpPort = m_smtpPort;
    credentials.username = m_username.trimmed();
    credentials.password = m_password;
    return credentials;
}

void MailServerController::testConnection()
{
    if (busy() || !m_backend)
        return;
    const MailServerCredentials given = credentials();
    // Checks the trimmed copy, so a host made up of spaces counts as missing.
    if (given.imapHost.isEmpty() || given.smtpHost.isEmpty() || given.username.isEmpty()
        || given.password.isEmpty()) {
        setErrorText(QStringLiteral("Please fill in all required fields"));
        return;
    }
    setErrorText({});
    runTest(given);
}

QCoro::Task<void> MailServerController::runTest(MailServerCredentials credentials)
{
    QPointer<MailServerController> self(this);
    setBusy(Busy::Testing);
    // The earlier outcome goes before the request starts; if this run throws, connecting stays
    // blocked.
    clearTestResult();
    // Empty means the request itself failed. An answer with success false is still a result and is
    // published below with its per-server flags and errors.
    std::optional<SmtpTestResult> result;
    QString failure;
    try {
        AccountApi api(*m_backend);
        result = co_await api.testSmtp(std::move(credentials));
    } catch (const std::exception &error) {
        failure = messageOr(error, QStringLiteral("Connection test failed"));
    }
    if (!self)
        co_return;
    setBusy(Busy::Idle);
    if (!result) {
        qCWarning(lcAuth).noquote() << "Connection test failed:" << failure;
        setErrorText(failure);
        co_return;
    }
    m_hasTestResult = true;
    m_testSucceeded = result->success;
    m_imapOk = result->imapOk;
    m_smtpOk = result->smtpOk;
    m_testErrors = result->errors;
    Q_EMIT testResultChanged();
}

void MailServerController::connectAndContinue()
{
    if (busy() || !m_backend)
        return;
    // Checked here as well as offered as a property, so the rule holds even if the page leaves its
    // button enabled.
    if (!canConnect()) {
        setErrorText(QStringLiteral("Please test your connection first"));
        return;
    }
    setErrorText({});
    runConnect(credentials());
}

// Reports two kinds of failure through one path: an exception leaves result empty and fills
// failure at once, while an answer without success supplies its message further down. The test
// result is kept, so a failed attempt can be retried without testing again.
QCoro::Task<void> MailServerController::runConnect(MailServerCredentials credentials)
{
    QPointer<MailServerController> self(this);
    setBusy(Busy::Connecting);
    std::optional<SmtpConnectResult> result;
    QString failure;
    try {
        AccountApi api(*m_backend);
        result = co_await api.connectSmtp(std::move(credentials));
    } catch (const std::exception &error) {
        failure = messageOr(error, QStringLiteral("Failed to connect account"));
    }
    if (!self)
        co_return;
    setBusy(Busy::Idle);
    if (result && result->success) {
        if (m_router)
            m_router->navigate(QStringLiteral("/"));
        co_return;
    }
    // Tested again because after an exception there is no result to read, and failure already
    // holds its text.
    if (result)
        failure = result->message.isEmpty() ? QStringLiteral("Failed to connect account") : result->message;
    qCWarning(lcAuth).noquote() << "Failed to connect account:" << failure;
    setErrorText(failure);
}

// The submit label depends on the account state, so it is announced with each busy change.
void MailServerController::setBusy(Busy busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    Q_EMIT submitLabelChanged();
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

// Runs on every server form change; returning early when there is nothing to clear spares QML a
// signal for each keystroke.
void MailServerController::clearTestResult()
{
    if (!m_hasTestResult)
        return;
    m_hasTestResult = false;
    m_testSucceeded = false;
    m_imapOk = false;
    m_smtpOk = false;
    m_testErrors.clear();
    Q_EMIT testResultChanged();
}

} // namespace tarvexa
