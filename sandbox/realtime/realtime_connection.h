#pragma once

#include "realtime/phoenix_serializer.h"
#include "realtime/realtime_channel.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>

#include <memory>

class QWebSocket;

namespace tarvexa::sandbox {

struct SandboxContext;
struct TableInfo;

// One Realtime WebSocket: its Phoenix channels, their tokens and the change events they are
// owed.
class RealtimeConnection : public QObject
{
    Q_OBJECT
public:
    RealtimeConnection(std::unique_ptr<QWebSocket> socket, PhoenixSerializer::Version version,
                       const QString &apiKey, SandboxContext &context, QObject *parent = nullptr);
    ~RealtimeConnection() override;

    // Pushes a committed row change to every channel whose bindings and row rules allow it.
    void deliverChange(const TableInfo &table, const QString &type, const QJsonObject &record,
                       const QJsonObject &oldRecord, const QString &commitTimestamp);

    // Ends the socket at once, without a close handshake, as a crashed server would.
    void abort();

    // The joined channels, for the control endpoint: {"topic", "user", "token_expires_at"}.
    QJsonArray channelsJson() const;

Q_SIGNALS:
    void finished();

private:
    void receiveText(const QString &frame);
    void receiveBinary(const QByteArray &frame);
    void handle(const PhoenixMessage &message);
    void join(const PhoenixMessage &message);
    void leave(const PhoenixMessage &message);
    void refreshToken(const PhoenixMessage &message);
    void closeChannel(const QString &topic, const QString &systemError);
    void armExpiry(RealtimeChannel &channel, qint64 expiresAt);
    // The token clock moved: channels whose token is now past its end close at once, the
    // others wait for the new remaining time.
    void recheckExpiries();

    void reply(const PhoenixMessage &request, const QString &status, const QJsonObject &response);
    void push(const RealtimeChannel &channel, const QString &event, const QJsonObject &payload, int delayMs = 0);
    void send(const PhoenixMessage &message);

    void restartIdleTimer();

    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_idle;
    PhoenixSerializer m_serializer;
    QString m_socketToken;   // used by joins that bring no token; starts as the project key
    SandboxContext &m_context;
    QHash<QString, RealtimeChannel> m_channels;
};

} // namespace tarvexa::sandbox
