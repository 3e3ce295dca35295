/*
 * Frames events for a socket the session does not own and watches for the end of that socket.
 * Everything sent, the timer's ping included, goes through write(), which silently drops the bytes
 * once the stream is not open.
 */
#include "agent/mcp_sse_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace tarvexa::sandbox {

McpSseSession::McpSseSession(const QString &id, const QString &userId, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_id(id), m_userId(userId), m_socket(socket)
{
    // A socket may report both signals or be destroyed without the first; m_closed lets only the
    // first one through, so closed() is emitted once.
    connect(socket, &QTcpSocket::disconnected, this, &McpSseSession::onSocketGone);
    connect(socket, &QObject::destroyed, this, &McpSseSession::onSocketGone);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { write(QByteArrayLiteral(": ping\n\n")); });
    m_keepAlive.start(kKeepAliveMs);
}

McpSseSession::~McpSseSession()
{
    m_keepAlive.stop();
    // The server drops a session whose stream it no longer wants: end the answer too.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
}

bool McpSseSession::isOpen() const
{
    return !m_closed && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void McpSseSession::sendEvent(const QByteArray &event, const QByteArray &data)
{
    QByteArray bytes = "event: " + event + '\n';
    // A line break inside the data would end the field, so "a\nb" is sent as two "data: " lines.
    // The empty line added below ends the event.
    for (const QByteArray &line : data.split('\n'))
        bytes += "data: " + line + '\n';
    write(bytes + '\n');
}

void McpSseSession::sendMessage(const QJsonObject &message)
{
    sendEvent(QByteArrayLiteral("message"), QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void McpSseSession::write(const QByteArray &bytes)
{
    if (isOpen())
        m_socket->write(bytes);
}

void McpSseSession::onSocketGone()
{
    if (m_closed)
        return;
    m_closed = true;
    m_keepAlive.stop();
    Q_EMIT closed();
}

} // namespace tarvexa::sandbox
