/*
 * Speaks the Phoenix channel envelope over a WebSocket, as JSON arrays or objects depending on the
 * version string given at construction. Outgoing messages go through send, which join calls with a
 * fixed channel config. Incoming text is decoded by receive into m_frames, and the waits scan that
 * list from m_consumed onwards. Call open before sending; frames arrive while an event loop runs,
 * as it does inside the waits.
 */
#include "phoenix_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>

PhoenixPeer::PhoenixPeer(const QString &vsn, QObject *parent) : QObject(parent), m_vsn(vsn)
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PhoenixPeer::receive);
}

bool PhoenixPeer::open(const QUrl &url)
{
    QUrl withVersion(url);
    QUrlQuery query(withVersion);
    query.addQueryItem(QStringLiteral("vsn"), m_vsn);
    withVersion.setQuery(query);
    // The spy exists before open is called, so a quick connection cannot be missed.
    QSignalSpy connected(&m_socket, &QWebSocket::connected);
    m_socket.open(withVersion);
    return connected.wait(5000);
}

void PhoenixPeer::send(const QJsonValue &joinRef, const QString &ref, const QString &topic, const QString &event,
                       const QJsonObject &payload)
{
    QJsonDocument document;
    if (m_vsn == QStringLiteral("2.0.0")) {
        document.setArray(QJsonArray{joinRef, ref, topic, event, payload});
    } else {
        QJsonObject object{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
        // A null join ref leaves the key out here, while the array form keeps null in slot 0.
        if (!joinRef.isNull())
            object.insert("join_ref", joinRef);
        document.setObject(object);
    }
    m_socket.sendTextMessage(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

QString PhoenixPeer::join(const QString &topic, const QJsonArray &bindings, const QString &token)
{
    const QString ref = nextRef();
    QJsonObject config{{"broadcast", QJsonObject{{"ack", false}, {"self", false}}},
                       {"presence", QJsonObject{{"key", ""}, {"enabled", false}}},
                       {"postgres_changes", bindings},
                       {"private", false}};
    // The join's own ref doubles as its join_ref.
    send(ref, ref, topic, "phx_join", QJsonObject{{"config", config}, {"access_token", token}});
    return ref;
}

void PhoenixPeer::receive(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    PhoenixFrame frame;
    // The frame's shape decides, not m_vsn. Text that is not JSON is still recorded, with empty
    // fields.
    if (document.isArray()) {
        const QJsonArray array = document.array();
        frame.joinRef = array.at(0);
        frame.hasJoinRefKey = true;
        frame.ref = array.at(1);
        frame.topic = array.at(2).toString();
        frame.event = array.at(3).toString();
        frame.payload = array.at(4).toObject();
    } else {
        const QJsonObject object = document.object();
        frame.hasJoinRefKey = object.contains("join_ref");
        frame.joinRef = object.value("join_ref");
        frame.ref = object.value("ref");
        frame.topic = object.value("topic").toString();
        frame.event = object.value("event").toString();
        frame.payload = object.value("payload").toObject();
    }
    m_frames.append(frame);
}

PhoenixFrame PhoenixPeer::waitFor(const std::function<bool(const PhoenixFrame &)> &match, int timeoutMs)
{
    QSignalSpy arrivals(&m_socket, &QWebSocket::textMessageReceived);
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // A match also consumes the unmatched frames before it, so waits must follow arrival
        // order. A timeout leaves m_consumed where it was.
        for (qsizetype i = m_consumed; i < m_frames.size(); ++i) {
            if (match(m_frames.at(i))) {
                m_consumed = i + 1;
                return m_frames.at(i);
            }
        }
        // At least 1 ms is passed, since a negative wait would not time out.
        if (deadline.hasExpired() || !arrivals.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
            return {};
    }
}

PhoenixFrame PhoenixPeer::waitForReply(const QString &ref, int timeoutMs)
{
    return waitFor([&](const PhoenixFrame &frame) {
        return frame.event == QStringLiteral("phx_reply") && frame.ref == QJsonValue(ref);
    }, timeoutMs);
}
