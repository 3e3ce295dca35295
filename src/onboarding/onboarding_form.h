#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("frame/app_services.h")

namespace tarvexa {

class AppServices;
struct MailServerCredentials;

// The first step of the setup: the mail server of a password account that has none connected
// yet, then the preferences that start the first fetch.
class OnboardingForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the setup flow")
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool configLoading READ configLoading NOTIFY stateChanged)
    Q_PROPERTY(bool configLoaded READ configLoaded NOTIFY stateChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY stateChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY stateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    Q_PROPERTY(QString serverError READ serverError NOTIFY stateChanged)
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY stateChanged)

    // Mail server step.
    Q_PROPERTY(QString username READ username NOTIFY serverFormChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY serverFormChanged)
    Q_PROPERTY(QString imapHost READ imapHost WRITE setImapHost NOTIFY serverFormChanged)
    Q_PROPERTY(int imapPort READ imapPort WRITE setImapPort NOTIFY serverFormChanged)
    Q_PROPERTY(QString smtpHost READ smtpHost WRITE setSmtpHost NOTIFY serverFormChanged)
    Q_PROPERTY(int smtpPort READ smtpPort WRITE setSmtpPort NOTIFY serverFormChanged)
    Q_PROPERTY(bool serverSettingsShown READ serverSettingsShown WRITE setServerSettingsShown NOTIFY serverSettingsShownChanged)
    Q_PROPERTY(bool yahooHint READ yahooHint NOTIFY serverFormChanged)
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    Q_PROPERTY(bool canTest READ canTest NOTIFY stateChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY stateChanged)
    Q_PROPERTY(QString testLabelKey READ testLabelKey NOTIFY stateChanged)
    Q_PROPERTY(QString connectLabelKey READ connectLabelKey NOTIFY stateChanged)
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY stateChanged)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY stateChanged)
    Q_PROPERTY(QString testResultKey READ testResultKey NOTIFY stateChanged)
    Q_PROPERTY(QStringList testErrors READ testErrors NOTIFY stateChanged)
    Q_PROPERTY(QString imapStatusText READ imapStatusText NOTIFY stateChanged)
    Q_PROPERTY(QString smtpStatusText READ smtpStatusText NOTIFY stateChanged)

    // Preferences step.
    Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage NOTIFY preferencesChanged)
    Q_PROPERTY(QString agentLanguage READ agentLanguage NOTIFY preferencesChanged)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat NOTIFY preferencesChanged)
    Q_PROPERTY(QString timezone READ timezone WRITE setTimezone NOTIFY preferencesChanged)
    Q_PROPERTY(QVariantList timezoneChoices READ timezoneChoices NOTIFY preferencesChanged)
    Q_PROPERTY(QString fetchLimitText READ fetchLimitText WRITE setFetchLimitText NOTIFY preferencesChanged)
    Q_PROPERTY(int fetchLimit READ fetchLimit NOTIFY preferencesChanged)
    Q_PROPERTY(bool fetchLimitValid READ fetchLimitValid NOTIFY preferencesChanged)
    Q_PROPERTY(QList<int> fetchLimitPresets READ fetchLimitPresets CONSTANT)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)
    Q_PROPERTY(QString submitLabelKey READ submitLabelKey NOTIFY stateChanged)
public:
    enum class Step { Loading, Smtp, Settings };
    Q_ENUM(Step)

    explicit OnboardingForm(AppServices *app, QObject *parent = nullptr);
    ~OnboardingForm() override;

    Step step() const { return m_step; }
    bool configLoading() const { return m_configLoading; }
    bool configLoaded() const { return m_configLoaded; }
    bool starting() const { return m_starting; }
    bool testing() const { return m_testing; }
    bool connecting() const { return m_connecting; }
    QString serverError() const { return m_serverError; }
    QString settingsError() const { return m_settingsError; }

    QString username() const { return m_username; }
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
    bool canTest() const { return !m_testing && !m_connecting; }
    bool canConnect() const { return m_hasTestResult && m_testSucceeded && !m_connecting; }
    QString testLabelKey() const;
    QString connectLabelKey() const;
    bool hasTestResult() const { return m_hasTestResult; }
    bool testSucceeded() const { return m_testSucceeded; }
    QString testResultKey() const;
    QStringList testErrors() const { return m_testErrors; }
    QString imapStatusText() const;
    QString smtpStatusText() const;

    QString interfaceLanguage() const { return m_interfaceLanguage; }
    QString agentLanguage() const { return m_agentLanguage; }
    QString timeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString &format);
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString &timezone);
    QVariantList timezoneChoices() const;
    QString fetchLimitText() const { return m_fetchLimitText; }
    void setFetchLimitText(const QString &text);
    int fetchLimit() const;
    bool fetchLimitValid() const;
    QList<int> fetchLimitPresets() const;
    bool canSubmit() const { return !m_starting && fetchLimitValid(); }
    QString submitLabelKey() const;

    // The form's mount: the session's sign-in provider decides the first step.
    Q_INVOKABLE void start();
    Q_INVOKABLE void applyPreset(const QString &name);
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void connectAndContinue();
    // Sets the interface and the agent language and switches the shown language at once.
    Q_INVOKABLE void chooseInterfaceLanguage(const QString &language);
    Q_INVOKABLE void chooseAgentLanguage(const QString &language);
    Q_INVOKABLE void chooseFetchLimit(int limit);
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void stepChanged();
    void stateChanged();
    void serverFormChanged();
    void serverSettingsShownChanged();
    void preferencesChanged();
    // The first fetch runs (or ran before): the setup shows its progress.
    void syncStarted();
    // The first fetch had finished already: the setup goes on to the review.
    void completed();

private:
    QCoro::Task<void> decideFirstStep();
    QCoro::Task<void> loadConfiguration();
    QCoro::Task<void> runTest(MailServerCredentials credentials);
    QCoro::Task<void> runConnect(MailServerCredentials credentials);
    QCoro::Task<void> runSubmit();
    // Makes sure the backend holds the mail provider's tokens; empty on success, else the
    // text to show.
    QCoro::Task<QString> ensureProviderTokens();
    MailServerCredentials credentials() const;
    void setStep(Step step);
    void setServerError(const QString &text);
    void setSettingsError(const QString &text);
    // A tested field changed: the test no longer speaks for the form.
    void serverFieldChanged();
    void clearTestResult();

    QPointer<AppServices> m_app;
    Step m_step = Step::Loading;
    bool m_started = false;
    bool m_configLoading = false;
    bool m_configLoaded = false;
    bool m_starting = false;
    bool m_testing = false;
    bool m_connecting = false;
    QString m_serverError;
    QString m_settingsError;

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

    QString m_interfaceLanguage = QStringLiteral("en");
    QString m_agentLanguage = QStringLiteral("en");
    QString m_timeFormat = QStringLiteral("24h");
    QString m_timezone = QStringLiteral("auto");
    QString m_fetchLimitText = QStringLiteral("100");
};

} // namespace tarvexa
