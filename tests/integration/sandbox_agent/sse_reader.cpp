#include "sse_reader.h"

#include <QJsonDocument>
#include <QTest>

namespace tarvexa::testing {

bool SseReader::open(quint16 port, const QByteArray &pathAndQuery, const QByteArray &bearer)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &SseReader::read);
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(5000))
        return false;
    QByteArray request = "GET " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n";
    if (!bearer.isEmpty())
        request += "Authorization: Bearer " + bearer + "\r\n";
    m_socket.write(request + "\r\n");
    return true;
}

bool SseReader::waitForHeaders(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_headersDone; }, timeoutMs);
}

QByteArray SseReader::header(const QByteArray &name) const
{
    for (const auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

void SseReader::read()
{
    m_buffer += m_socket.readAll();
    if (!m_headersDone) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        m_status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        m_buffer.remove(0, end + 4);
        m_headersDone = true;
    }
    m_body += m_buffer;
    // Events end with a blank line; the server writes LF line ends.
    for (qsizetype end = m_buffer.indexOf("\n\n"); end >= 0; end = m_buffer.indexOf("\n\n")) {
        Event event{QByteArrayLiteral("message"), {}};
        QList<QByteArray> data;
        for (const QByteArray &line : m_buffer.left(end).split('\n')) {
            if (line.startsWith(':'))
                continue;
            if (line.startsWith("event:"))
                event.type = line.mid(6).trimmed();
            else if (line.startsWith("data:"))
                data.append(line.mid(line.startsWith("data: ") ? 6 : 5));
        }
        m_buffer.remove(0, end + 2);
        if (data.isEmpty())
            continue;
        event.data = data.join('\n');
        m_events.append(event);
    }
}

SseReader::Event SseReader::next(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return !m_events.isEmpty(); }, timeoutMs))
        return {};
    return m_events.takeFirst();
}

QJsonObject SseReader::answerTo(int id, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const Event event = next(int(qMax<qint64>(1, deadline.remainingTime())));
        const QJsonObject message = QJsonDocument::fromJson(event.data).object();
        if (event.type == "message" && message.value(QLatin1String("id")).toInt(-1) == id)
            return message;
    }
    return {};
}

} // namespace tarvexa::testing
