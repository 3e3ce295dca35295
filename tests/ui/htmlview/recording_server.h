#pragma once

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback HTTP server that records the path of every request it gets. Images answer with
// a small PNG so pages lay out as they would with real remote images; everything else gets a
// short HTML page. Paths starting with /wide get a 1000 px wide image.
class RecordingServer : public QObject
{
public:
    RecordingServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
        m_png = png(40, 30);
        m_widePng = png(1000, 50);
    }

    bool isListening() const { return m_server.isListening(); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    const QStringList &paths() const { return m_paths; }
    bool saw(const QString &path) const { return m_paths.contains(path); }
    // Every recorded path that starts with prefix.
    QStringList pathsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &path : m_paths) {
            if (path.startsWith(prefix))
                found << path;
        }
        return found;
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        m_paths << QString::fromLatin1(words.value(1));
        m_pending.remove(socket);
        const bool image = words.value(1).endsWith(".png");
        const QByteArray body = !image ? QByteArrayLiteral("<p>served</p>")
                                : words.value(1).startsWith("/wide") ? m_widePng : m_png;
        const QByteArray type = image ? "image/png" : "text/html";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return data;
    }

    QTcpServer m_server;
    QByteArray m_png;
    QByteArray m_widePng;
    QStringList m_paths;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
