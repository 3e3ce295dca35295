#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A loopback MCP peer over HTTP and server-sent events whose every move the test scripts: what
// the stream says when it opens, the status of the GET and of each POST, and the events a POST
// pushes onto the stream. It stands in for the tool service only where the sandbox cannot
// misbehave on purpose (absolute and repeated endpoints, silence, stray ids, refused posts).
class ScriptedSsePeer : public QObject
{
    Q_OBJECT
public:
    struct Post
    {
        QByteArray target;
        QByteArray authorization;
        QByteArray userId;      // x-user-id
        QByteArray contentType;
        QJsonObject message;
    };

    explicit ScriptedSsePeer(QObject *parent = nullptr);

    QString baseUrl() const;
    quint16 port() const;

    // The GET's answer: its status and, for 200, the first bytes of the stream.
    int streamStatus = 200;
    QByteArray streamOpening;
    // The status every POST gets.
    int postStatus = 202;
    // Bytes pushed onto the stream for each posted message (none by default).
    std::function<QByteArray(const QJsonObject &message)> onMessage;

    void push(const QByteArray &bytes);
    const QList<Post> &posts() const { return m_posts; }
    QByteArray streamTarget() const { return m_streamTarget; }
    QByteArray streamAuthorization() const { return m_streamAuthorization; }

    // One "event: <type>" with its data line and the blank line.
    static QByteArray event(const QByteArray &type, const QByteArray &data);

private:
    void onReadable(QTcpSocket *socket);

    QTcpServer *m_server;
    QPointer<QTcpSocket> m_stream;
    QByteArray m_streamTarget;
    QByteArray m_streamAuthorization;
    QList<Post> m_posts;
};
