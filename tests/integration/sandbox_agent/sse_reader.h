#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace tarvexa::testing {

// A raw HTTP/1.1 GET over a plain socket that reads the answer as server-sent events, so that
// the tests see the stream's bytes as the server wrote them (no client library in between).
class SseReader : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        QByteArray type;
        QByteArray data;
    };

    bool open(quint16 port, const QByteArray &pathAndQuery, const QByteArray &bearer);
    void close() { m_socket.abort(); }

    // Waits until the status line and headers have arrived.
    bool waitForHeaders(int timeoutMs = 5000);
    int status() const { return m_status; }
    QByteArray header(const QByteArray &name) const;
    QByteArray body() const { return m_body; }

    // Waits for the next event not taken yet; nullopt-like empty type on timeout.
    Event next(int timeoutMs = 5000);
    // The next "message" event whose JSON has this id.
    QJsonObject answerTo(int id, int timeoutMs = 5000);
    bool hasPending() const { return !m_events.isEmpty(); }

private:
    void read();

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_body;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_status = 0;
    bool m_headersDone = false;
    QList<Event> m_events;
};

} // namespace tarvexa::testing
