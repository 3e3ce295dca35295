#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tarvexa::sandbox {

// A connection whose outgoing bytes can be held back, as over a slow network: every write waits
// the current latency, and an answer can be collected whole (to be changed) and sent later. The
// HTTP server and, after an upgrade, the WebSocket on it write through here, so answers and
// frames keep their order.
class ShapedSocket : public QTcpSocket
{
    Q_OBJECT
public:
    using Latency = std::function<int()>;

    explicit ShapedSocket(Latency latency, QObject *parent = nullptr);

    // Writes until endAnswer() are collected instead of sent.
    void beginAnswer();
    QByteArray endAnswer();
    // Sends `bytes` after the latency plus `extraDelayMs`, behind everything queued before.
    void sendLater(const QByteArray &bytes, int extraDelayMs);

    void disconnectFromHost() override;

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct Pending
    {
        QDeadlineTimer due;
        QByteArray bytes;
    };

    void enqueue(const QByteArray &bytes, int delayMs);
    void flushDue();

    Latency m_latency;
    QList<Pending> m_queue;
    QTimer m_timer;
    QByteArray m_answer;
    bool m_collecting = false;
    bool m_disconnectWhenFlushed = false;
};

// Accepts connections as ShapedSockets.
class ShapedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit ShapedTcpServer(ShapedSocket::Latency latency, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr handle) override;

private:
    ShapedSocket::Latency m_latency;
};

} // namespace tarvexa::sandbox
