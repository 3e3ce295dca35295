/*
 * Tests how a JSON body of message rows becomes one page of a column. processColumn does the whole
 * job: it parses the rows, filters drafts, keeps one message per thread, sorts, and cuts out a
 * page. The steps onePerThread, dropRepeatedMessages and pageWindow are also tested on their own,
 * where a failure is easier to place. The last test holds the streaming row reader to the records
 * that Email::fromJson makes from the same bytes, so a change to one reader has to be matched in
 * the other.
 */
#include "services/data/column_page.h"
#include "services/data/conversation_dedup.h"
#include "services/data/data_error.h"
#include "services/data/email.h"
#include "services/data/email_fields.h"
#include "services/data/email_row_reader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tarvexa::data;

namespace {

// Rows written compactly as "id:thread:internal_date:board_position:flags", flags holding
// "d" for a draft; an empty internal date or position is left out of the row.
QJsonArray rowsFrom(const QString &spec)
{
    QJsonArray rows;
    // Skipping empty parts makes an empty spec give no rows instead of one row without an id.
    for (const QString &item : spec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(u':');
        // value() returns an empty string past the end, so trailing fields can be left off. An
        // empty thread becomes JSON null: "x::50:5:" is id x, no thread, date 50, position 5, not
        // a draft.
        QJsonObject row{{"id", f.value(0)}, {"thread_id", f.value(1).isEmpty() ? QJsonValue() : f.value(1)}};
        if (!f.value(2).isEmpty())
            row.insert("internal_date", f.value(2).toLongLong());
        if (!f.value(3).isEmpty())
            row.insert("board_position", f.value(3).toLongLong());
        row.insert("is_draft", f.value(4).contains(u'd'));
        rows.append(row);
    }
    return rows;
}

// Goes through Email::fromJson so that the time is derived from the row by the same rule
// messageTimeRule checks.
QList<Email> emailsFrom(const QString &spec)
{
    QList<Email> out;
    for (const QJsonValue &row : rowsFrom(spec))
        out.append(Email::fromJson(row.toObject()));
    return out;
}

// One joined string lets a single comparison check both which messages are left and their order.
QString idsOf(const QList<Email> &emails)
{
    QStringList ids;
    for (const Email &e : emails)
        ids.append(e.id);
    return ids.join(u',');
}

} // namespace

class TestColumnPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls the _data slot first and then runs its partner once for each row, so the column
    // names and types in the two must agree.
    void messageTimeRule_data();
    void messageTimeRule();
    void onePerThreadKeeps_data();
    void onePerThreadKeeps();
    void providerDedup_data();
    void providerDedup();
    void window_data();
    void window();
    void shaping_data();
    void shaping();
    void malformedBody_data();
    void malformedBody();
    void streamedRowsEqualDocumentRows_data();
    void streamedRowsEqualDocumentRows();
};

// The time is in milliseconds since the epoch. A usable internal_date wins, as a number or as
// numeric text; otherwise the date text is parsed as ISO or RFC 2822, and if that fails too the
// time is 0.
void TestColumnPage::messageTimeRule_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<qint64>("expected");

    // The date rows spell the same instant in different ways, so they share this value: 11:00 at
    // +01:00 is 10:00 UTC.
    const qint64 iso = QDateTime::fromString("2024-03-01T10:00:00Z", Qt::ISODate).toMSecsSinceEpoch();
    QTest::newRow("number") << QJsonObject{{"internal_date", qint64(1700000000123)}} << qint64(1700000000123);
    QTest::newRow("numeric text") << QJsonObject{{"internal_date", "1700000000123"}} << qint64(1700000000123);
    // 5 ms after the epoch is an unlikely time but a valid number, so it must not be passed over
    // for the date.
    QTest::newRow("internal date wins over date")
        << QJsonObject{{"internal_date", 5}, {"date", "2024-03-01T10:00:00Z"}} << qint64(5);
    QTest::newRow("iso date") << QJsonObject{{"date", "2024-03-01T10:00:00Z"}} << iso;
    QTest::newRow("iso date with offset")
        << QJsonObject{{"date", "2024-03-01T11:00:00+01:00"}} << iso;
    QTest::newRow("rfc 2822 date")
        << QJsonObject{{"date", "Fri, 01 Mar 2024 10:00:00 +0000"}} << iso;
    QTest::newRow("garbage internal date falls back to date")
        << QJsonObject{{"internal_date", "soon"}, {"date", "2024-03-01T10:00:00Z"}} << iso;
    QTest::newRow("null internal date falls back to date")
        << QJsonObject{{"internal_date", QJsonValue()}, {"date", "2024-03-01T10:00:00Z"}} << iso;
    QTest::newRow("garbage date") << QJsonObject{{"date", "yesterday"}} << qint64(0);
    QTest::newRow("neither") << QJsonObject{} << qint64(0);
}

void TestColumnPage::messageTimeRule()
{
    QFETCH(QJsonObject, row);
    QFETCH(qint64, expected);
    QCOMPARE(Email::fromJson(row).time, expected);
}

void TestColumnPage::onePerThreadKeeps_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("latestWins");
    QTest::addColumn<QString>("expected");

    QTest::newRow("latest of three") << "a:t:100,b:t:300,c:t:200" << true << "b";
    QTest::newRow("earliest of three") << "a:t:300,b:t:100,c:t:200" << false << "b";
    // On a tie the message seen first stays, whichever way latestWins points, so a later one must
    // be strictly better to replace it.
    QTest::newRow("equal times keep first, latest") << "a:t:100,b:t:100" << true << "a";
    QTest::newRow("equal times keep first, earliest") << "a:t:100,b:t:100" << false << "a";
    // Rows without a thread are grouped by their own id, so the two rows named a collapse into one
    // and b stays separate. The expected ids cannot tell which of the two was kept.
    QTest::newRow("no thread groups by id") << "a::100,b::50,a::200" << true << "a,b";
    // A group keeps the place of its first member even when another member wins: t2 is seen first
    // with a, c at time 9 replaces a, and c still comes before b.
    QTest::newRow("first-seen group order, latest") << "a:t2:1,b:t1:5,c:t2:9" << true << "c,b";
    QTest::newRow("first-seen group order, earliest") << "a:t2:1,b:t1:5,c:t2:9" << false << "a,b";
    QTest::newRow("missing time counts as 0") << "a:t:,b:t:7" << true << "b";
    QTest::newRow("empty") << "" << true << "";
}

void TestColumnPage::onePerThreadKeeps()
{
    QFETCH(QString, rows);
    QFETCH(bool, latestWins);
    QFETCH(QString, expected);
    QCOMPARE(idsOf(onePerThread(emailsFrom(rows), latestWins)), expected);
}

// Only a confirmed provider id identifies a message. Empty ids and ids starting with "pending-"
// may repeat without meaning the same message, so those rows are all kept.
void TestColumnPage::providerDedup_data()
{
    QTest::addColumn<QStringList>("providerIds");
    QTest::addColumn<QString>("expected");

    // A pending id and the confirmed id it resembles count as different: "pending-abc" is not
    // matched with "abc".
    QTest::newRow("pending and confirmed both kept") << QStringList{"pending-abc", "abc"} << "0,1";
    QTest::newRow("same confirmed id once") << QStringList{"m1", "m1"} << "0";
    QTest::newRow("same pending id kept twice") << QStringList{"pending-x", "pending-x"} << "0,1";
    QTest::newRow("empty ids kept") << QStringList{"", ""} << "0,1";
    QTest::newRow("first of repeats survives") << QStringList{"m1", "m2", "m1", "m2"} << "0,1";
}

void TestColumnPage::providerDedup()
{
    QFETCH(QStringList, providerIds);
    QFETCH(QString, expected);
    QList<Email> emails;
    // The id is the index in the list, so the expected text names the positions that survive.
    for (qsizetype i = 0; i < providerIds.size(); ++i)
        emails.append(Email::fromJson({{"id", QString::number(i)}, {"provider_message_id", providerIds[i]}}));
    QCOMPARE(idsOf(dropRepeatedMessages(emails)), expected);
}

// Ordered columns load 100 rows first and then pages of 50; chronological and sent columns use
// pages of 20 throughout.
void TestColumnPage::window_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("hasMore");

    QTest::newRow("ordered first page") << 230 << 0 << "initial" << 0 << 100 << true;
    QTest::newRow("ordered page 1") << 230 << 1 << "ordered" << 100 << 50 << true;
    // Offsets allow for the larger first page: page 2 starts at 100 + 1 * 50 = 150.
    QTest::newRow("ordered page 2") << 230 << 2 << "ordered" << 150 << 50 << true;
    // 200 + 50 reaches past 230 rows, so nothing follows. The size stays 50 although only 30 rows
    // are left.
    QTest::newRow("ordered page 3 is the last") << 230 << 3 << "ordered" << 200 << 50 << false;
    // A page that ends exactly at the last row has nothing after it: 0 + 100 is not less than 100.
    QTest::newRow("ordered exactly one full page") << 100 << 0 << "initial" << 0 << 100 << false;
    // Without initialLoad even page 0 has the ordinary size of 50.
    QTest::newRow("ordered page 0 not initial") << 230 << 0 << "ordered" << 0 << 50 << true;
    QTest::newRow("chronological page 0") << 45 << 0 << "chronological" << 0 << 20 << true;
    QTest::newRow("chronological page 2") << 45 << 2 << "chronological" << 40 << 20 << false;
    // 20 + 20 reaches row 40 exactly, so there is no more; the next row, with 41, has one message
    // left over.
    QTest::newRow("sent page 1") << 40 << 1 << "sent" << 20 << 20 << false;
    QTest::newRow("sent page 1 of 41") << 41 << 1 << "sent" << 20 << 20 << true;
    // Size -1 means no limit, and the page number is ignored: page 3 still starts at 0.
    QTest::newRow("load all") << 10000 << 3 << "all" << 0 << -1 << false;
    QTest::newRow("load limit") << 60 << 0 << "limit50" << 0 << 50 << true;
    QTest::newRow("load limit above count") << 30 << 0 << "limit50" << 0 << 50 << false;
    QTest::newRow("empty column") << 0 << 0 << "initial" << 0 << 100 << false;
}

void TestColumnPage::window()
{
    QFETCH(int, rowCount);
    QFETCH(int, page);
    QFETCH(QString, kind);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(bool, hasMore);

    ColumnOptions options;
    // The kind "ordered" matches none of these, which leaves the default options.
    options.initialLoad = kind == u"initial";
    options.chronological = kind == u"chronological";
    options.isSentBoard = kind == u"sent";
    options.loadAll = kind == u"all";
    if (kind == u"limit50")
        options.loadLimit = 50;
    const PageWindow w = pageWindow(rowCount, page, options);
    QCOMPARE(w.offset, offset);
    QCOMPARE(w.size, size);
    QCOMPARE(w.hasMore, hasMore);
}

// Every row asks for page 0 and has far fewer messages than a page holds, so hasMore is false
// throughout; these rows are about filtering, grouping and order.
void TestColumnPage::shaping_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("hasMore");

    // a thread of three in an ordered column shows its earliest message, by position
    const QString thread = "m2:t:200:20:,m1:t:100:30:,m3:t:300:10:,x::50:5:";
    // m1 has the earliest time of the thread, 100, and is placed by its own position, 30, not by
    // the thread's lowest. That puts it after x at 5.
    QTest::newRow("ordered shows earliest of thread") << thread << "initial" << 0 << "x,m1" << false;
    // The newest, m3 at 300, stands for the thread and comes before x at 50.
    QTest::newRow("chronological shows latest of thread") << thread << "chronological" << 0 << "m3,x" << false;
    QTest::newRow("drafts dropped in ordinary column")
        << "a::1:1:,d::2:2:d,b::3:3:" << "initial" << 0 << "a,b" << false;
    // Sorted newest first, by times 3, 2 and 1. Ordinary messages are not filtered out here; the
    // column only stops dropping drafts.
    QTest::newRow("drafts kept in drafts column")
        << "a::1:1:,d::2:2:d,b::3:3:" << "drafts" << 0 << "b,d,a" << false;
    // b has no position and counts as 0, which is before a at 5.
    QTest::newRow("missing position sorts as 0") << "a::1:5:,b::1::" << "initial" << 0 << "b,a" << false;
    QTest::newRow("missing internal date sorts last when newest first")
        << "a:::1:,b::9:2:" << "chronological" << 0 << "b,a" << false;
    // Needs a stable sort, or messages with equal positions could change places between loads.
    QTest::newRow("equal positions keep arrival order") << "a::1:0:,b::2:0:,c::3:0:" << "initial" << 0
                                                        << "a,b,c" << false;
    // s2 at 300 replaces s1 in thread t, and s3 at 200 follows although it is a draft.
    QTest::newRow("sent keeps drafts and newest of thread, newest first")
        << "s1:t:100:0:,s2:t:300:0:,s3::200:0:d" << "sent" << 0 << "s2,s3" << false;
}

void TestColumnPage::shaping()
{
    QFETCH(QString, rows);
    QFETCH(QString, kind);
    QFETCH(int, page);
    QFETCH(QString, expected);
    QFETCH(bool, hasMore);

    ColumnOptions options;
    options.initialLoad = kind == u"initial";
    // The drafts kind sets two flags: this one gives the order, and isDraftsBoard keeps the
    // drafts.
    options.chronological = kind == u"chronological" || kind == u"drafts";
    options.isDraftsBoard = kind == u"drafts";
    options.isSentBoard = kind == u"sent";
    // Serialised to bytes so that processColumn does its own parsing, as it would with a response
    // body.
    const QByteArray body = QJsonDocument(rowsFrom(rows)).toJson(QJsonDocument::Compact);
    const ColumnPage result = processColumn(body, page, options);
    QCOMPARE(idsOf(result.emails), expected);
    QCOMPARE(result.hasMore, hasMore);
}

void TestColumnPage::malformedBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("truncated") << QByteArray(R"([{"id":"a","thread_id":)");
    // Valid JSON, but the top level has to be an array.
    QTest::newRow("object instead of rows") << QByteArray(R"({"id":"a"})");
    // One bad row rejects the whole body, even after a good one, so no partial column is shown.
    QTest::newRow("row that is a number") << QByteArray(R"([{"id":"a"},7])");
    QTest::newRow("not json") << QByteArray("<html>Bad gateway</html>");
    // What a reader that stops at the first complete value would let through.
    QTest::newRow("text after the rows") << QByteArray(R"([{"id":"a"}] [{"id":"b"}])");
    // The explicit size keeps the bytes after the NUL; without it QByteArray would stop there and
    // hold a valid array. The 16 bytes are 12 of rows, the NUL, the two brackets and the literal's
    // own terminator.
    QTest::newRow("NUL inside") << QByteArray("[{\"id\":\"a\"}]\0[]", 16);
    // The byte 0xff cannot occur in UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"id\":\"a\xff\"}]");
    QTest::newRow("empty") << QByteArray();
}

void TestColumnPage::malformedBody()
{
    QFETCH(QByteArray, body);
    try {
        processColumn(body, 0, ColumnOptions{});
        QFAIL("a malformed body was accepted");
    } catch (const DataError &error) {
        // Each kind of damage gives the same code, so callers need to handle only one case.
        QCOMPARE(error.code(), QString::fromLatin1(DataError::kInvalidResponseCode));
        QVERIFY(!error.message().isEmpty());
    }
}

// No expected values are listed, because whatever Email::fromJson makes of a row is the
// expectation. A row must be one valid JSON object without surrounding whitespace, since its bytes
// are compared with the reported span.
void TestColumnPage::streamedRowsEqualDocumentRows_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("as the service sends it") << QByteArray(R"({"id":"e1","thread_id":"t1","subject":"Renewal","snippet":"Hi","from_email":"a@x.test","from_name":"A","to_emails":["me@x.test"],"cc_emails":[],"bcc_emails":[],"date":"2026-12-11T08:52:55.051Z","internal_date":1796979175051,"labels":["INBOX"],"is_read_server":true,"is_read_internal":false,"is_draft":false,"in_reply_to":null,"has_attachments":true,"attachment_count":1,"attachments":[{"filename":"terms.pdf","size":1200,"parts":[1,{"x":null}]}],"board_id":"b1","board_position":1000,"send_status":null})");
    QTest::newRow("escapes and other scripts") << QByteArray(R"({"id":"e\"2\\","subject":"Caf\u00e9 \ud83d\ude00 ✓","snippet":"line\nbreak\ttab","from_name":"Zoë"})");
    QTest::newRow("numbers and flags sent as text") << QByteArray(R"({"id":7,"internal_date":"1796979175051","board_position":"12.7","attachment_count":"x","is_draft":"true","is_sent":"yes","is_inbox":1})");
    QTest::newRow("odd values in lists") << QByteArray(R"({"id":"e3","to_emails":["a",1,null,true,{"k":"v"},[2]],"cc_emails":"one@x.test","bcc_emails":{"k":"v"},"labels":null})");
    QTest::newRow("containers where a value belongs") << QByteArray(R"({"id":["x"],"subject":{"s":"t"},"is_read_server":[true],"internal_date":{},"attachments":{"a":1}})");
    QTest::newRow("no internal date: the date header counts") << QByteArray(R"({"id":"e4","date":"Thu, 10 Dec 2026 09:00:00 +0000","internal_date":null})");
    // The nested id must not replace the row's own e5, so skipping an unknown column means
    // skipping everything inside it.
    QTest::newRow("columns a record does not name") << QByteArray(R"({"id":"e5","permission":"write","extra":{"deep":[1,{"id":"not the row's"}]},"note":null})");
    // The second labels list has to replace the first, giving B and C, not add to it.
    QTest::newRow("a column sent twice: the last counts") << QByteArray(R"({"id":"e6","labels":["A"],"labels":["B","C"],"subject":"one","subject":"two"})");
    // 1.5e3 is a whole number written with an exponent, and the count is 2^64 - 1, too large for a
    // signed 64-bit integer.
    QTest::newRow("huge and fractional numbers") << QByteArray(R"({"id":"e7","internal_date":1.5e3,"board_position":-4,"attachment_count":18446744073709551615})");
}

// The streaming reader makes the record Email::fromJson makes of the same row, for one row
// alone and for rows in an array, and tells where each row lies.
void TestColumnPage::streamedRowsEqualDocumentRows()
{
    QFETCH(QByteArray, row);
    const QJsonObject document = QJsonDocument::fromJson(row).object();
    // A typo in a row would give an empty object, and the comparisons below would then prove
    // nothing.
    QVERIFY(!document.isEmpty());
    const Email expected = Email::fromJson(document);

    const std::optional<Email> alone = readEmailRow(row.constData(), row.size());
    QVERIFY(alone);
    QCOMPARE(alone->toJson(), expected.toJson());
    {
        // Two copies show that nothing is carried over from the first row into the second. For a
        // row of n bytes the spans are 1 to n + 1 and n + 2 to 2n + 2.
        const QByteArray json = "[" + row + "," + row + "]";
        QList<Email> streamed;
        QVector<RowSpan> spans;
        // The flag is false for full records and true for keys only.
        QVERIFY(readEmailRows(json.constData(), json.size(), false, [&](Email &&e, RowSpan span) {
            streamed.append(std::move(e));
            spans.append(span);
        }));
        QCOMPARE(streamed.size(), 2);
        for (qsizetype i = 0; i < streamed.size(); ++i) {
            const Email &e = streamed.at(i);
            QCOMPARE(e.toJson(), expected.toJson());
            QCOMPARE(e.time, expected.time);
            // A span counts from the start of the whole body and its end is exclusive, so end
            // minus begin is the row's length.
            QCOMPARE(json.mid(spans[i].begin, spans[i].end - spans[i].begin), row);
        }
        // Only the columns the record does not name stay raw.
        QJsonObject extras = document;
        // Walks the document's keys because extras shrinks inside the loop. find() returns Count
        // for a name it does not know.
        for (const QString &key : document.keys()) {
            if (email_fields::find(QLatin1StringView(key.toLatin1())) != email_fields::Count)
                extras.remove(key);
        }
        QCOMPARE(streamed.first().raw, extras);
    }
    // Keys only: what orders and groups a column, nothing more.
    Email keys;
    const QByteArray one = "[" + row + "]";
    // The array holds one row, so the callback runs once and its record can be kept in keys.
    QVERIFY(readEmailRows(one.constData(), one.size(), true, [&](Email &&e, RowSpan) { keys = std::move(e); }));
    QCOMPARE(keys.threadKey(), expected.threadKey());
    QCOMPARE(keys.time, expected.time);
    QCOMPARE(keys.boardPosition, expected.boardPosition);
    QCOMPARE(keys.isDraft, expected.isDraft);
    // Keys-only mode must leave these empty even when the row has a subject and unknown columns.
    QVERIFY(keys.subject.isEmpty() && keys.raw.isEmpty());
}

QTEST_GUILESS_MAIN(TestColumnPage)
#include "tst_column_page.moc"
