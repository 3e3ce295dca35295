#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("services/auth/auth_client.h")
Q_MOC_INCLUDE("services/backend/backend_client.h")
Q_MOC_INCLUDE("frame/router.h")
Q_MOC_INCLUDE("frame/window_session_storage.h")
Q_MOC_INCLUDE("signin/mail_server_form.h")

namespace tarvexa {

class AuthClient;
class BackendClient;
class Router;
class WindowSessionStorage;
class MailServerForm;

// The mail-server sign-in of a password account: first an account of the auth service (sign-up
// or sign-in), then its IMAP/SMTP servers, unless the account has them connected already.
class MailServerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::AuthClient *auth READ auth WRITE setAuth NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::BackendClient *backend READ backend WRITE setBackend NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::Router *router READ router WRITE setRouter NOTIFY servicesChanged)
    // Where the sign-in page kept the route to return to ("auth_redirect"); "/" without it.
    Q_PROPERTY(tarvexa::WindowSessionStorage *storage MEMBER m_storage NOTIFY servicesChanged)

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

    // Server step: the servers of the account just signed in to.
    Q_PROPERTY(tarvexa::MailServerForm *server READ server CONSTANT)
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
    // The account step or the server step waits for an answer.
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    bool creatingAccount() const { return m_creatingAccount; }
    void setCreatingAccount(bool creating);
    QString noticeText() const { return m_noticeText; }
    QString submitLabel() const;
    MailServerForm *server() const { return m_server; }

    // The form's mount: an existing session skips the account step.
    Q_INVOKABLE void start();
    Q_INVOKABLE void submitAccount();

Q_SIGNALS:
    void servicesChanged();
    void stepChanged();
    void busyChanged();
    void errorTextChanged();
    void creatingAccountChanged();
    void accountFormChanged();
    void noticeTextChanged();
    void submitLabelChanged();

private:
    QCoro::Task<void> skipAccountWhenSignedIn();
    QCoro::Task<void> runAccount(QString email, QString password, bool creating);
    // Whether the account signed in to has its servers connected already; a backend that
    // cannot say counts as not, so the servers can be given again.
    QCoro::Task<bool> serversConnected();
    // Signed in: an account with its servers goes to the board, any other to the server step.
    void continueSignedIn(const QString &email, bool serversConnected);
    QString accountProblem() const;
    void enterServerStep(const QString &username);
    void setAccountBusy(bool busy);
    void updateBusy();
    void setErrorText(const QString &text);
    void setNoticeText(const QString &text);

    QPointer<AuthClient> m_auth;
    QPointer<BackendClient> m_backend;
    QPointer<Router> m_router;
    QPointer<WindowSessionStorage> m_storage;
    MailServerForm *m_server;

    Step m_step = Step::Account;
    bool m_accountBusy = false;
    bool m_busy = false;
    bool m_started = false;
    QString m_errorText;

    bool m_creatingAccount = true;
    QString m_accountEmail;
    QString m_accountPassword;
    QString m_confirmPassword;
    QString m_noticeText;
};

} // namespace tarvexa
