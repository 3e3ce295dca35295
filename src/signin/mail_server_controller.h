/*
 * Declares the QML-facing state of the mail-server form and the operations that change it.
 * Properties declared with MEMBER are written straight into their fields, while those with a
 * setter need clamping or extra signals. Labels, status texts and canConnect are computed from a
 * few stored values, so they share the notify signals of those values. A single Busy value covers
 * the account, test and connect requests, and the two steps share the error text.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

// The property types are only forward-declared here; the code moc generates needs their full
// definitions, which these lines add without making users of this header include them.
Q_MOC_INCLUDE("services/auth/auth_client.h")
Q_MOC_INCLUDE("services/backend/backend_client.h")
Q_MOC_INCLUDE("frame/router.h")

namespace tarvexa {

class AuthClient;
class BackendClient;
class Router;
// An incomplete type is enough to declare functions that take or return it by value; a caller or
// definition needs the full struct.
struct MailServerCredentials;

// The mail-server form of a password account: first an account of the auth service (sign-up
// or sign-in), then the IMAP/SMTP servers, which must pass a test before they are connected.
class MailServerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::AuthClient *auth READ auth WRITE setAuth NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::BackendClient *backend READ backend WRITE setBackend NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::Router *router READ router WRITE setRouter NOTIFY servicesChanged)

    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

    // Account step.
    Q_PROPERTY(bool creatingAccount READ creatingAccount WRITE setCreatingAccount NOTIFY creatingAccountChanged)
    Q_PROPERTY(QString accountEmail MEMBER m_accountEmail NOTIFY accountFormChanged)
    Q_PROPERTY(QString accountPassword MEMBER m_accountPassword NOTIFY accountFormChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY accountFormChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeTextChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY submitLabelChanged)

    // Server step.
    Q_PROPERTY(QString username MEMBER m_username NOTIFY serverFormChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY serverFormChanged)
    Q_PROPERTY(QString imapHost MEMBER m_imapHost NOTIFY serverFormChanged)
    Q_PROPERTY(QString smtpHost MEMBER m_smtpHost NOTIFY serverFormChanged)
    Q_PROPERTY(int imapPort READ imapPort WRITE setImapPort NOTIFY serverFormChanged)
    Q_PROPERTY(int smtpPort READ smtpPort WRITE setSmtpPort NOTIFY serverFormChanged)
    Q_PROPERTY(bool serverSettingsShown MEMBER m_serverSettingsShown NOTIFY serverSettingsShownChanged)
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    Q_PROPERTY(int minPort READ minPort CONSTANT)
    Q_PROPERTY(int maxPort READ maxPort CONSTANT)
    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY busyChanged)
    Q_PROPERTY(QString testLabelKey READ testLabelKey NOTIFY busyChanged)
    Q_PROPERTY(QString connectLabelKey READ connectLabelKey NOTIFY busyChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY testResultChanged)

    // The last test's outcome; hasTestResult is false until one answered.
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY testResultChanged)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY testResultChanged)
    Q_PROPERTY(QString testResultKey READ testResultKey NOTIFY testResultChanged)
    Q_PROPERTY(QString imapStatusText READ imapStatusText NOTIFY testResultChanged)
    Q_PROPERTY(QString smtpStatusText READ smtpStatusText NOTIFY testResultChanged)
    Q_PROPERTY(QStringList testErrors READ testErrors NOTIFY testResultChanged)
public:
    // Public and registered with Q_ENUM so that QML can compare the step property by name.
    enum class Step { Account, Server };
    Q_ENUM(Step)

    explicit MailServerController(QObject *parent = nullptr);
    ~MailServerController() override;

    AuthClient *auth() const;
    void setAuth(AuthClient *auth);
    BackendClient *backend() const;
    void setBackend(BackendClient *backend);
    Router *router() const;
    void setRouter(Router *router);

    Step step() const { return m_step; }
    // True for any of the three requests; testing() and connecting() tell the page which button to
    // relabel.
    bool busy() const { return m_busy != Busy::Idle; }
    bool testing() const { return m_busy == Busy::Testing; }
    bool connecting() const { return m_busy == Busy::Connecting; }
    QString errorText() const { return m_errorText; }
    bool creatingAccount() const { return m_creatingAccount; }
    void setCreatingAccount(bool creating);
    QString noticeText() const { return m_noticeText; }
    QString submitLabel() const;
    int imapPort() const { return m_imapPort; }
    void setImapPort(int port);
    int smtpPort() const { return m_smtpPort; }
    void setSmtpPort(int port);
    QStringList presetNames() const;
    // The bounds the port setters clamp to, also exposed so that an input field can use the same
    // range. Port 0 is left out because it cannot be connected to.
    static int minPort() { return 1; }
    static int maxPort() { return 65535; }
    QString testLabelKey() const;
    QString connectLabelKey() const;
    // Needs an answered test that succeeded. Its notify signal is testResultChanged, so any code
    // that changes either flag has to emit that signal.
    bool canConnect() const { return m_hasTestResult && m_testSucceeded; }
    bool hasTestResult() const { return m_hasTestResult; }
    bool testSucceeded() const { return m_testSucceeded; }
    QString testResultKey() const;
    QString imapStatusText() const;
    QString smtpStatusText() const;
    QStringList testErrors() const { return m_testErrors; }

    // The form's mount: an existing session skips the account step.
    Q_INVOKABLE void start();
    // Returns before the request finishes; progress shows in busy and the outcome in step,
    // noticeText or errorText.
    Q_INVOKABLE void submitAccount();
    // The name must match an entry of presetNames exactly.
    Q_INVOKABLE void applyPreset(const QString &name);
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void connectAndContinue();

Q_SIGNALS:
    void servicesChanged();
    void stepChanged();
    void busyChanged();
    void errorTextChanged();
    void creatingAccountChanged();
    // Emitted by the write code moc generates for the MEMBER properties, when a value really
    // changes.
    void accountFormChanged();
    void noticeTextChanged();
    // Has two sources, the busy state and the creating flag, because the label is chosen from
    // both.
    void submitLabelChanged();
    // Comes from the MEMBER writes, the port setters, applyPreset() and enterServerStep(). The
    // constructor ties it to clearTestResult(), so a new server field that should invalidate a
    // test must notify through it.
    void serverFormChanged();
    void serverSettingsShownChanged();
    void testResultChanged();

private:
    // One value instead of three flags, so two requests cannot be marked as running together.
    enum class Busy { Idle, Account, Testing, Connecting };

    QCoro::Task<void> skipAccountWhenSignedIn();
    // Parameters are values, not references, because a coroutine can outlive the caller's
    // variables across a co_await.
    QCoro::Task<void> runAccount(QString email, QString password, bool creating);
    QCoro::Task<void> runTest(MailServerCredentials credentials);
    QCoro::Task<void> runConnect(MailServerCredentials credentials);
    // An empty string means the account form may be submitted.
    QString accountProblem() const;
    MailServerCredentials credentials() const;
    void enterServerStep(const QString &username);
    void setBusy(Busy busy);
    void setErrorText(const QString &text);
    void setNoticeText(const QString &text);
    void clearTestResult();

    // Not owned. A QPointer turns null when its object is destroyed, which is why the methods test
    // them before use.
    QPointer<AuthClient> m_auth;
    QPointer<BackendClient> m_backend;
    QPointer<Router> m_router;

    // Moves from Account to Server in enterServerStep(); nothing in this class moves it back.
    Step m_step = Step::Account;
    Busy m_busy = Busy::Idle;
    bool m_started = false;
    QString m_errorText;

    bool m_creatingAccount = true;
    QString m_accountEmail;
    QString m_accountPassword;
    QString m_confirmPassword;
    QString m_noticeText;

    // Filled with the account's email on entering the server step, and still editable for servers
    // that expect another login name.
    QString m_username;
    QString m_password;
    QString m_imapHost;
    QString m_smtpHost;
    // The standard ports for IMAP over TLS (993) and mail submission (587), used until a preset or
    // the user changes them.
    int m_imapPort = 993;
    int m_smtpPort = 587;
    bool m_serverSettingsShown = false;

    // Marks whether the four fields below mean anything. runTest() fills all five before its one
    // signal and clearTestResult() resets them together, so a field added here belongs in both.
    bool m_hasTestResult = false;
    bool m_testSucceeded = false;
    bool m_imapOk = false;
    bool m_smtpOk = false;
    QStringList m_testErrors;
};

} // namespace tarvexa
