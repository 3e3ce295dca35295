// What the sandbox does to its traffic for tests of a client's error paths: HTTP faults on any
// REST, auth or backend route (delays, error statuses, mangled bodies, limited to a number of
// hits), network latency on answers and WebSocket frames, and unanswered realtime joins.

#include "fixtures/sandbox_instance.h"
#include "phoenix_peer.h"
#include "sandbox_http.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

using namespace tarvexa::testing;

namespace {

const QString kPassword = QStringLiteral("network-pass-1");
using Headers = QList<QPair<QByteArray, QByteArray>>;

// An empty body counts as an error too, and so does anything left over after a complete value. The
// tests use it mostly the other way round, to show that a body is broken.
bool parses(const QByteArray &body)
{
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

// True when `mangled` has the shape of `real` (same keys, same lengths) and every non-null scalar
// of it has another JSON type; `compared` counts the scalars looked at.
bool sameShapeOtherTypes(const QJsonValue &real, const QJsonValue &mangled, int *compared)
{
    if (real.isObject()) {
        // toObject() turns anything that is not an object into an empty one, which would match a
        // real {}, hence the isObject() check. keys() comes sorted, so the order of the fields in
        // the text does not matter.
        const QJsonObject a = real.toObject();
        const QJsonObject b = mangled.toObject();
        if (!mangled.isObject() || a.keys() != b.keys())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!sameShapeOtherTypes(it.value(), b.value(it.key()), compared))
                return false;
        }
        return true;
    }
    // Elements are compared by position. An empty array matches an empty array and adds nothing to
    // `compared`.
    if (real.isArray()) {
        const QJsonArray a = real.toArray();
        const QJsonArray b = mangled.toArray();
        if (!mangled.isArray() || a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!sameShapeOtherTypes(a.at(i), b.at(i), compared))
                return false;
        }
        return true;
    }
    // A null has to stay null and is not counted, as it has no type that could be swapped for
    // another.
    if (real.isNull())
        return mangled.isNull();
    // Counted before the verdict, so that the caller can tell a real match from one over no
    // scalars at all. Against a real 5, the text \"5\" passes, while 7 fails for having the same
    // type and null or [] fail for not being a scalar of another type.
    ++*compared;
    return mangled.type() != real.type() && !mangled.isNull() && !mangled.isObject() && !mangled.isArray();
}

} // namespace

// One sandbox and one signed-in user serve all tests. Faults, latency and the realtime switch act
// on the whole sandbox, so a test sets them through the control endpoints, looks at the effect
// with ordinary requests or sockets, and cleanup() takes them away again.
class TestSandboxNetwork : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    QString m_email;
    // Set once in initTestCase() and needed by headersFor() and both kinds of socket. It is kept
    // as bytes because it goes into a header.
    QByteArray m_token;

    QUrl url(const QString &path) const { return QUrl(m_sandbox.backendUrl() + path); }

    // Picks the headers by the service behind the path. The prefix \"/auth/v1/\" keeps the auth
    // service apart from backend routes such as /auth/status, which get the bearer token alone.
    Headers headersFor(const QString &path) const
    {
        Headers headers{{"Authorization", "Bearer " + m_token}};
        if (path.startsWith(QLatin1String("/rest/")) || path.startsWith(QLatin1String("/auth/v1/")))
            headers.append({"apikey", m_sandbox.anonKey().toUtf8()});
        // The auth service chooses the shape of its errors by this version. With 2024-01-01 the
        // `code` field holds a text such as \"unexpected_failure\", which the status fault test
        // expects.
        if (path.startsWith(QLatin1String("/auth/v1/")))
            headers.append({QByteArrayLiteral("X-Supabase-Api-Version"), QByteArrayLiteral("2024-01-01")});
        return headers;
    }
    // Same host and port as the HTTP routes, with the scheme changed. The credentials are handed
    // over in the query: the anon key for realtime, the user's token for sync.
    QUrl socketUrl(const QString &path, const QString &query) const
    {
        QUrl socket = url(path);
        socket.setScheme(QStringLiteral("ws"));
        socket.setQuery(query);
        return socket;
    }
    HttpReply get(const QString &path) { return httpSend("GET", url(path), {}, headersFor(path)); }
    // Authorised by the control token and not by the user's. Requests to the same paths without
    // that header are answered with 403.
    HttpReply control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return httpJson(method, url(path), body, {{"X-Sandbox-Control", m_sandbox.controlToken().toUtf8()}});
    }

    // The routes every fault kind is tried on: the table interface and a backend endpoint.
    static void addRoutes()
    {
        // Columns and rows go into the table of the test that is being prepared, so this may be
        // called only from a _data function.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("glob");
        // Sorted, so that repeated requests give the rows in a stable order. The body tests
        // compare answers byte for byte and element by element. Several fields are selected to
        // give the type check enough scalars.
        QTest::newRow("rest") << QStringLiteral("/rest/v1/emails?select=id,subject,is_read_internal,internal_date,to_emails&order=internal_date")
                              << QStringLiteral("/rest/v1/emails*");
        QTest::newRow("backend") << QStringLiteral("/auth/status") << QStringLiteral("/auth/status");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        // The account has to exist before it can sign in. Should the answer lack a token, the
        // string is empty and the check below fails, in which case Qt Test runs none of the tests.
        m_email = SandboxInstance::uniqueEmail(QStringLiteral("network"));
        QVERIFY2(!m_sandbox.createUser(m_email, kPassword, QStringLiteral("4")).isEmpty(), qPrintable(m_sandbox.errorString()));
        m_token = m_sandbox.signIn(m_email, kPassword).value(QStringLiteral("access_token")).toString().toUtf8();
        QVERIFY(!m_token.isEmpty());
    }

    // Also runs after each data row and after a failed test. A fault without `times` does not run
    // out by itself, and it would otherwise hit requests of the next test. The empty object resets
    // all realtime faults at once.
    void cleanup()
    {
        QVERIFY(m_sandbox.clearFaults());
        QVERIFY(m_sandbox.setLatency(0));
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject()));
    }

    void statusFaultsAnswerInTheServicesErrorShape_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("glob");
        QTest::addColumn<QJsonObject>("expected");
        const QString message = QStringLiteral("the service is away");
        // Each row gives the complete error body of its service, including the null fields of
        // PostgREST, since the test compares the whole object.
        QTest::newRow("rest: PostgREST") << QStringLiteral("/rest/v1/emails?select=id") << QStringLiteral("/rest/v1/emails*")
            << QJsonObject{{"code", "PGRST000"}, {"details", QJsonValue::Null}, {"hint", QJsonValue::Null}, {"message", message}};
        QTest::newRow("backend: detail") << QStringLiteral("/auth/status") << QStringLiteral("/auth/status")
            << QJsonObject{{"detail", message}};
        QTest::newRow("auth: GoTrue") << QStringLiteral("/auth/v1/user") << QStringLiteral("/auth/v1/user")
            << QJsonObject{{"code", "unexpected_failure"}, {"message", message}};
    }

    void statusFaultsAnswerInTheServicesErrorShape()
    {
        QFETCH(QString, path);
        QFETCH(QString, glob);
        QFETCH(QJsonObject, expected);
        // Shows that the route works without the fault, so the 503 below can come from nothing
        // else.
        QCOMPARE(get(path).status, 200);
        QVERIFY(m_sandbox.addFault({{"path", glob}, {"status", 503}, {"message", "the service is away"}}) > 0);
        // No `times` is given, so the fault must still be there for the second request. It ends
        // when the faults are cleared.
        for (int i = 0; i < 2; ++i) {
            const HttpReply r = get(path);
            QCOMPARE(r.status, 503);
            QCOMPARE(r.json(), expected);
        }
        QVERIFY(m_sandbox.clearFaults());
        QCOMPARE(get(path).status, 200);
    }

    void bodyFaultsMangleTheRealAnswer_data()
    {
        addRoutes();
    }

    void bodyFaultsMangleTheRealAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QString, glob);
        // The answer without faults is the reference for all three kinds of damage. The status
        // stays 200 in each case, so a client can notice the damage in the body alone.
        const HttpReply real = get(path);
        QCOMPARE(real.status, 200);
        QVERIFY(parses(real.body));

        // One hit per fault, so each of the three is spent before the next is added and no two can
        // act on the same answer.
        QVERIFY(m_sandbox.addFault({{"path", glob}, {"body", "truncate"}, {"times", 1}}) > 0);
        HttpReply r = get(path);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.body.isEmpty() && r.body.size() < real.body.size());
        // The cut body is a true beginning of the real one: nothing is changed before the cut, and
        // the JSON stays unclosed.
        QVERIFY(real.body.startsWith(r.body));
        QVERIFY2(!parses(r.body), r.body.constData());

        QVERIFY(m_sandbox.addFault({{"path", glob}, {"body", "garble"}, {"times", 1}}) > 0);
        r = get(path);
        QCOMPARE(r.status, 200);
        // Garbling keeps the length, so comparing sizes would not reveal it. The content has to
        // differ and must no longer parse.
        QCOMPARE(r.body.size(), real.body.size());
        QVERIFY(r.body != real.body);
        QVERIFY2(!parses(r.body), r.body.constData());

        QVERIFY(m_sandbox.addFault({{"path", glob}, {"body", "wrong_types"}, {"times", 1}}) > 0);
        r = get(path);
        QCOMPARE(r.status, 200);
        QVERIFY2(parses(r.body), r.body.constData());
        int compared = 0;
        // Going through a variant gives the root as one QJsonValue whether it is an object or an
        // array, so both routes can use the same comparison.
        QVERIFY2(sameShapeOtherTypes(QJsonDocument::fromJson(real.body).toVariant().toJsonValue(),
                                     QJsonDocument::fromJson(r.body).toVariant().toJsonValue(), &compared),
                 r.body.constData());
        // Guards against a match over nothing: for an account without mail the list would be []
        // and the comparison would pass with 0 scalars.
        QVERIFY(compared >= 4);

        // Each fault was good for one answer.
        QCOMPARE(get(path).body, real.body);
    }

    void delayFaultsHoldTheAnswer_data()
    {
        addRoutes();
    }

    void delayFaultsHoldTheAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QString, glob);
        const HttpReply real = get(path);
        QVERIFY(m_sandbox.addFault({{"path", glob}, {"delay_ms", 300}, {"times", 1}}) > 0);
        // Started after the fault is in place, so that the time of the control request is not
        // included. There is a lower limit only; an upper one would depend on how busy the machine
        // is.
        QElapsedTimer clock;
        clock.start();
        const HttpReply r = get(path);
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, real.body);
    }

    void timesLetsTheRetryPass()
    {
        QVERIFY(m_sandbox.addFault({{"path", "/auth/status"}, {"status", 500}, {"times", 2}}) > 0);
        QCOMPARE(get(QStringLiteral("/auth/status")).status, 500);
        // Listing the faults does not use up a hit: of two, one is left after the first 500. A
        // fault that is used up disappears from the list, and the third request passes.
        QCOMPARE(control("GET", QStringLiteral("/__sandbox/faults")).json().value("faults").toArray().first()
                     .toObject().value("times").toInt(), 1);
        QCOMPARE(get(QStringLiteral("/auth/status")).status, 500);
        QCOMPARE(control("GET", QStringLiteral("/__sandbox/faults")).json().value("faults").toArray().size(), 0);
        QCOMPARE(get(QStringLiteral("/auth/status")).status, 200);
    }

    // A rate hits about that share of the matching requests, in an order the seed fixes: the
    // same seed gives the same answers again, another seed others. Times count hits only.
    void rateHitsAShareDrawnFromTheSeed()
    {
        // Sends 100 requests and writes down each answer, x for a hit and a dot for a pass. The
        // fault is removed at the end, so the next call starts with a new fault and from the
        // beginning of its seed's order.
        const auto statuses = [&](int seed) {
            QString seen;
            const int id = m_sandbox.addFault({{"path", "/auth/status"}, {"status", 503}, {"rate", 0.3}, {"seed", seed}});
            for (int i = 0; i < 100; ++i)
                seen += get(QStringLiteral("/auth/status")).status == 503 ? u'x' : u'.';
            control("DELETE", QStringLiteral("/__sandbox/faults/%1").arg(id));
            return seen;
        };
        const QString first = statuses(7);
        // A rate of 0.3 gives about 30 hits in 100. The wide range of 15 to 45 allows for the
        // scatter of a single draw, and with a fixed seed the result is the same on each run.
        QVERIFY2(first.count(u'x') >= 15 && first.count(u'x') <= 45, qPrintable(first));
        QCOMPARE(statuses(7), first);
        QVERIFY(statuses(8) != first);

        // Two hits at a rate of 0.5. The loop would stop at a third failure; since there is none,
        // it goes through all 40 requests and shows that the fault ended after its second hit,
        // with the misses in between not counted.
        m_sandbox.addFault({{"path", "/auth/status"}, {"status", 500}, {"rate", 0.5}, {"seed", 3}, {"times", 2}});
        int failed = 0;
        for (int i = 0; i < 40 && failed < 3; ++i)
            failed += get(QStringLiteral("/auth/status")).status == 500;
        QCOMPARE(failed, 2);
        QCOMPARE(control("GET", QStringLiteral("/__sandbox/faults")).json().value("faults").toArray().size(), 0);
    }

    void methodLimitsTheFault()
    {
        // The method is given in lower case and still matches POST, while a GET on the same path
        // passes.
        QVERIFY(m_sandbox.addFault({{"path", "/rest/v1/tags*"}, {"method", "post"}, {"status", 409}, {"code", "23505"}}) > 0);
        QCOMPARE(get(QStringLiteral("/rest/v1/tags?select=id")).status, 200);
        const HttpReply r = httpJson("POST", url(QStringLiteral("/rest/v1/tags")), {{"name", "Blocked"}, {"user_id", m_email}},
                                     headersFor(QStringLiteral("/rest/v1/tags")));
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json().value("code").toString(), QStringLiteral("23505"));
        // No message was given, so the answer uses the standard phrase of the status, \"Conflict\"
        // for 409. The code is passed on as given.
        QCOMPARE(r.json().value("message").toString(), QStringLiteral("Conflict"));
    }

    void controlEndpointsAreNeverFaulted()
    {
        // The pattern covers every ordinary path, even one that has no route. The control
        // endpoints have to be left out, or nobody could remove such a fault again, cleanup()
        // included.
        QVERIFY(m_sandbox.addFault({{"path", "*"}, {"status", 503}}) > 0);
        QCOMPARE(get(QStringLiteral("/auth/status")).status, 503);
        QCOMPARE(get(QStringLiteral("/no/such/route")).status, 503);
        QCOMPARE(control("GET", QStringLiteral("/__sandbox/settings")).status, 200);
    }

    void faultsAreListedAndRemoved()
    {
        // Without the control token neither reading nor adding is possible.
        QCOMPARE(httpSend("GET", url(QStringLiteral("/__sandbox/faults"))).status, 403);
        QCOMPARE(httpJson("POST", url(QStringLiteral("/__sandbox/faults")), {{"path", "/x"}, {"status", 500}}).status, 403);
        const int first = m_sandbox.addFault({{"path", "/auth/status"}, {"status", 502}});
        const int second = m_sandbox.addFault({{"path", "/sync/*"}, {"method", "GET"}, {"delay_ms", 10}, {"times", 3}});
        // Ids are positive and grow, which is why other tests take a result above 0 as proof that
        // a fault was added.
        QVERIFY(first > 0 && second > first);
        const QJsonArray listed = control("GET", QStringLiteral("/__sandbox/faults")).json().value("faults").toArray();
        // An entry shows its id and the fields it was given. `times` is there in any case, with
        // null for a fault without a limit, while an unset method or delay is left out.
        QCOMPARE(listed, (QJsonArray{QJsonObject{{"id", first}, {"path", "/auth/status"}, {"status", 502}, {"times", QJsonValue::Null}},
                                     QJsonObject{{"id", second}, {"path", "/sync/*"}, {"method", "GET"}, {"delay_ms", 10}, {"times", 3}}}));
        QCOMPARE(control("DELETE", QStringLiteral("/__sandbox/faults/%1").arg(first)).status, 200);
        // The second removal of the same id is a 404, so a caller can tell that the fault was
        // already gone.
        QCOMPARE(control("DELETE", QStringLiteral("/__sandbox/faults/%1").arg(first)).status, 404);
        QCOMPARE(get(QStringLiteral("/auth/status")).status, 200);
        // One fault is cleared: the first was removed by id, and the second has not been hit.
        QCOMPARE(control("DELETE", QStringLiteral("/__sandbox/faults")).json().value("cleared").toInt(), 1);
    }

    void malformedFaultsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("no path") << QJsonObject{{"status", 500}};
        QTest::newRow("relative path") << QJsonObject{{"path", "rest"}, {"status", 500}};
        // A path alone has no effect to apply; a fault needs a status, a body change or a delay.
        QTest::newRow("nothing to do") << QJsonObject{{"path", "/x"}};
        QTest::newRow("success status") << QJsonObject{{"path", "/x"}, {"status", 200}};
        QTest::newRow("unknown body") << QJsonObject{{"path", "/x"}, {"body", "shuffle"}};
        // A status replaces the answer and a body change mangles the real one, so the two exclude
        // each other. The next row follows from the same split: a message belongs to an error
        // answer and has no place without a status.
        QTest::newRow("status and body") << QJsonObject{{"path", "/x"}, {"status", 500}, {"body", "garble"}};
        QTest::newRow("message without status") << QJsonObject{{"path", "/x"}, {"body", "garble"}, {"message", "m"}};
        QTest::newRow("zero times") << QJsonObject{{"path", "/x"}, {"status", 500}, {"times", 0}};
        QTest::newRow("negative delay") << QJsonObject{{"path", "/x"}, {"delay_ms", -5}};
        QTest::newRow("unknown method") << QJsonObject{{"path", "/x"}, {"status", 500}, {"method", "BREW"}};
        // Unknown fields are refused and not ignored, so a misspelt option cannot pass as a weaker
        // fault.
        QTest::newRow("unknown field") << QJsonObject{{"path", "/x"}, {"status", 500}, {"after", 2}};
        QTest::newRow("zero rate") << QJsonObject{{"path", "/x"}, {"status", 500}, {"rate", 0}};
        QTest::newRow("rate above one") << QJsonObject{{"path", "/x"}, {"status", 500}, {"rate", 1.5}};
        QTest::newRow("rate as text") << QJsonObject{{"path", "/x"}, {"status", 500}, {"rate", "30%"}};
        QTest::newRow("negative seed") << QJsonObject{{"path", "/x"}, {"status", 500}, {"rate", 0.3}, {"seed", -1}};
    }

    void malformedFaultsAreRefused()
    {
        QFETCH(QJsonObject, fault);
        const HttpReply r = control("POST", QStringLiteral("/__sandbox/faults"), fault);
        QCOMPARE(r.status, 400);
        QVERIFY(!r.json().value("detail").toString().isEmpty());
        // A refused fault leaves nothing behind. cleanup() empties the list after each row, so an
        // entry found here could come only from this request.
        QCOMPARE(control("GET", QStringLiteral("/__sandbox/faults")).json().value("faults").toArray().size(), 0);
    }

    void latencyHoldsHttpAnswers()
    {
        QVERIFY(m_sandbox.setLatency(300));
        // Started once the latency is set, so that it times the one request. The value read back
        // afterwards is the one in force, and a negative one is refused.
        QElapsedTimer clock;
        clock.start();
        const HttpReply r = get(QStringLiteral("/auth/status"));
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(r.status, 200);
        QCOMPARE(control("GET", QStringLiteral("/__sandbox/latency")).json(), (QJsonObject{{"latency_ms", 300}}));
        QCOMPARE(control("POST", QStringLiteral("/__sandbox/latency"), {{"latency_ms", -1}}).status, 400);
        QCOMPARE(httpJson("POST", url(QStringLiteral("/__sandbox/latency")), {{"latency_ms", 0}}).status, 403);
    }

    void latencyHoldsRealtimeFramesInOrder()
    {
        PhoenixPeer peer(QStringLiteral("2.0.0"));
        // The socket is opened before the latency is set, so the handshake is not slowed down and
        // the clock covers the heartbeats alone.
        QVERIFY(peer.open(socketUrl(QStringLiteral("/realtime/v1/websocket"), QStringLiteral("apikey=") + m_sandbox.anonKey())));
        QVERIFY(m_sandbox.setLatency(300));
        QElapsedTimer clock;
        clock.start();
        QStringList refs;
        // Three heartbeats go out without waiting for answers, so their replies are held at the
        // same time and would have a chance to overtake one another.
        for (int i = 0; i < 3; ++i) {
            refs.append(peer.nextRef());
            peer.send(QJsonValue::Null, refs.last(), QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
        }
        // A frame with an empty topic stands for no reply, here and in the join test.
        QVERIFY(!peer.waitForReply(refs.first()).topic.isEmpty());
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!peer.waitForReply(refs.last()).topic.isEmpty());
        QStringList answered;
        for (const PhoenixFrame &frame : peer.frames())
            answered.append(frame.ref.toString());
        // Compares all frames received, so besides the order it shows that nothing was lost, sent
        // twice or slipped in between.
        QCOMPARE(answered, refs);
    }

    void latencyHoldsSyncFrames()
    {
        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(socketUrl(QStringLiteral("/ws/sync/") + m_email, QStringLiteral("token=") + QString::fromUtf8(m_token)));
        QVERIFY(connected.wait(5000));
        QVERIFY(m_sandbox.setLatency(300));
        QElapsedTimer clock;
        // Stays at -1 until the first frame and is not overwritten by later ones. The time is
        // taken when the frame arrives, not when the test gets round to looking.
        qint64 arrivedAfter = -1;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&] {
            if (arrivedAfter < 0)
                arrivedAfter = clock.elapsed();
        });
        clock.start();
        const HttpReply pushed = control("POST", QStringLiteral("/__sandbox/sync"),
                                         {{"email", m_email}, {"push", QJsonObject{{"type", "progress"}, {"done", 1}}}});
        // Exactly one socket was reached, the one opened above. Without this check a push to
        // nobody would show up only as a timeout.
        QCOMPARE(pushed.json().value("delivered").toInt(), 1);
        QTRY_VERIFY(arrivedAfter >= 0);
        QVERIFY2(arrivedAfter >= 300, qPrintable(QString::number(arrivedAfter)));
    }

    void latencyFromTheCommandLine()
    {
        // Needs an instance of its own, because the option is given at the start. start() has to
        // succeed although the answers are already held.
        SandboxInstance slow(QStringLiteral("empty"), {QStringLiteral("--latency"), QStringLiteral("300")});
        QVERIFY2(slow.start(), qPrintable(slow.errorString()));
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        // Control requests are held by the latency as well, unlike faults, which pass them by.
        const QJsonObject answer = slow.request("GET", QStringLiteral("/__sandbox/latency"), {}, &status);
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(status, 200);
        QCOMPARE(answer.value("latency_ms").toInt(), 300);
    }

    void realtimeJoinsGoUnanswered_data()
    {
        QTest::addColumn<int>("count");
        // What drop_join_replies reads after two joins. A count of 2 is used up and the field is
        // gone, so the value is undefined; -1 stands for every join and still reads true.
        QTest::addColumn<QJsonValue>("left");
        QTest::newRow("the next two") << 2 << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("every join") << -1 << QJsonValue(true);
    }

    void realtimeJoinsGoUnanswered()
    {
        QFETCH(int, count);
        QFETCH(QJsonValue, left);
        PhoenixPeer peer(QStringLiteral("1.0.0"));
        QVERIFY(peer.open(socketUrl(QStringLiteral("/realtime/v1/websocket"), QStringLiteral("apikey=") + m_sandbox.anonKey())));
        QVERIFY(m_sandbox.dropRealtimeJoinReplies(count));
        const QString topic = QStringLiteral("realtime:join-drop");
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString joinRef = peer.join(topic, {}, QString::fromUtf8(m_token));
            const QString beat = peer.nextRef();
            // An answer that does not come cannot be waited for, so a heartbeat sent after the
            // join serves as the marker: once it is answered, the time for the join's answer has
            // passed.
            peer.send(QJsonValue::Null, beat, QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
            QVERIFY(!peer.waitForReply(beat).topic.isEmpty());
            // Frames leave in order, so a join answer would have come before the heartbeat's.
            for (const PhoenixFrame &frame : peer.frames())
                QVERIFY2(frame.ref != QJsonValue(joinRef), qPrintable(frame.event));
        }
        const QJsonObject faults = control("GET", QStringLiteral("/__sandbox/settings")).json().value("realtime_faults").toObject();
        // value() gives an undefined value for a missing key, which is what the first row expects.
        QCOMPARE(faults.value("drop_join_replies"), left);
        // Zero ends the dropping for both rows. The next join uses the same connection and topic,
        // so it also shows that the unanswered attempts did not block either.
        QVERIFY(m_sandbox.dropRealtimeJoinReplies(0));
        const QString joinRef = peer.join(topic, {}, QString::fromUtf8(m_token));
        QCOMPARE(peer.waitForReply(joinRef).payload.value("status").toString(), QStringLiteral("ok"));
    }
};

// A QCoreApplication is created, without a window system; the sockets, signal spies and QTRY
// checks rely on its event loop.
QTEST_GUILESS_MAIN(TestSandboxNetwork)
#include "tst_sandbox_network.moc"
