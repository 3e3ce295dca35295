/*
 * Checks the one-place store that holds a message for the agent until somebody takes it. Posting
 * fills the place and emits a signal, and take() hands the message over and empties it, so a
 * second take() returns nothing.
 */
#include "frame/pending_agent_message.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestPendingAgentMessage : public QObject
{
    Q_OBJECT

private slots:
    void takenExactlyOnce()
    {
        PendingAgentMessage store;
        QSignalSpy posted(&store, &PendingAgentMessage::posted);
        // Read before posting, so the message's timestamp in milliseconds can be equal or later
        // but never earlier.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        store.postAgentMessage(QStringLiteral("Reply politely"));
        QCOMPARE(posted.count(), 1);
        QVERIFY(store.waiting());
        const std::optional<AgentMessage> first = store.take();
        QVERIFY(first.has_value());
        QCOMPARE(first->text, QStringLiteral("Reply politely"));
        QVERIFY(first->hidden); // hidden unless said otherwise
        QVERIFY(first->timestamp >= before);
        QVERIFY(!store.take().has_value());
        QVERIFY(!store.waiting());
    }

    // Nobody took the first one yet: the newer one replaces it.
    void laterPostReplaces()
    {
        PendingAgentMessage store;
        store.postAgentMessage(QStringLiteral("one"), true);
        // The hidden flag differs between the two posts, which shows that the whole message is
        // replaced and not just its text.
        store.postAgentMessage(QStringLiteral("two"), false);
        const std::optional<AgentMessage> taken = store.take();
        QCOMPARE(taken->text, QStringLiteral("two"));
        QVERIFY(!taken->hidden);
        QVERIFY(!store.take().has_value());
    }
};

QTEST_GUILESS_MAIN(TestPendingAgentMessage)
#include "test_pending_agent_message.moc"
