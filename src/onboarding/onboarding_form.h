#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("frame/app_services.h")
Q_MOC_INCLUDE("signin/mail_server_form.h")

namespace tarvexa {

class AppServices;
class MailServerForm;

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
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY stateChanged)

    // Mail server step.
    Q_PROPERTY(tarvexa::MailServerForm *server READ server CONSTANT)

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
    // Q_ENUM exposes these names to QML, so renaming an entry also breaks QML code that refers to
    // it.
    enum class Step { Loading, Smtp, Settings };
    Q_ENUM(Step)

    explicit OnboardingForm(AppServices *app, QObject *parent = nullptr);
    ~OnboardingForm() override;

    Step step() const { return m_step; }
    bool configLoading() const { return m_configLoading; }
    bool configLoaded() const { return m_configLoaded; }
    bool starting() const { return m_starting; }
    QString settingsError() const { return m_settingsError; }
    MailServerForm *server() const { return m_server; }

    // Both language properties lack a WRITE function, so QML cannot assign to them and has to go
    // through the choose... calls.
    QString interfaceLanguage() const { return m_interfaceLanguage; }
    QString agentLanguage() const { return m_agentLanguage; }
    QString timeFormat() const { return m_timeFormat; }
    void setTimeFormat(const QString &format);
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString &timezone);
    QVariantList timezoneChoices() const;
    QString fetchLimitText() const { return m_fetchLimitText; }
    void setFetchLimitText(const QString &text);
    // No int is stored behind this: the typed text is the only record of the limit, which lets an
    // unfinished entry stand in the input.
    int fetchLimit() const;
    bool fetchLimitValid() const;
    QList<int> fetchLimitPresets() const;
    // Depends on the limit text as well as on m_starting, yet its property notifies through
    // stateChanged. A change of the text must therefore emit that signal besides
    // preferencesChanged, or a binding keeps the old answer.
    bool canSubmit() const { return !m_starting && fetchLimitValid(); }
    QString submitLabelKey() const;

    // The form's mount: the session's sign-in provider decides the first step.
    Q_INVOKABLE void start();
    // Sets the interface and the agent language and switches the shown language at once.
    Q_INVOKABLE void chooseInterfaceLanguage(const QString &language);
    Q_INVOKABLE void chooseAgentLanguage(const QString &language);
    Q_INVOKABLE void chooseFetchLimit(int limit);
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void stepChanged();
    void stateChanged();
    void preferencesChanged();
    // The first fetch runs (or ran before): the setup shows its progress.
    void syncStarted();
    // The first fetch had finished already: the setup goes on to the review.
    void completed();

private:
    QCoro::Task<void> decideFirstStep();
    QCoro::Task<void> loadConfiguration();
    QCoro::Task<void> continueAfterConnect();
    QCoro::Task<void> runSubmit();
    // Makes sure the backend holds the mail provider's tokens; empty on success, else the
    // text to show.
    QCoro::Task<QString> ensureProviderTokens();
    void setStep(Step step);
    void setSettingsError(const QString &text);

    QPointer<AppServices> m_app;
    Step m_step = Step::Loading;
    bool m_started = false;
    bool m_configLoading = false;
    bool m_configLoaded = false;
    bool m_starting = false;
    QString m_settingsError;
    MailServerForm *m_server;

    QString m_interfaceLanguage = QStringLiteral("en");
    QString m_agentLanguage = QStringLiteral("en");
    // Same start value as m_timeFormat in the review models, so dates agree before a format is
    // chosen.
    QString m_timeFormat = QStringLiteral("24h");
    // This is the value of the first entry in timezoneChoices, not a time zone name, so it must be
    // resolved before it reaches a time zone lookup.
    QString m_timezone = QStringLiteral("auto");
    // Equals kDefaultFetchLimit written as text, and passes isValidFetchLimitText.
    QString m_fetchLimitText = QStringLiteral("100");
};

} // namespace tarvexa
