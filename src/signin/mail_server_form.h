#pragma once

#include "signin/mail_server_presets.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("services/backend/backend_client.h")

namespace tarvexa {

class BackendClient;
struct MailServerCredentials;

// The IMAP and SMTP servers of a password account as a form: the quick-setup presets, a test
// that speaks only for the values it was run with, and the connect that a passed test opens.
// The sign-in page and the first-run setup both show it; each decides where a connect leads.
class MailServerForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page or flow that shows it")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString imapHost READ imapHost WRITE setImapHost NOTIFY fieldsChanged)
    Q_PROPERTY(int imapPort READ imapPort WRITE setImapPort NOTIFY fieldsChanged)
    Q_PROPERTY(QString smtpHost READ smtpHost WRITE setSmtpHost NOTIFY fieldsChanged)
    Q_PROPERTY(int smtpPort READ smtpPort WRITE setSmtpPort NOTIFY fieldsChanged)
    Q_PROPERTY(bool serverSettingsShown READ serverSettingsShown WRITE setServerSettingsShown NOTIFY serverSettingsShownChanged)
    Q_PROPERTY(bool yahooHint READ yahooHint NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    Q_PROPERTY(int minPort READ minPort CONSTANT)
    Q_PROPERTY(int maxPort READ maxPort CONSTANT)

    Q_PROPERTY(bool testing READ testing NOTIFY stateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool canTest READ canTest NOTIFY stateChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString testLabelKey READ testLabelKey NOTIFY stateChanged)
    Q_PROPERTY(QString connectLabelKey READ connectLabelKey NOTIFY stateChanged)

    // The last test's outcome; hasTestResult is false until one answered.
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY testResultChanged)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY testResultChanged)
    Q_PROPERTY(QString testResultKey READ testResultKey NOTIFY testResultChanged)
    Q_PROPERTY(QStringList testErrors READ testErrors NOTIFY testResultChanged)
    Q_PROPERTY(QString imapStatusText READ imapStatusText NOTIFY testResultChanged)
    Q_PROPERTY(QString smtpStatusText READ smtpStatusText NOTIFY testResultChanged)
public:
    explicit MailServerForm(PresetLabels labels, QObject *parent = nullptr);
    ~MailServerForm() override;

    BackendClient *backend() const;
    void setBackend(BackendClient *backend);

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString imapHost() const { return m_imapHost; }
    void setImapHost(const QString &host);
    int imapPort() const { return m_imapPort; }
    void setImapPort(int port);
    QString smtpHost() const { return m_smtpHost; }
    void setSmtpHost(const QString &host);
    int smtpPort() const { return m_smtpPort; }
    void setSmtpPort(int port);
    bool serverSettingsShown() const { return m_serverSettingsShown; }
    void setServerSettingsShown(bool shown);
    bool yahooHint() const;
    QStringList presetNames() const;
    static int minPort() { return 1; }
    static int maxPort() { return 65535; }

    bool testing() const { return m_busy == Busy::Testing; }
    bool connecting() const { return m_busy == Busy::Connecting; }
    bool busy() const { return m_busy != Busy::Idle; }
    bool canTest() const { return !busy(); }
    bool canConnect() const { return m_hasTestResult && m_testSucceeded && !busy(); }
    QString errorText() const { return m_errorText; }
    void setErrorText(const QString &text);
    QString testLabelKey() const;
    QString connectLabelKey() const;

    bool hasTestResult() const { return m_hasTestResult; }
    bool testSucceeded() const { return m_testSucceeded; }
    QString testResultKey() const;
    QStringList testErrors() const { return m_testErrors; }
    QString imapStatusText() const;
    QString smtpStatusText() const;

    // Fills the four server fields from the preset shown under `name`.
    Q_INVOKABLE void applyPreset(const QString &name);
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void connectAndContinue();

Q_SIGNALS:
    void fieldsChanged();
    void serverSettingsShownChanged();
    void stateChanged();
    void testResultChanged();
    // The backend took the servers; the page that shows the form moves on.
    void connected();

private:
    enum class Busy { Idle, Testing, Connecting };

    QCoro::Task<void> runTest(MailServerCredentials credentials);
    QCoro::Task<void> runConnect(MailServerCredentials credentials);
    MailServerCredentials credentials() const;
    void setBusy(Busy busy);
    // A field changed: a test run before no longer speaks for the form.
    void fieldChanged();
    void clearTestResult();

    PresetLabels m_labels;
    QPointer<BackendClient> m_backend;
    Busy m_busy = Busy::Idle;
    QString m_errorText;

    QString m_username;
    QString m_password;
    QString m_imapHost;
    int m_imapPort = 993;
    QString m_smtpHost;
    int m_smtpPort = 587;
    bool m_serverSettingsShown = false;

    bool m_hasTestResult = false;
    bool m_testSucceeded = false;
    bool m_imapOk = false;
    bool m_smtpOk = false;
    QStringList m_testErrors;
};

// Whether the signed-in account's own mail server is connected at the backend; throws when
// the backend cannot say.
QCoro::Task<bool> hasConnectedMailServer(BackendClient &backend);

} // namespace tarvexa
