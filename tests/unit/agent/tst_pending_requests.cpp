/*
 * Takes requests through their whole life without a server: add() gives an id, result() gives the
 * task for its answer, and settle(), fail(), closeAll() or the timeout ends it. Most tests take
 * the task first, end the request and only then await, so the ending has to be kept for whoever
 * awaits it later. outcome() turns a result or a failure into one string, which lets both be
 * compared alike. The literal ids in the messages depend on each test making a fresh
 * PendingRequests that counts from one.
 */
#include "services/agent/pending_requests.h"

#include "fixtures/task_wait.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using tarvexa::agent::McpClosedError;
using tarvexa::agent::McpError;
using tarvexa::agent::PendingRequests;
using tarvexa::testing::awaitTask;

namespace {

// Text that does not parse gives an empty object, so a mistyped message reaches settle() without
// an id and is refused there rather than reported as bad JSON.
QJsonObject parseObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// What a waiting request ended with: its result as JSON, or "error: <message>".
QString outcome(QCoro::Task<QJsonValue> &&task, int timeoutMs = 5000)
{
    // McpClosedError has to land in this catch too: closeAll() expects its message here with the
    // same "error: " prefix.
    try {
        // The default limit of 5000 ms lies between the 150 ms of ownTimeouts(), which must run
        // out by itself, and the 30 s of the other tests, which must not be waited for.
        const QJsonValue value = awaitTask(std::move(task), timeoutMs);
        // A result that is no object would print as {}, so the messages here carry object results
        // only. Compact output has no spaces, which is why the expected literals have none.
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    } catch (const McpError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class TestPendingRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void idsCountFromOne()
    {
        PendingRequests pending(30s);
        QCOMPARE(pending.add(), qint64(1));
        QCOMPARE(pending.add(), qint64(2));
        // lastId() is the id handed out last, not the next one, and it counts ids for which
        // result() was never called.
        QCOMPARE(pending.lastId(), qint64(2));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("result") << QByteArray(R"({"jsonrpc":"2.0","id":1,"result":{"tools":[]}})")
                                << R"({"tools":[]})";
        QTest::newRow("error message") << QByteArray(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unknown tool: x"}})")
                                       << "error: Unknown tool: x";
        // Without a message the failure text falls back to "MCP error"; the code -32603 does not
        // show up in it.
        QTest::newRow("error without message") << QByteArray(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603}})")
                                               << "error: MCP error";
    }

    void answers()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        PendingRequests pending(30s);
        const qint64 id = pending.add();
        // The task is taken before the answer arrives and awaited after it, as with a reply that
        // comes in while the caller is busy.
        auto answer = pending.result(id);
        QVERIFY(pending.settle(parseObject(message)));
        QCOMPARE(outcome(std::move(answer)), expected);
        QCOMPARE(pending.waitingCount(), 0);
    }

    // Several wait at once; answers in another order reach the right request, and what is not
    // an answer to a waiting request is left alone.
    void matchedOnlyById()
    {
        PendingRequests pending(30s);
        const qint64 first = pending.add();
        auto firstAnswer = pending.result(first);
        const qint64 second = pending.add();
        auto secondAnswer = pending.result(second);

        // Three messages that must not match: an id nobody asked for, a notification without an
        // id, and the string "1", which is not the number 1.
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","id":99,"result":{}})")));
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","method":"notifications/tools/list_changed"})")));
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","id":"1","result":{}})")));
        // The server asking us something with an id of ours is no answer.
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","id":1,"method":"ping"})")));
        // The refused messages must not have used up an entry, or the real answers below would
        // find nothing.
        QCOMPARE(pending.waitingCount(), 2);

        // Answered in reverse order, with n repeating the id, so swapped answers would show in the
        // comparison.
        QVERIFY(pending.settle(parseObject(R"({"jsonrpc":"2.0","id":2,"result":{"n":2}})")));
        QVERIFY(pending.settle(parseObject(R"({"jsonrpc":"2.0","id":1,"result":{"n":1}})")));
        QCOMPARE(outcome(std::move(firstAnswer)), QStringLiteral(R"({"n":1})"));
        QCOMPARE(outcome(std::move(secondAnswer)), QStringLiteral(R"({"n":2})"));
    }

    // Each request has its own timer: a later one still waits when an earlier one times out,
    // and a late answer for the timed-out one is ignored.
    void ownTimeouts()
    {
        PendingRequests pending(150ms);
        const qint64 early = pending.add();
        auto earlyAnswer = pending.result(early);
        // The early request is due at about 150 ms and the late one, added at about 100 ms, at
        // about 250 ms.
        QTest::qWait(100);
        const qint64 late = pending.add();
        auto lateAnswer = pending.result(late);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(outcome(std::move(earlyAnswer)), QStringLiteral("error: MCP request timeout"));
        // The clock starts at about 100 ms, so the early request should end near 50 ms on it. One
        // timer restarted by the second request would need about 150 ms, which the limit of 140
        // tells apart.
        QVERIFY(clock.elapsed() < 140);
        QCOMPARE(pending.waitingCount(), 1);
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","id":1,"result":{}})")));
        QVERIFY(pending.settle(parseObject(R"({"jsonrpc":"2.0","id":2,"result":{"ok":true}})")));
        QCOMPARE(outcome(std::move(lateAnswer)), QStringLiteral(R"({"ok":true})"));
    }

    void failedPost()
    {
        PendingRequests pending(30s);
        const qint64 id = pending.add();
        auto answer = pending.result(id);
        // The text given to fail() becomes the message unchanged, and the entry is gone, so the
        // answer that follows is refused.
        pending.fail(id, QStringLiteral("MCP request failed: 404"));
        QCOMPARE(outcome(std::move(answer)), QStringLiteral("error: MCP request failed: 404"));
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","id":1,"result":{}})")));
    }

    // Closing ends every waiting request with the "closed" failure: a coroutine awaiting one runs
    // on past its co_await, one not yet awaited holds the failure, and late answers find nothing.
    void closeAll()
    {
        PendingRequests pending(30s);
        const qint64 awaited = pending.add();
        QString awaitedFailure;
        // The closure needs a name that outlives the coroutine, because a coroutine lambda's
        // captures live in the closure and not in the coroutine frame. The task is taken by value
        // so that the frame owns it.
        auto awaitAnswer = [&](QCoro::Task<QJsonValue> answer) -> QCoro::Task<> {
            try {
                co_await std::move(answer);
                awaitedFailure = QStringLiteral("answered");
            } catch (const McpClosedError &error) {
                awaitedFailure = error.message();
            }
        };
        // A QCoro task starts at once, so the coroutine is already waiting at its co_await when
        // closeAll() is called.
        QCoro::Task<> awaiting = awaitAnswer(pending.result(awaited));
        const qint64 held = pending.add();
        auto heldAnswer = pending.result(held);

        pending.closeAll();
        QCOMPARE(pending.waitingCount(), 0);
        // Runs the event loop until the text is there, so the coroutine may also resume after
        // closeAll() has returned.
        QTRY_COMPARE(awaitedFailure, QStringLiteral("Tool connection closed"));
        QCOMPARE(outcome(std::move(heldAnswer)), QStringLiteral("error: Tool connection closed"));
        QVERIFY(!pending.settle(parseObject(R"({"jsonrpc":"2.0","id":1,"result":{}})")));
        // Closing does not restart the count: ids 1 and 2 are used, so the next is 3 and a late
        // answer to an old id cannot match a new request.
        QCOMPARE(pending.add(), qint64(3));
    }
};

// The timeouts need an event loop but no display, so a core application is enough. The moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPendingRequests)
#include "tst_pending_requests.moc"
