#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP/1.1 peer that answers every request with one scripted response and records
// what it received. It stands in for the backend only where the sandbox cannot misbehave on
// purpose (broken JSON, garbage, huge bodies, dropped connections) and where the exact bytes on
// the wire are the thing under test.
class ScriptedHttpPeer : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    explicit ScriptedHttpPeer(QObject *parent = nullptr);

    QString baseUrl() const;
    // The next answers: status line, extra headers and body; or a dropped connection.
    void answer(int status, QByteArray body, QByteArray contentType = "application/json",
                QByteArray extraHeaders = {});
    void dropConnections() { m_drop = true; }

    const QList<Received> &received() const { return m_received; }

private:
    void onReadable(QTcpSocket *socket);

    QTcpServer *m_server;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType;
    QByteArray m_extraHeaders;
    bool m_drop = false;
    QList<Received> m_received;
};
