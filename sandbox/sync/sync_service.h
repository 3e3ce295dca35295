#pragma once

#include "core/sandbox_context.h"

#include <QHash>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QHttpServerRequest;
class QWebSocket;

namespace tarvexa::sandbox {

class WebSocketRoutes;

// The backend's mail-sync progress: the per-user WebSocket at /ws/sync/{email}?token=…, which
// sends progress messages and keep-alive pings, and GET /sync/progress for clients that poll.
// Tests drive it through POST /__sandbox/sync and read what clients did with
// GET /__sandbox/activity.
class SyncService : public QObject, public SandboxModule
{
    Q_OBJECT
public:
    SyncService(SandboxContext &context, WebSocketRoutes &sockets, QObject *parent = nullptr);
    ~SyncService() override;

    void install(QHttpServer &server) override;

    // Sends a progress message to the user's open sockets and makes /sync/progress answer it
    // until a message with stage "complete" ends the sync.
    void publish(const QString &email, const QJsonObject &progress);

private:
    struct UserSync
    {
        QList<QPointer<QWebSocket>> sockets;
        QJsonObject pollProgress;   // what /sync/progress answers while "syncing"
        bool refuse = false;        // close new sockets right after the handshake
        int pongs = 0;
        int connectionsAccepted = 0;
        int upgradeRequests = 0;
    };

    static QString emailOf(const QUrl &url);
    // A valid token for the path's address, and the address not refused by a test.
    bool admits(const QUrl &url) const;
    void accept(std::unique_ptr<QWebSocket> socket);
    QHttpServerResponse control(const QHttpServerRequest &request);
    QHttpServerResponse activity(const QHttpServerRequest &request);
    void pingAll();

    SandboxContext &m_context;
    QHash<QString, UserSync> m_users;   // by e-mail
    QTimer m_ping;
};

} // namespace tarvexa::sandbox
