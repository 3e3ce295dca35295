#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <functional>

// One frame as the server sent it, with the envelope fields pulled out of either serializer.
struct PhoenixFrame
{
    QJsonValue joinRef;
    bool hasJoinRefKey = false;   // 1.0.0 objects: whether `join_ref` was present at all
    QJsonValue ref;
    QString topic;
    QString event;
    QJsonObject payload;
};

// A bare Realtime client over QWebSocket that speaks vsn 1.0.0 or 2.0.0 and records every
// frame it receives, so that tests can wait for one and check what came before it.
class PhoenixPeer : public QObject
{
    Q_OBJECT
public:
    explicit PhoenixPeer(const QString &vsn, QObject *parent = nullptr);

    bool open(const QUrl &url);
    void send(const QJsonValue &joinRef, const QString &ref, const QString &topic, const QString &event,
              const QJsonObject &payload);
    void sendRaw(const QString &text) { m_socket.sendTextMessage(text); }
    void sendBinary(const QByteArray &bytes) { m_socket.sendBinaryMessage(bytes); }

    // Joins with postgres_changes bindings and returns the join ref used.
    QString join(const QString &topic, const QJsonArray &bindings, const QString &token);

    // Waits until a frame not seen by an earlier wait matches; returns it (topic empty on timeout).
    PhoenixFrame waitFor(const std::function<bool(const PhoenixFrame &)> &match, int timeoutMs = 5000);
    PhoenixFrame waitForReply(const QString &ref, int timeoutMs = 5000);

    const QList<PhoenixFrame> &frames() const { return m_frames; }
    QWebSocket &socket() { return m_socket; }
    QString nextRef() { return QString::number(++m_ref); }

private:
    void receive(const QString &text);

    QString m_vsn;
    QWebSocket m_socket;
    QList<PhoenixFrame> m_frames;
    qsizetype m_consumed = 0;
    int m_ref = 0;
};
