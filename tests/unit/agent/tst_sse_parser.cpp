/*
 * Feeds byte streams to SseParser and compares the events it returns, written as one line of text
 * by render(). The central check is that the result does not depend on how the bytes are split
 * between reads: events() sends each sample whole, cut in two at each inner position, and byte by
 * byte. The parser keeps unfinished input between feed() calls, and finish() drops it when a
 * stream ends. The remaining tests cover a CRLF split across reads, the retry and id fields, and
 * reuse after finish().
 */
#include "services/agent/sse_parser.h"

#include <QTest>

using tarvexa::agent::SseEvent;
using tarvexa::agent::SseParser;

namespace {

// Events written as "type=data" joined by " | " (a data line break shows as "\n").
QString render(const QList<SseEvent> &events)
{
    QStringList out;
    for (const SseEvent &event : events)
        out.append(event.type + u'=' + event.data);
    return out.join(QStringLiteral(" | "));
}

// The cuts are byte offsets into the stream in rising order, each the start of the next piece. For
// a 10-byte stream and cuts {3, 7} the pieces are bytes 0-2, 3-6 and 7-9; without cuts the whole
// stream goes in one call.
QList<SseEvent> feedInPieces(const QByteArray &stream, const QList<qsizetype> &cuts)
{
    SseParser parser;
    QList<SseEvent> events;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        events += parser.feed(stream.mid(from, cut - from));
        from = cut;
    }
    // The rest after the last cut. Events are collected from feed() alone, so one that is still
    // incomplete here does not show up in the result.
    events += parser.feed(stream.mid(from));
    parser.finish();
    return events;
}

} // namespace

class TestSseParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void events_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lf") << QByteArray("event: endpoint\ndata: /mcp/m?s=1\n\n") << "endpoint=/mcp/m?s=1";
        QTest::newRow("crlf") << QByteArray("event: endpoint\r\ndata: /a\r\n\r\ndata: {}\r\n\r\n")
                              << "endpoint=/a | message={}";
        // Two CRs in a row are a line end and then a blank line, which closes the event.
        QTest::newRow("lone cr") << QByteArray("event: x\rdata: 1\r\rdata: 2\r\r") << "x=1 | message=2";
        // Each event closes with a different pair of line ends, CRLF+LF, CR+CR and LF+CRLF, so the
        // kinds may be mixed within one stream.
        QTest::newRow("mixed ends") << QByteArray("data: a\r\n\ndata: b\r\rdata: c\n\r\n") << "message=a | message=b | message=c";
        // Lines starting with a colon give no event and no data, even between a data line and the
        // blank line that closes its event.
        QTest::newRow("comments") << QByteArray(": ping - 2025-01-01\n\n:\ndata: x\n: inside\n\n") << "message=x";
        // Data lines are joined by a line break, and an empty one counts too: "a", "b" and "" give
        // "a\nb\n".
        QTest::newRow("multi-line data") << QByteArray("data: a\ndata: b\ndata:\n\n") << "message=a\nb\n";
        // Just one space after the colon is removed, so " two" keeps its second space.
        QTest::newRow("one space taken") << QByteArray("data:  two\ndata:none\n\n") << "message= two\nnone";
        QTest::newRow("field without colon") << QByteArray("data\n\n") << "message=";
        // The blank line also clears the type when there was no data; otherwise the next event
        // would be "endpoint=y".
        QTest::newRow("no data no event") << QByteArray("event: endpoint\n\ndata: y\n\n") << "message=y";
        QTest::newRow("type resets") << QByteArray("event: e\ndata: 1\n\ndata: 2\n\n") << "e=1 | message=2";
        QTest::newRow("unknown field") << QByteArray("foo: bar\ndata: z\n\n") << "message=z";
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF" "data: after bom\n\n") << "message=after bom";
        QTest::newRow("utf-8") << QByteArray("data: Hälsning ✓\n\n") << QStringLiteral("message=Hälsning ✓");
        // Only a blank line completes an event, so the half one at the end is not delivered.
        QTest::newRow("truncated") << QByteArray("data: done\n\nevent: message\ndata: half") << "message=done";
        QTest::newRow("truncated after line") << QByteArray("data: done\n\ndata: half\n") << "message=done";
    }

    // Every way of cutting the stream in two, and byte by byte, gives the same events.
    void events()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, expected);
        QCOMPARE(render(feedInPieces(stream, {})), expected);
        // Cuts run from 1 to size - 1, so both pieces hold at least one byte. They also fall
        // inside a CRLF, the byte order mark and multi-byte UTF-8 characters, which must not be
        // decoded or judged before they are complete.
        for (qsizetype cut = 1; cut < stream.size(); ++cut)
            QVERIFY2(render(feedInPieces(stream, {cut})) == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < stream.size(); ++i)
            everyByte.append(i);
        QCOMPARE(render(feedInPieces(stream, everyByte)), expected);
    }

    void crAtEndOfReadThenLf()
    {
        SseParser parser;
        // The CR ends the data line, but no blank line has come yet, so there is no event.
        QCOMPARE(render(parser.feed("data: a\r")), QString());
        // The LF completes the CRLF; the next CR LF pair is the blank line.
        QCOMPARE(render(parser.feed("\n\r")), QStringLiteral("message=a"));
        // The leading LF belongs to the CR that ended the previous read. The event was already
        // delivered at that CR, without waiting to see whether an LF would follow.
        QCOMPARE(render(parser.feed("\ndata: b\n\n")), QStringLiteral("message=b"));
    }

    void retryAndId_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qint64>("retry"); // -1: none
        QTest::addColumn<QString>("lastId");
        QTest::newRow("valid") << QByteArray("retry: 3000\nid: 7\ndata: x\n\n") << qint64(3000) << "7";
        QTest::newRow("not digits") << QByteArray("retry: 3s\ndata: x\n\n") << qint64(-1) << "";
        // The value must consist of digits only, so the minus sign makes it invalid. The row also
        // shows that retry needs no data line.
        QTest::newRow("negative") << QByteArray("retry: -5\n\n") << qint64(-1) << "";
        // An invalid value leaves the earlier one in place: 10, then "x" ignored, then 20.
        QTest::newRow("later valid wins") << QByteArray("retry: 10\nretry: x\nretry: 20\n\n") << qint64(20) << "";
        // The NUL is added as a char because a QByteArray made from a string literal stops at the
        // first NUL. The id containing it is ignored, and "1" from the previous block stays.
        QTest::newRow("id with nul ignored") << (QByteArray("id: 1\n\nid: a") + '\0' + QByteArray("b\n\n")) << qint64(-1) << "1";
    }

    void retryAndId()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qint64, retry);
        QFETCH(QString, lastId);
        SseParser parser;
        parser.feed(stream);
        QCOMPARE(parser.retryMs().value_or(-1), retry);
        QCOMPARE(parser.lastEventId(), lastId);
    }

    // After the stream ended mid-event, a new stream starts clean.
    void finishDropsHalfEvent()
    {
        SseParser parser;
        QVERIFY(parser.feed("event: endpoint\ndata: /half").isEmpty());
        // Without this call the pending type and the half line would still be held when the next
        // stream's first bytes arrive.
        parser.finish();
        QCOMPARE(render(parser.feed("data: next\n\n")), QStringLiteral("message=next"));
    }
};

QTEST_GUILESS_MAIN(TestSseParser)
#include "tst_sse_parser.moc"
