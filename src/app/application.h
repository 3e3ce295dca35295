#pragma once

#include "core/app_config.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

class QNetworkAccessManager;
class QQmlApplicationEngine;
class QQmlComponent;
class QWindow;

namespace tarvexa {

class AppServices;
class AssetStore;
class AuthClient;
class BoardReadAhead;
class BackendClient;
class MainWindowHost;
class MessageCatalog;
class PendingAgentMessage;
class Router;
class SessionActivity;
class SessionState;
class SessionStore;
class ShellBridge;
class SyncProgressStore;
class ThemeStore;
class WindowSessionStorage;

// The composition root: builds every service and store once, hands them to the root view and
// tears them down in reverse order when the window closes.
class Application : public QObject
{
    Q_OBJECT
public:
    explicit Application(AppConfig config, QObject *parent = nullptr);
    ~Application() override;

    // Starts compiling the root view; the hidden window is made and "/" opened once it is
    // compiled. Returns false when the root view cannot be loaded at all.
    bool start();
    // Signs in with a password before the first page checks the session (the offline demo).
    void signInFirst(const QString &email, const QString &password);
    // Where tarvexa: links are opened.
    Router *router() const { return m_router.get(); }
    // The page to open first instead of the board (a link the program was started with).
    void setFirstRoute(const QString &route) { m_firstRoute = route; }

Q_SIGNALS:
    // The sign-in page started the local sandbox; the program should restart around it.
    void demoRequested(const tarvexa::AppConfig &config, const QString &email, const QString &password);

private:
    void wireServices();
    QCoro::Task<void> signInThenReadAhead(QString email, QString password);
    void startReadAhead();
    // The router's first route, once the window exists and the board's reads have left.
    void openRoot();
    // Makes the window once the root view is compiled.
    void buildRoot();

    AppConfig m_config;
    std::unique_ptr<MainWindowHost> m_host;
    std::unique_ptr<AssetStore> m_assets;
    std::unique_ptr<ShellBridge> m_shell;
    std::unique_ptr<SessionStore> m_sessionStore;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<BackendClient> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_tableNetwork;
    std::unique_ptr<Router> m_router;
    QString m_firstRoute;
    std::unique_ptr<WindowSessionStorage> m_sessionStorage;
    std::unique_ptr<SessionState> m_sessionState;
    std::unique_ptr<SyncProgressStore> m_sync;
    std::unique_ptr<SessionActivity> m_activity;
    std::unique_ptr<ThemeStore> m_theme;
    std::unique_ptr<MessageCatalog> m_catalog;
    std::unique_ptr<PendingAgentMessage> m_agentMessages;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQmlComponent *m_rootComponent = nullptr;
    QQmlComponent *m_firstPage = nullptr;
    std::unique_ptr<QWindow> m_root;
    BoardReadAhead *m_readAhead = nullptr;
    bool m_windowBuilt = false;
    // The longest wait for the board's reads before "/" opens has passed.
    bool m_holdOver = false;
    bool m_rootOpened = false;
    QString m_pendingEmail;
    QString m_pendingPassword;
};

} // namespace tarvexa
