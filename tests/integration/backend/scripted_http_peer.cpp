/*
 * Turns a TCP server on the loopback address into a scripted HTTP peer. Each accepted socket feeds
 * onReadable(), which collects bytes until a whole request is there, records it, and then sends
 * the response set by answer() or aborts the connection. Script and record are shared by all
 * connections, so a changed script applies from the next complete request on.
 */
#include "scripted_http_peer.h"

#include <QTcpServer>
#include <QTcpSocket>

QByteArray ScriptedHttpPeer::Received::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ScriptedHttpPeer::ScriptedHttpPeer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; baseUrl() reads it back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString ScriptedHttpPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void ScriptedHttpPeer::answer(int status, QByteArray body, QByteArray contentType, QByteArray extraHeaders)
{
    m_extraHeaders = std::move(extraHeaders);
    m_status = status;
    m_body = std::move(body);
    m_contentType = std::move(contentType);
    m_drop = false;
}

void ScriptedHttpPeer::onReadable(QTcpSocket *socket)
{
    // A request may arrive in pieces, so its bytes are kept on the socket between calls.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Received request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // With headers ending at 100 and a body of 20 bytes, 124 bytes are needed: 4 belong to the
    // blank line.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    socket->setProperty("buffer", buffer.mid(headerEnd + 4 + contentLength));
    // Recorded before the drop, so a test can still see a request that got no answer.
    m_received.append(request);

    if (m_drop) {
        socket->abort();
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + " Scripted\r\n";
    response += "Content-Type: " + m_contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    // Inserted as it stands, so each extra header line must bring its own line ending.
    response += m_extraHeaders;
    response += "Connection: close\r\n\r\n";
    socket->write(response);
    socket->write(m_body);
    // Pending bytes are still written before the socket closes.
    socket->disconnectFromHost();
}
