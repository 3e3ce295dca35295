#include "chat/chat_turn_queue.h"

#include <QTest>
#include <QCoro/QCoroSignal>

using namespace tarvexa;

namespace {

// Holds each turn until the test lets it finish, as a model's answer would.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

} // namespace

class TestChatTurnQueue : public QObject
{
    Q_OBJECT

    Gate m_gate;
    QStringList m_log;
    bool m_ready = true;

    std::unique_ptr<ChatTurnQueue> queue()
    {
        return std::make_unique<ChatTurnQueue>(
            [this](ChatTurnQueue::Turn turn) -> QCoro::Task<void> {
                m_log << QStringLiteral("start ") + turn.text;
                co_await qCoro(&m_gate, &Gate::opened);
                m_log << QStringLiteral("end ") + turn.text;
            },
            [this] { return m_ready; });
    }

private slots:
    void init()
    {
        m_log.clear();
        m_ready = true;
    }

    // A turn posted while another runs waits for it to end.
    void turnsRunOneAtATimeInOrder()
    {
        auto turns = queue();
        turns->enqueue({QStringLiteral("a"), false});
        turns->enqueue({QStringLiteral("b"), true});
        QCOMPARE(m_log, QStringList{QStringLiteral("start a")});
        QVERIFY(!turns->isEmpty());
        Q_EMIT m_gate.opened();
        QTRY_COMPARE(m_log, (QStringList{QStringLiteral("start a"), QStringLiteral("end a"), QStringLiteral("start b")}));
        QVERIFY(turns->isEmpty());
        Q_EMIT m_gate.opened();
        QTRY_COMPARE(m_log.size(), 4);
        QCOMPARE(m_log.last(), QStringLiteral("end b"));
    }

    // Clearing drops what waits and lets the running turn end without a successor; the next
    // turn starts at once.
    void clearDropsWaitingTurns()
    {
        auto turns = queue();
        turns->enqueue({QStringLiteral("a"), false});
        turns->enqueue({QStringLiteral("b"), false});
        turns->clear();
        QVERIFY(turns->isEmpty());
        turns->enqueue({QStringLiteral("c"), false});
        QCOMPARE(m_log, (QStringList{QStringLiteral("start a"), QStringLiteral("start c")}));
        Q_EMIT m_gate.opened(); // ends a and c together: both wait on the same gate
        QTRY_COMPARE(m_log, (QStringList{QStringLiteral("start a"), QStringLiteral("start c"), QStringLiteral("end a"),
                                     QStringLiteral("end c")}));
        QVERIFY(turns->isEmpty());
    }

    // Without a model nothing runs; what was queued goes with the next turn once there is one.
    void turnsWaitUntilReady()
    {
        auto turns = queue();
        m_ready = false;
        turns->enqueue({QStringLiteral("a"), false});
        QVERIFY(m_log.isEmpty());
        QVERIFY(!turns->isEmpty());
        m_ready = true;
        turns->enqueue({QStringLiteral("b"), false});
        QCOMPARE(m_log, QStringList{QStringLiteral("start a")});
        Q_EMIT m_gate.opened();
        QTRY_COMPARE(m_log.size(), 3);
        Q_EMIT m_gate.opened();
        QTRY_COMPARE(m_log, (QStringList{QStringLiteral("start a"), QStringLiteral("end a"), QStringLiteral("start b"),
                                     QStringLiteral("end b")}));
    }
};

QTEST_GUILESS_MAIN(TestChatTurnQueue)
#include "test_chat_turn_queue.moc"
