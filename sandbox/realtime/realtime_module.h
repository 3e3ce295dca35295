#pragma once

#include "core/sandbox_context.h"

#include <QObject>
#include <QList>
#include <QPointer>

#include <memory>

class QHttpServerRequest;
class QHttpServerResponse;
class QWebSocket;

namespace tarvexa::sandbox {

class RealtimeConnection;

// Supabase Realtime at `/realtime/v1/websocket`: Phoenix channels that push the change feed's
// row changes to the sockets whose bindings and row rules allow them.
class RealtimeModule : public QObject, public SandboxModule
{
    Q_OBJECT
public:
    explicit RealtimeModule(SandboxContext &context, QObject *parent = nullptr);
    ~RealtimeModule() override;

    void install(QHttpServer &server) override;

    // Applies the `realtime_faults` switches that act at once (dropping the open sockets).
    void applyFaults();

    qsizetype connectionCount() const { return m_connections.size(); }

private:
    void accept(std::unique_ptr<QWebSocket> socket);
    // GET /__sandbox/realtime/channels[?user=<email>]: {"channels": [{"topic", "user", "token_expires_at"}]}.
    QHttpServerResponse channelList(const QHttpServerRequest &request) const;
    void publish(const QString &table, const QString &type, const QJsonObject &record, const QJsonObject &oldRecord);

    SandboxContext &m_context;
    QList<QPointer<RealtimeConnection>> m_connections;
};

} // namespace tarvexa::sandbox
