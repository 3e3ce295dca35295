#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("services/auth/auth_client.h")
Q_MOC_INCLUDE("services/backend/backend_client.h")
Q_MOC_INCLUDE("frame/router.h")
Q_MOC_INCLUDE("frame/window_session_storage.h")

namespace tarvexa {

class AuthClient;
class BackendClient;
class Router;
class WindowSessionStorage;

// The end of an OAuth sign-in ("/auth/callback"): confirms the session, lets the backend create
// the user and take the mail provider's tokens, then opens the route the sign-in started from.
// The auth client has stored the session before the route opens; a failed sign-in arrives as
// the route's `error_description` query key.
class AuthCallbackController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::AuthClient *auth READ auth WRITE setAuth NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::BackendClient *backend READ backend WRITE setBackend NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::Router *router READ router WRITE setRouter NOTIFY servicesChanged)
    Q_PROPERTY(tarvexa::WindowSessionStorage *sessionStorage READ sessionStorage WRITE setSessionStorage NOTIFY servicesChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY failedChanged)
public:
    explicit AuthCallbackController(QObject *parent = nullptr);
    ~AuthCallbackController() override;

    AuthClient *auth() const;
    void setAuth(AuthClient *auth);
    BackendClient *backend() const;
    void setBackend(BackendClient *backend);
    Router *router() const;
    void setRouter(Router *router);
    WindowSessionStorage *sessionStorage() const;
    void setSessionStorage(WindowSessionStorage *storage);

    bool failed() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }

    // The page's mount: runs the steps one after another.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void servicesChanged();
    void failedChanged();

private:
    QCoro::Task<void> complete();
    QCoro::Task<void> handOver(QString email, QString providerToken, QString providerRefreshToken);
    void fail(const QString &message);

    QPointer<AuthClient> m_auth;
    QPointer<BackendClient> m_backend;
    QPointer<Router> m_router;
    QPointer<WindowSessionStorage> m_storage;
    bool m_started = false;
    QString m_errorText;
};

} // namespace tarvexa
