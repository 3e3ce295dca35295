#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace tarvexa::sandbox {

// One MCP event stream (HTTP with server-sent events): the open GET whose socket carries the
// session's "endpoint" event, every JSON-RPC answer as a "message" event and a keep-alive comment
// every 15 s. The session ends when the socket goes away; closed() tells its owner.
class McpSseSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKeepAliveMs = 15000;

    McpSseSession(const QString &id, const QString &userId, QTcpSocket *socket, QObject *parent = nullptr);
    ~McpSseSession() override;

    QString id() const { return m_id; }
    QString userId() const { return m_userId; }
    bool isOpen() const;

    void sendEvent(const QByteArray &event, const QByteArray &data);
    void sendMessage(const QJsonObject &message);

Q_SIGNALS:
    void closed();

private:
    void write(const QByteArray &bytes);
    void onSocketGone();

    QString m_id;
    QString m_userId;
    QPointer<QTcpSocket> m_socket;
    QTimer m_keepAlive;
    bool m_closed = false;
};

} // namespace tarvexa::sandbox
