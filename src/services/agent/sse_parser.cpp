/*
 * Cuts a byte stream into lines and builds events from their fields, however the reads are split.
 * feed() collects bytes up to a line end, processLine() adds one field to the event in progress,
 * and an empty line makes dispatch() append that event to the output. finish() drops the
 * unfinished event but keeps the last event id and the retry time.
 */
#include "services/agent/sse_parser.h"

namespace tarvexa::agent {

QList<SseEvent> SseParser::feed(const QByteArray &bytes)
{
    QList<SseEvent> out;
    qsizetype start = 0;
    // An empty read leaves the flag set, since the LF may still follow.
    if (m_skipLeadingLf && !bytes.isEmpty()) {
        m_skipLeadingLf = false;
        if (bytes.front() == '\n')
            start = 1;
    }
    qsizetype lineStart = start;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        m_pending.append(bytes.constData() + lineStart, i - lineStart);
        processLine(m_pending, out);
        m_pending.clear();
        if (c == '\r') {
            if (i + 1 < bytes.size()) {
                // Left in place, this LF would count as an empty line and dispatch the event too
                // early.
                if (bytes.at(i + 1) == '\n')
                    ++i;
            } else {
                // The LF of this CRLF may come with the next read.
                m_skipLeadingLf = true;
            }
        }
        lineStart = i + 1;
    }
    // Keeps the unfinished rest for the next read: after "data: a\nda", the "da" waits here.
    m_pending.append(bytes.constData() + lineStart, bytes.size() - lineStart);
    return out;
}

void SseParser::finish()
{
    m_pending.clear();
    m_skipLeadingLf = false;
    m_eventType.clear();
    m_data.clear();
    m_hasData = false;
}

void SseParser::processLine(const QByteArray &rawLine, QList<SseEvent> &out)
{
    QByteArray line = rawLine;
    if (!m_bomChecked) {
        m_bomChecked = true;
        // Tested on the first whole line, not the first read, so a mark split over two reads is
        // still found.
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
    }
    if (line.isEmpty()) {
        dispatch(out);
        return;
    }
    if (line.front() == ':')
        return;
    // A line without a colon is a field name with an empty value, so "data" alone adds an empty
    // data line.
    const qsizetype colon = line.indexOf(':');
    QByteArray field = colon < 0 ? line : line.left(colon);
    QByteArray value;
    if (colon >= 0) {
        value = line.mid(colon + 1);
        if (value.startsWith(' '))
            value.remove(0, 1);
    }
    if (field == "event") {
        m_eventType = QString::fromUtf8(value);
    } else if (field == "data") {
        m_data += QString::fromUtf8(value);
        // Each data line ends in LF and dispatch() cuts the last one: "a" and "b" become "a\nb".
        m_data += u'\n';
        m_hasData = true;
    } else if (field == "id") {
        if (!value.contains('\0'))
            m_lastEventId = QString::fromUtf8(value);
    } else if (field == "retry") {
        bool digitsOnly = !value.isEmpty();
        // toLongLong() would also accept a sign, as in "-5"; the digit check refuses that, and ok
        // catches numbers too large.
        for (const char c : std::as_const(value))
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        bool ok = false;
        const qint64 ms = value.toLongLong(&ok);
        if (digitsOnly && ok)
            m_retryMs = ms;
    }
}

void SseParser::dispatch(QList<SseEvent> &out)
{
    // Without a data line nothing is sent and the type is forgotten, but an id from the same block
    // stays for later events.
    if (!m_hasData || m_data.isEmpty()) {
        m_eventType.clear();
        m_data.clear();
        m_hasData = false;
        return;
    }
    if (m_data.endsWith(u'\n'))
        m_data.chop(1);
    out.append({m_eventType.isEmpty() ? QStringLiteral("message") : m_eventType, m_data, m_lastEventId});
    m_eventType.clear();
    m_data.clear();
    m_hasData = false;
}

} // namespace tarvexa::agent
