#pragma once

// Incremental server-sent-events parser, fed with the stream's bytes as they arrive.
//
//   SseParser parser;
//   for (const SseEvent &event : parser.feed(reply->readAll()))
//       handle(event.type, event.data);
//   parser.finish(); // at end of stream: a half-received event is dropped
//
// Follows the event-stream rules browsers use: CR, LF and CRLF line ends (a CR at the end of one
// read and an LF at the start of the next are one break), ":" comments, one optional space after
// the colon, multi-line data joined by LF, "message" as the default type, a leading BOM dropped.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tarvexa::agent {

struct SseEvent
{
    QString type;   // "message" when the event named none
    QString data;
    QString lastEventId;

    bool operator==(const SseEvent &) const = default;
};

class SseParser
{
public:
    // The events completed by these bytes, in order.
    QList<SseEvent> feed(const QByteArray &bytes);
    // The stream ended: whatever was not dispatched by a blank line is discarded.
    void finish();

    // The last valid `retry` field in milliseconds, if any.
    std::optional<qint64> retryMs() const { return m_retryMs; }
    QString lastEventId() const { return m_lastEventId; }

private:
    void processLine(const QByteArray &line, QList<SseEvent> &out);
    void dispatch(QList<SseEvent> &out);

    QByteArray m_pending;      // bytes of a line not yet ended
    bool m_skipLeadingLf = false; // the previous read ended with CR
    bool m_bomChecked = false;
    QString m_eventType;
    QString m_data;
    bool m_hasData = false;
    QString m_lastEventId;
    std::optional<qint64> m_retryMs;
};

} // namespace tarvexa::agent
