#include "signin/mail_server_form.h"

#include "core/logging.h"
#include "frame/failure_reason.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace tarvexa {

namespace {

const QString kYahooDomain = QStringLiteral("yahoo.com");

QString statusLine(const QString &protocol, bool ok)
{
    return protocol + QStringLiteral(": ") + (ok ? QStringLiteral("✓") : QStringLiteral("✗"));
}

} // namespace

MailServerForm::MailServerForm(PresetLabels labels, QObject *parent)
    : QObject(parent)
    , m_labels(labels)
{
}

MailServerForm::~MailServerForm() = default;

BackendClient *MailServerForm::backend() const
{
    return m_backend;
}

void MailServerForm::setBackend(BackendClient *backend)
{
    m_backend = backend;
}

void MailServerForm::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    fieldChanged();
}

void MailServerForm::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    fieldChanged();
}

void MailServerForm::setImapHost(const QString &host)
{
    if (m_imapHost == host)
        return;
    m_imapHost = host;
    fieldChanged();
}

void MailServerForm::setImapPort(int port)
{
    port = qBound(minPort(), port, maxPort());
    if (m_imapPort == port)
        return;
    m_imapPort = port;
    fieldChanged();
}

void MailServerForm::setSmtpHost(const QString &host)
{
    if (m_smtpHost == host)
        return;
    m_smtpHost = host;
    fieldChanged();
}

void MailServerForm::setSmtpPort(int port)
{
    port = qBound(minPort(), port, maxPort());
    if (m_smtpPort == port)
        return;
    m_smtpPort = port;
    fieldChanged();
}

void MailServerForm::setServerSettingsShown(bool shown)
{
    if (m_serverSettingsShown == shown)
        return;
    m_serverSettingsShown = shown;
    Q_EMIT serverSettingsShownChanged();
}

bool MailServerForm::yahooHint() const
{
    return m_username.contains(kYahooDomain, Qt::CaseInsensitive);
}

QStringList MailServerForm::presetNames() const
{
    QStringList names;
    for (const MailServerPreset &preset : mailServerPresets())
        names << preset.label(m_labels);
    return names;
}

void MailServerForm::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT stateChanged();
}

QString MailServerForm::testLabelKey() const
{
    return testing() ? QStringLiteral("smtp.testing") : QStringLiteral("smtp.testConnection");
}

QString MailServerForm::connectLabelKey() const
{
    return connecting() ? QStringLiteral("smtp.connecting") : QStringLiteral("smtp.connect");
}

QString MailServerForm::testResultKey() const
{
    if (!m_hasTestResult)
        return {};
    return m_testSucceeded ? QStringLiteral("smtp.connectionSuccess") : QStringLiteral("smtp.connectionFailed");
}

QString MailServerForm::imapStatusText() const
{
    return m_hasTestResult ? statusLine(QStringLiteral("IMAP"), m_imapOk) : QString();
}

QString MailServerForm::smtpStatusText() const
{
    return m_hasTestResult ? statusLine(QStringLiteral("SMTP"), m_smtpOk) : QString();
}

void MailServerForm::applyPreset(const QString &name)
{
    const MailServerPreset *preset = findMailServerPreset(m_labels, name);
    if (!preset)
        return;
    m_imapHost = preset->imapHost;
    m_imapPort = preset->imapPort;
    m_smtpHost = preset->smtpHost;
    m_smtpPort = preset->smtpPort;
    fieldChanged();
}

MailServerCredentials MailServerForm::credentials() const
{
    MailServerCredentials given;
    given.imapHost = m_imapHost.trimmed();
    given.imapPort = m_imapPort;
    given.smtpHost = m_smtpHost.trimmed();
    given.smtpPort = m_smtpPort;
    given.username = m_username.trimmed();
    given.password = m_password;
    return given;
}

void MailServerForm::testConnection()
{
    if (busy() || !m_backend)
        return;
    const MailServerCredentials given = credentials();
    if (given.imapHost.isEmpty() || given.smtpHost.isEmpty() || given.username.isEmpty() || given.password.isEmpty()) {
        setErrorText(QStringLiteral("Please fill in all required fields"));
        return;
    }
    runTest(given);
}

QCoro::Task<void> MailServerForm::runTest(MailServerCredentials given)
{
    QPointer<MailServerForm> self(this);
    QPointer<BackendClient> backend = m_backend;
    m_errorText.clear();
    clearTestResult();
    setBusy(Busy::Testing);
    std::optional<SmtpTestResult> result;
    QString failure;
    try {
        AccountApi api(*backend);
        result = co_await api.testSmtp(std::move(given));
    } catch (const std::exception &error) {
        failure = messageOr(error, QStringLiteral("Connection test failed"));
    }
    if (!self)
        co_return;
    if (!result) {
        qCWarning(lcAuth).noquote() << "Connection test failed:" << failure;
        m_errorText = failure;
        setBusy(Busy::Idle);
        co_return;
    }
    m_hasTestResult = true;
    m_testSucceeded = result->success;
    m_imapOk = result->imapOk;
    m_smtpOk = result->smtpOk;
    m_testErrors = result->errors;
    Q_EMIT testResultChanged();
    setBusy(Busy::Idle);
}

void MailServerForm::connectAndContinue()
{
    if (busy() || !m_backend)
        return;
    if (!(m_hasTestResult && m_testSucceeded)) {
        setErrorText(QStringLiteral("Please test your connection first"));
        return;
    }
    runConnect(credentials());
}

QCoro::Task<void> MailServerForm::runConnect(MailServerCredentials given)
{
    QPointer<MailServerForm> self(this);
    QPointer<BackendClient> backend = m_backend;
    m_errorText.clear();
    setBusy(Busy::Connecting);
    std::optional<SmtpConnectResult> result;
    QString failure;
    try {
        AccountApi api(*backend);
        result = co_await api.connectSmtp(std::move(given));
    } catch (const std::exception &error) {
        failure = messageOr(error, QStringLiteral("Failed to connect account"));
    }
    if (!self)
        co_return;
    if (result && result->success) {
        setBusy(Busy::Idle);
        Q_EMIT connected();
        co_return;
    }
    if (result)
        failure = result->message.isEmpty() ? QStringLiteral("Failed to connect account") : result->message;
    qCWarning(lcAuth).noquote() << "Failed to connect account:" << failure;
    m_errorText = failure;
    setBusy(Busy::Idle);
}

void MailServerForm::setBusy(Busy busy)
{
    m_busy = busy;
    // Also carries an error text set just before.
    Q_EMIT stateChanged();
}

void MailServerForm::fieldChanged()
{
    Q_EMIT fieldsChanged();
    clearTestResult();
}

void MailServerForm::clearTestResult()
{
    if (!m_hasTestResult)
        return;
    m_hasTestResult = false;
    m_testSucceeded = false;
    m_imapOk = false;
    m_smtpOk = false;
    m_testErrors.clear();
    Q_EMIT testResultChanged();
    // canConnect follows the result.
    Q_EMIT stateChanged();
}

QCoro::Task<bool> hasConnectedMailServer(BackendClient &backend)
{
    AccountApi api(backend);
    const ProviderStatus status = co_await api.providerStatus();
    co_return status.connected && status.provider == QLatin1String("smtp");
}

} // namespace tarvexa
