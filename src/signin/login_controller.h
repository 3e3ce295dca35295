#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("services/auth/auth_client.h")
Q_MOC_INCLUDE("frame/router.h")
Q_MOC_INCLUDE("frame/window_session_storage.h")


namespace tarvexa {

class AuthClient;
class Router;
class WindowSessionStorage;

// The sign-in page ("/login"): decides on mount whether the page is needed at all, starts the
// OAuth sign-ins and switches between the provider buttons and the mail-server form.
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::AuthClient *auth READ auth WRITE setAuth NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::Router *router READ router WRITE setRouter NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::WindowSessionStorage *sessionStorage READ sessionStorage WRITE setSessionStorage NOTIFY servicesChanged)
    // Without outside services there is nothing to sign in to; the page offers the demo.
    Q_PROPERTY(bool servicesConfigured READ servicesConfigured WRITE setServicesConfigured NOTIFY servicesChanged)
    // False until the session check has ended without a session; nothing is shown before.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool mailServerShown READ mailServerShown NOTIFY mailServerShownChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit LoginController(QObject *parent = nullptr);
    ~LoginController() override;

    AuthClient *auth() const;
    void setAuth(AuthClient *auth);
    Router *router() const;
    void setRouter(Router *router);
    WindowSessionStorage *sessionStorage() const;
    void setSessionStorage(WindowSessionStorage *storage);

    bool servicesConfigured() const { return m_servicesConfigured; }
    void setServicesConfigured(bool configured);
    bool ready() const { return m_ready; }
    QString errorText() const { return m_errorText; }
    bool mailServerShown() const { return m_mailServerShown; }
    bool busy() const { return m_busy; }

    // The page's mount: remembers the return route and leaves at once when already signed in.
    Q_INVOKABLE void start();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void signInWithMicrosoft();
    Q_INVOKABLE void showMailServer();
    // Back from the mail-server form; its error line does not follow the user back.
    Q_INVOKABLE void showProviders();

Q_SIGNALS:
    void servicesChanged();
    void readyChanged();
    void errorTextChanged();
    void mailServerShownChanged();
    void busyChanged();

private:
    QCoro::Task<void> checkSession();
    QCoro::Task<void> startOAuth(bool microsoft);
    void setErrorText(const QString &text);
    void setBusy(bool busy);

    QPointer<AuthClient> m_auth;
    QPointer<Router> m_router;
    QPointer<WindowSessionStorage> m_storage;
    bool m_servicesConfigured = true;
    bool m_ready = false;
    bool m_started = false;
    bool m_mailServerShown = false;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace tarvexa
