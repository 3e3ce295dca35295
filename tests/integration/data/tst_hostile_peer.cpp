// The client against peers that misbehave: bodies that are not what the REST interface
// promises, oversized answers, and realtime frames that are cut off or garbage. Served over
// real loopback sockets by scripted peers, since the sandbox itself is well-behaved.

#include "fixed_session.h"
#include "fixtures/event_loop_gaps.h"
#include "fixtures/task_wait.h"
#include "fixtures/time_budget.h"

#include "services/data/data_error.h"
#include "services/data/email.h"
#include "services/data/realtime_channel.h"
#include "services/data/realtime_client.h"
#include "services/data/row_parsing.h"
#include "services/data/table_client.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace tarvexa;
using namespace tarvexa::data;
using tarvexa::testing::FixedSession;
using tarvexa::testing::awaitTask;

namespace {

// The length is taken from the body, so even broken JSON travels in a complete HTTP message: the
// client sees a finished answer with bad content, not a lost connection. "Connection: close"
// matches the peer, which hangs up after each answer.
QByteArray httpResponse(int status, const QByteArray &body, const QByteArray &type = "application/json")
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers each request with the canned response for its table.
class CannedHttpPeer : public QTcpServer
{
public:
    // Whole raw responses, keyed by the last segment of the request path, which is the table name.
    QHash<QByteArray, QByteArray> answers;

    CannedHttpPeer()
    {
        // One lambda per connection, with the socket as context, so it can no longer run once that
        // socket is deleted.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Peeks instead of reading: a head that arrives in two pieces stays in the
                    // buffer and is seen from its start at the next readyRead.
                    const QByteArray head = socket->peek(socket->bytesAvailable());
                    if (!head.contains("\r\n\r\n"))
                        return;
                    // "GET /rest/v1/odd?select=* HTTP/1.1" gives "/rest/v1/odd" here, and the last
                    // segment, "odd", picks the answer below.
                    const QByteArray path = head.split(' ').value(1).split('?').value(0);
                    // A table without a canned answer gets a 404, so a mistyped name does not
                    // leave the client waiting.
                    socket->write(answers.value(path.mid(path.lastIndexOf('/') + 1), httpResponse(404, "{}")));
                    // Closes only after the bytes written above have gone out.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server and would otherwise pile up until it is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

} // namespace

class TestHostilePeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void badBodiesAreClearErrors_data();
    void badBodiesAreClearErrors();
    void oddFieldTypesParseLeniently();
    void unreachableServiceIsANetworkError();
    void garbageFramesAreDropped_data();
    void garbageFramesAreDropped();
    void peerFaultsReported_data();
    void peerFaultsReported();
    void oversizedFrameClosesAndReconnects();

private:
    // Filled once in initTestCase and only read by the tests, so they can share it in any order.
    CannedHttpPeer m_http;
};

void TestHostilePeer::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, which needs the type to be registered.
    qRegisterMetaType<PostgresChange>();
    // Port 0 lets the system pick a free one; the tests ask serverPort() for it.
    QVERIFY(m_http.listen(QHostAddress::LocalHost, 0));
    m_http.answers.insert("truncated", httpResponse(200, R"x([{"id":"a","thread_id":)x"));
    m_http.answers.insert("object", httpResponse(200, R"x({"id":"a"})x"));
    m_http.answers.insert("scalars", httpResponse(200, R"x([1,2,3])x"));
    m_http.answers.insert("gateway", httpResponse(502, "<html>Bad gateway</html>", "text/html"));
    // Blanks between brackets are a valid empty array, so nothing but its size can have this body
    // refused: 2097154 bytes against the 1048576 allowed in badBodiesAreClearErrors.
    m_http.answers.insert("huge", httpResponse(200, "[" + QByteArray(2 * 1024 * 1024, ' ') + "]"));
    // Each field has a type other than the usual one; oddFieldTypesParseLeniently says what
    // becomes of them.
    m_http.answers.insert("odd", httpResponse(200, R"x([{"id":5,"internal_date":"1700000000000","board_position":"x",
        "is_draft":"yes","to_emails":"a@b.c","labels":null,"thread_id":false}])x"));
}

void TestHostilePeer::badBodiesAreClearErrors_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    // 0 where the peer answered 200 and the body was the trouble; otherwise the HTTP status.
    QTest::addColumn<int>("status");
    QTest::newRow("truncated JSON") << "truncated" << DataError::kInvalidResponseCode << 0;
    QTest::newRow("object where rows were due") << "object" << DataError::kInvalidResponseCode << 0;
    QTest::newRow("rows that are not objects") << "scalars" << DataError::kInvalidResponseCode << 0;
    // The body is no JSON error object, so there is no code to report and the status has to tell
    // the story.
    QTest::newRow("HTML error page") << "gateway" << "" << 502;
    QTest::newRow("oversized response") << "huge" << DataError::kResponseTooLargeCode << 0;
}

void TestHostilePeer::badBodiesAreClearErrors()
{
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(int, status);
    FixedSession session(QStringLiteral("http://127.0.0.1:%1").arg(m_http.serverPort()), QStringLiteral("anon"));
    QNetworkAccessManager network;
    TableClient client(session, network);
    net::ReplyLimits limits;
    // Far above the small canned bodies, so only "huge" runs into it.
    limits.maxBytes = 1024 * 1024;
    client.setReplyLimits(limits);
    // The number in the pattern is limits.maxBytes and changes with it. An announced message that
    // never comes fails the test, so the warning is required and not just allowed.
    if (code == QLatin1String(DataError::kResponseTooLargeCode))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GET huge abandoned: Response from .* exceeds 1048576 bytes$"));
    try {
        const QJsonArray rows = awaitTask(client.select(TableQuery(table)));
        // Inside the try as well: [1,2,3] is a proper JSON array, so a body may be refused by the
        // select or only when its rows become records. Both have to end in a DataError.
        recordsFrom<Email>(rows);
        QFAIL("a bad body was accepted");
    } catch (const DataError &e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.status(), status);
        // The text is free, but there must be some, even for the gateway page that brings no code.
        QVERIFY(!e.message().isEmpty());
    }
}

void TestHostilePeer::oddFieldTypesParseLeniently()
{
    FixedSession session(QStringLiteral("http://127.0.0.1:%1").arg(m_http.serverPort()), QStringLiteral("anon"));
    QNetworkAccessManager network;
    TableClient client(session, network);
    const QList<Email> emails = recordsFrom<Email>(awaitTask(client.select(TableQuery(QStringLiteral("odd")))));
    QCOMPARE(emails.size(), 1);
    // A numeric id becomes its text, so 5 turns into "5".
    QCOMPARE(emails[0].id, QStringLiteral("5"));
    // The digits came as a string and still make a 64-bit number, too large for an int.
    QCOMPARE(emails[0].internalDate, std::optional<qint64>(1700000000000));
    // "x" is no number and falls back to 0; "yes" is no boolean and counts as false.
    QCOMPARE(emails[0].boardPosition, 0);
    QCOMPARE(emails[0].isDraft, false);
    // A lone string where a list was due becomes a list of one, while null labels become an empty
    // list.
    QCOMPARE(emails[0].toEmails, QStringList{"a@b.c"});
    QVERIFY(emails[0].labels.isEmpty());
    // The thread_id was false and so names no thread; the key falls back to the mail's own id.
    QCOMPARE(emails[0].threadKey(), QStringLiteral("5"));
}

void TestHostilePeer::unreachableServiceIsANetworkError()
{
    // Opened and closed again just to learn a port on which nobody listens, so the connection is
    // refused at once instead of timing out.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), after which serverPort() answers 0.
    const quint16 port = closed.serverPort();
    closed.close();
    FixedSession session(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("anon"));
    QNetworkAccessManager network;
    TableClient client(session, network);
    try {
        awaitTask(client.select(TableQuery(QStringLiteral("emails"))));
        QFAIL("a request to a closed port succeeded");
    } catch (const DataError &e) {
        QCOMPARE(e.code(), QString::fromLatin1(DataError::kNetworkCode));
    }
}

void TestHostilePeer::garbageFramesAreDropped_data()
{
    // One entry is one text frame, and the test expects one warning for each.
    QTest::addColumn<QStringList>("garbage");
    QTest::newRow("truncated object") << QStringList{R"x({"topic":"realtime:x","event":"phx_re)x"};
    QTest::newRow("truncated array and junk") << QStringList{R"x(["1","1","realtime:x",)x", "\x01junk"};
    // Both are valid JSON, so parsing alone does not catch them: the first has a number as topic,
    // the second an array as payload.
    QTest::newRow("wrong field types") << QStringList{R"x({"topic":7,"event":"phx_reply","payload":{},"ref":"1"})x",
                                                      R"x({"topic":"realtime:x","event":"x","payload":[],"ref":"1"})x"};
}

void TestHostilePeer::garbageFramesAreDropped()
{
    QFETCH(QStringList, garbage);
    QWebSocketServer server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // The peer answers a join with the garbage first, then a proper reply and one change.
    connect(&server, &QWebSocketServer::newConnection, &server, [&server, garbage] {
        QWebSocket *socket = server.nextPendingConnection();
        connect(socket, &QWebSocket::textMessageReceived, socket, [socket, garbage](const QString &text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value("event").toString() != QLatin1String("phx_join"))
                return;
            for (const QString &junk : garbage)
                socket->sendTextMessage(junk);
            // The length is given because the data starts with a zero byte, at which a plain
            // literal would end. The frame is dropped with a warning of its own.
            socket->sendBinaryMessage(QByteArray("\x00\x01", 2));
            const QJsonArray bindings = frame.value("payload").toObject().value("config").toObject()
                                            .value("postgres_changes").toArray();
            QJsonArray echoed;
            for (const QJsonValue &b : bindings) {
                QJsonObject o = b.toObject();
                // The server numbers the bindings it confirms. With a single binding one fixed id
                // will do, and the change below refers to it.
                o.insert("id", 77);
                echoed.append(o);
            }
            // Topic and ref are copied from the join, which is how the client knows what is being
            // answered.
            const QJsonObject reply{{"topic", frame.value("topic")}, {"event", "phx_reply"}, {"ref", frame.value("ref")},
                                    {"payload", QJsonObject{{"status", "ok"},
                                                            {"response", QJsonObject{{"postgres_changes", echoed}}}}}};
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            // The ids list names binding 77 from the reply, so the change has to come after that
            // reply to find its binding.
            const QJsonObject change{{"topic", frame.value("topic")}, {"event", "postgres_changes"}, {"ref", QJsonValue()},
                                     {"payload", QJsonObject{{"ids", QJsonArray{77}},
                                                             {"data", QJsonObject{{"type", "UPDATE"}, {"table", "emails"},
                                                                                  {"record", QJsonObject{{"id", "e1"}}}}}}}};
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(change).toJson(QJsonDocument::Compact)));
        });
    });

    FixedSession session(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), QStringLiteral("anon"));
    RealtimeClient client(session, RealtimeTiming().scaled(0.05));
    RealtimeChannel *channel = client.channel(QStringLiteral("x"));
    ChangeBinding binding;
    binding.table = QStringLiteral("emails");
    // Registered before subscribe(), because the join frame carries the bindings to the server.
    channel->onPostgresChanges(binding);
    QSignalSpy status(channel, &RealtimeChannel::statusChanged);
    QSignalSpy changes(channel, &RealtimeChannel::changeReceived);
    // One announcement per junk frame: a frame dropped in silence leaves one unmet and fails the
    // test.
    for (qsizetype i = 0; i < garbage.size(); ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Dropped a malformed realtime frame:"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Dropped a binary realtime frame"));
    channel->subscribe();

    // The change is the last frame the peer sends, so once it is here the garbage before it has
    // been dealt with.
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);
    // A single status, Subscribed: the garbage caused neither an error nor a second join.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().value<RealtimeChannel::Status>(), RealtimeChannel::Status::Subscribed);
    QCOMPARE(changes.first().first().value<PostgresChange>().record.value("id").toString(), QStringLiteral("e1"));
}

void TestHostilePeer::peerFaultsReported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("expectedStatus");
    // Whether the channel is to try again by itself after the fault.
    QTest::addColumn<bool>("rejoins");
    QTest::newRow("join never answered") << "silent-join" << int(RealtimeChannel::Status::TimedOut) << true;
    QTest::newRow("bindings not echoed") << "mismatch" << int(RealtimeChannel::Status::ChannelError) << false;
    QTest::newRow("heartbeats never answered") << "silent-heartbeat" << int(RealtimeChannel::Status::ChannelError)
                                               << true;
}

void TestHostilePeer::peerFaultsReported()
{
    QFETCH(QString, fault);
    QFETCH(int, expectedStatus);
    QFETCH(bool, rejoins);
    QWebSocketServer server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int joins = 0;
    // Counted apart from the joins, since a channel can join again on the same socket or on a new
    // one.
    int connections = 0;
    connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        QWebSocket *socket = server.nextPendingConnection();
        ++connections;
        connect(socket, &QWebSocket::textMessageReceived, socket, [&, socket](const QString &text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString event = frame.value("event").toString();
            QJsonObject response;
            if (event == QLatin1String("heartbeat")) {
                // Only this fault withholds the answer; in the others heartbeats are confirmed, so
                // a failure there comes from the join.
                if (fault == QLatin1String("silent-heartbeat"))
                    return;
            } else if (event == QLatin1String("phx_join")) {
                ++joins;
                if (fault == QLatin1String("silent-join"))
                    return;
                QJsonArray echoed = frame.value("payload").toObject().value("config").toObject()
                                        .value("postgres_changes").toArray();
                // Confirms a binding on table "other" where "emails" was asked for; the status is
                // still "ok", so the client has to compare the bindings to notice.
                if (fault == QLatin1String("mismatch"))
                    echoed = QJsonArray{QJsonObject{{"id", 1}, {"event", "*"}, {"schema", "public"}, {"table", "other"}}};
                // Left out for a heartbeat, whose reply carries an empty response.
                response.insert("postgres_changes", echoed);
            } else {
                // Other events get no reply, so the channel has to reach Closed below without one.
                return;
            }
            const QJsonObject reply{{"topic", frame.value("topic")}, {"event", "phx_reply"}, {"ref", frame.value("ref")},
                                    {"payload", QJsonObject{{"status", "ok"}, {"response", response}}}};
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        });
    });

    FixedSession session(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), QStringLiteral("anon"));
    // The timings are scaled down so that timeouts, missed heartbeats and rejoins fit into the 10
    // second waits below.
    RealtimeClient client(session, RealtimeTiming().scaled(0.02));
    RealtimeChannel *channel = client.channel(QStringLiteral("x"));
    ChangeBinding binding;
    binding.table = QStringLiteral("emails");
    channel->onPostgresChanges(binding);
    QSignalSpy status(channel, &RealtimeChannel::statusChanged);
    // This peer sends well-formed frames only, so a dropped one would be the client's mistake and
    // fails the test.
    QTest::failOnWarning(QRegularExpression("^Dropped"));
    channel->subscribe();

    const auto statusAt = [&](qsizetype i) { return int(status.at(i).first().value<RealtimeChannel::Status>()); };
    // Looks through the whole history: with silent heartbeats the join succeeds first, so the
    // expected error is not the first status, and a rejoin may already have added another.
    const auto seen = [&](int wanted) {
        for (qsizetype i = 0; i < status.count(); ++i) {
            if (statusAt(i) == wanted)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(seen(expectedStatus), 10000);
    if (rejoins) {
        QTRY_VERIFY_WITH_TIMEOUT(joins >= 2, 10000);
    } else {
        // A channel whose bindings the server did not confirm is left, not retried.
        QTRY_COMPARE_WITH_TIMEOUT(channel->state(), RealtimeChannel::State::Closed, 5000);
        // Lets half a second pass with the event loop running, so that a retry, had one been
        // planned, would show up in joins.
        const qint64 until = QDateTime::currentMSecsSinceEpoch() + 500;
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() > until, 2000);
        QCOMPARE(joins, 1);
    }
    // Unanswered heartbeats mean a dead socket, so joining again on the old one is not enough.
    if (fault == QLatin1String("silent-heartbeat"))
        QVERIFY(connections >= 2);
}

// A peer that answers the first join with a 10 MB frame: the socket closes as soon as the
// frame's length is read, without the event loop standing still, the close is said once, and
// the channel subscribes on the next socket.
void TestHostilePeer::oversizedFrameClosesAndReconnects()
{
    QWebSocketServer server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int connections = 0;
    connect(&server, &QWebSocketServer::newConnection, &server, [&] {
        QWebSocket *socket = server.nextPendingConnection();
        // Fixed per connection and captured by value, so the first socket keeps its role after the
        // counter has moved on.
        const bool first = ++connections == 1;
        connect(socket, &QWebSocket::textMessageReceived, socket, [socket, first](const QString &text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value("event").toString() != QLatin1String("phx_join"))
                return;
            if (first) {
                // 10485760 one-byte characters, ten times the 1048576 bytes named in the expected
                // warning.
                socket->sendTextMessage(QString(10 * 1024 * 1024, u'z'));
                return;
            }
            // Later sockets confirm the bindings just as they were asked for, so the second join
            // can succeed.
            const QJsonObject response{{"postgres_changes", frame.value("payload").toObject().value("config")
                                                                .toObject().value("postgres_changes")}};
            const QJsonObject reply{{"topic", frame.value("topic")}, {"event", "phx_reply"}, {"ref", frame.value("ref")},
                                    {"payload", QJsonObject{{"status", "ok"}, {"response", response}}}};
            socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        });
    });

    FixedSession session(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), QStringLiteral("anon"));
    RealtimeClient client(session, RealtimeTiming().scaled(0.02));
    RealtimeChannel *channel = client.channel(QStringLiteral("x"));
    ChangeBinding binding;
    binding.table = QStringLiteral("emails");
    channel->onPostgresChanges(binding);
    QSignalSpy status(channel, &RealtimeChannel::statusChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Realtime socket closed: a frame over 1048576 bytes"));
    // Qt Test matches the ignored message first: the one announced above passes, and a second
    // warning about the close fails the test.
    QTest::failOnWarning(QRegularExpression("^Realtime socket closed"));
    // Started before subscribe(), so that the large frame falls within the measured time.
    testing::EventLoopGaps gaps;
    channel->subscribe();

    QTRY_VERIFY_WITH_TIMEOUT(channel->state() == RealtimeChannel::State::Joined, 10000);
    // Exactly two: the socket that was closed and the one that worked, with no further attempt in
    // between.
    QCOMPARE(connections, 2);
    // The peer runs in the same thread, so the time it takes to build and send the large frame
    // counts too. The limit grows with kBuildSlowdown for slower builds.
    QVERIFY2(gaps.longestMs() < 200 * testing::kBuildSlowdown, qPrintable(QString::number(gaps.longestMs())));
}

QTEST_GUILESS_MAIN(TestHostilePeer)
#include "tst_hostile_peer.moc"
