#include "core/shaped_socket.h"

namespace tarvexa::sandbox {

ShapedSocket::ShapedSocket(Latency latency, QObject *parent) : QTcpSocket(parent), m_latency(std::move(latency))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ShapedSocket::flushDue);
}

void ShapedSocket::beginAnswer()
{
    m_collecting = true;
    m_answer.clear();
}

QByteArray ShapedSocket::endAnswer()
{
    m_collecting = false;
    return std::exchange(m_answer, {});
}

void ShapedSocket::sendLater(const QByteArray &bytes, int extraDelayMs)
{
    enqueue(bytes, (m_latency ? m_latency() : 0) + extraDelayMs);
}

qint64 ShapedSocket::writeData(const char *data, qint64 size)
{
    if (m_collecting) {
        m_answer.append(data, size);
        return size;
    }
    const int latency = m_latency ? m_latency() : 0;
    // While anything is queued, even a write with zero latency must join the queue, or it would
    // overtake the waiting bytes.
    if (latency <= 0 && m_queue.isEmpty())
        return QTcpSocket::writeData(data, size);
    enqueue(QByteArray(data, size), latency);
    return size;
}

void ShapedSocket::enqueue(const QByteArray &bytes, int delayMs)
{
    // Bytes queued at 0 ms with a delay of 300 are due at 300; bytes queued at 100 ms with a delay
    // of 50 would be due at 150 and are moved back to 300.
    QDeadlineTimer due(qMax(0, delayMs), Qt::PreciseTimer);
    // A shorter delay (the latency was lowered) must not overtake what is already waiting.
    if (!m_queue.isEmpty() && due < m_queue.constLast().due)
        due = m_queue.constLast().due;
    m_queue.append({due, bytes});
    if (!m_timer.isActive())
        m_timer.start(int(qMax<qint64>(0, m_queue.constFirst().due.remainingTime())));
}

void ShapedSocket::flushDue()
{
    while (!m_queue.isEmpty() && m_queue.constFirst().due.hasExpired()) {
        const Pending next = m_queue.takeFirst();
        // Closing the device drops its write buffer; bytes still waiting then are lost, as on a
        // connection that went away.
        if (isOpen() && state() == QAbstractSocket::ConnectedState)
            QTcpSocket::writeData(next.bytes.constData(), next.bytes.size());
    }
    if (!m_queue.isEmpty()) {
        m_timer.start(int(qMax<qint64>(0, m_queue.constFirst().due.remainingTime())));
        return;
    }
    // The queue is empty here, so the disconnect that disconnectFromHost() put off can go ahead.
    if (m_disconnectWhenFlushed) {
        m_disconnectWhenFlushed = false;
        QTcpSocket::disconnectFromHost();
    }
}

void ShapedSocket::disconnectFromHost()
{
    // The bytes still waiting would be lost by a disconnect now.
    if (!m_queue.isEmpty()) {
        m_disconnectWhenFlushed = true;
        return;
    }
    QTcpSocket::disconnectFromHost();
}

ShapedTcpServer::ShapedTcpServer(ShapedSocket::Latency latency, QObject *parent)
    : QTcpServer(parent), m_latency(std::move(latency))
{
}

void ShapedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new ShapedSocket(m_latency, this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // An answer's last small segment would otherwise wait for the client's delayed ACK (40 ms).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    addPendingConnection(socket);
}

} // namespace tarvexa::sandbox
