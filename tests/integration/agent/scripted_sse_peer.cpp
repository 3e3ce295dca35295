/*
 * A small HTTP server on the loopback interface that plays the remote end of an event stream for
 * tests. A GET opens the stream and its socket is kept; each other request is recorded as a post
 * and answered at once, and the events it causes go out over the kept stream. The public status,
 * opening and callback members are read as each request is handled, so a test can change them in
 * between.
 */
#include "scripted_sse_peer.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

ScriptedSsePeer::ScriptedSsePeer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide; baseUrl() and
    // port() report the one chosen.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString ScriptedSsePeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

quint16 ScriptedSsePeer::port() const
{
    return m_server->serverPort();
}

QByteArray ScriptedSsePeer::event(const QByteArray &type, const QByteArray &data)
{
    // The blank line ends the event. The data gets a single data field, so it must not contain
    // line breaks.
    return "event: " + type + "\ndata: " + data + "\n\n";
}

void ScriptedSsePeer::push(const QByteArray &bytes)
{
    // Bytes pushed before a stream was opened are dropped, not queued.
    if (m_stream && !bytes.isEmpty())
        m_stream->write(bytes);
}

void ScriptedSsePeer::onReadable(QTcpSocket *socket)
{
    // TCP may split a request anywhere, so the unfinished rest of earlier reads waits in a
    // property of the socket. The loop also handles several requests that arrive together.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype contentLength = 0;
        QByteArray authorization, userId, contentType;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Header names are case-insensitive, so they are compared in lower case.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                contentLength = value.toLongLong();
            else if (name == "authorization")
                authorization = value;
            else if (name == "x-user-id")
                userId = value;
            else if (name == "content-type")
                contentType = value;
        }
        // With headers ending at 100 and a body of 20 bytes, 124 bytes are needed. Until then
        // nothing is recorded, and the request is parsed again from its start at the next read.
        if (buffer.size() < headerEnd + 4 + contentLength)
            break;
        const QByteArray body = buffer.mid(headerEnd + 4, contentLength);
        buffer = buffer.mid(headerEnd + 4 + contentLength);

        if (requestLine.value(0) == "GET") {
            m_streamTarget = requestLine.value(1);
            m_streamAuthorization = authorization;
            if (streamStatus != 200) {
                socket->write("HTTP/1.1 " + QByteArray::number(streamStatus)
                              + " Refused\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                "Connection: close\r\n\r\n{}");
                socket->disconnectFromHost();
                return;
            }
            m_stream = socket;
            // No Content-Length is sent: the body lasts as long as the connection, which leaves
            // room for later push() calls.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                          "Connection: close\r\n\r\n");
            socket->write(streamOpening);
            continue;
        }
        const QJsonObject message = QJsonDocument::fromJson(body).object();
        // Recorded before the answer is written, so a client that has its answer finds the post in
        // the list. A body that is not a JSON object is recorded as an empty one.
        m_posts.append({requestLine.value(1), authorization, userId, contentType, message});
        const QByteArray reason = postStatus == 202 ? "Accepted" : "Refused";
        // The reason doubles as the body, so "Accepted" gives a length of 8.
        socket->write("HTTP/1.1 " + QByteArray::number(postStatus) + ' ' + reason
                      + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(reason.size())
                      + "\r\n\r\n" + reason);
        // The post is answered first, on its own socket; the events follow on the stream. A
        // refused post triggers none.
        if (onMessage && postStatus == 202)
            push(onMessage(message));
    }
    socket->setProperty("buffer", buffer);
}
