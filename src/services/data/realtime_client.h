#pragma once

#include "services/data/phoenix_frame.h"
#include "services/data/realtime_timing.h"

#include <QList>
#include <QObject>
#include <QAbstractSocket>
#include <QTimer>

class QWebSocket;

namespace tarvexa {
class SessionSource;
}

namespace tarvexa::data {

class RealtimeChannel;

// The realtime socket of the hosted project: Phoenix channels over one WebSocket. It opens
// the socket when the first channel subscribes, keeps it alive with heartbeats, reconnects
// with back-off and rejoins every channel, and hands each new session token to the server.
//
// Frames default to the 1.0.0 serializer: every server version speaks it, while 2.0.0 is
// only understood by recent ones; both are supported.
class RealtimeClient : public QObject
{
    Q_OBJECT
public:
    explicit RealtimeClient(SessionSource &session, RealtimeTiming timing = {},
                            PhoenixVersion version = PhoenixVersion::V1, QObject *parent = nullptr);
    ~RealtimeClient() override;

    // A new, unsubscribed channel; the client owns it until it is removed.
    RealtimeChannel *channel(const QString &name);
    QList<RealtimeChannel *> channels() const { return m_channels; }
    // Leaves and deletes; the socket closes with the last channel.
    void removeChannel(RealtimeChannel *channel);
    void removeAllChannels();

    bool isConnected() const;
    const RealtimeTiming &timing() const { return m_timing; }

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    friend class RealtimeChannel;

    SessionSource &session() { return m_session; }
    QString makeRef();
    bool push(const PhoenixMessage &message);
    void ensureConnected();
    void open();
    void onConnected();
    void onStateChanged(QAbstractSocket::SocketState state);
    void onText(const QString &text);
    void sendHeartbeat();
    void pushCurrentToken();
    QString currentToken() const;

    SessionSource &m_session;
    RealtimeTiming m_timing;
    PhoenixVersion m_version;
    QWebSocket *m_socket = nullptr;
    QList<RealtimeChannel *> m_channels;
    QTimer m_heartbeat;
    QTimer m_reconnect;
    quint64 m_ref = 0;
    QString m_pendingHeartbeat;
    int m_reconnectAttempt = 0;
    bool m_wanted = false;
    bool m_connected = false;
};

} // namespace tarvexa::data
