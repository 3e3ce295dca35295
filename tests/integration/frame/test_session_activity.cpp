#include "frame/session_activity.h"
#include "frame/sync_progress_store.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/activity_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/sync_api.h"
#include "fixtures/event_loop_gaps.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/time_budget.h"

#include <QSignalSpy>
#include <QTest>
#include <QCoro/QCoroTask>

using namespace tarvexa;
using namespace std::chrono_literals;
using testing::SandboxInstance;

namespace {

// The fixed waits in the tests are chosen against these periods, so change both together. Waiting
// 900 ms covers two heartbeats, and 400 ms covers two complete periods or four polls.
SyncTiming fastTiming()
{
    SyncTiming timing;
    timing.reconnectStep = 20ms;
    timing.pollInterval = 100ms;
    timing.completeVisibleFor = 200ms;
    timing.heartbeatInterval = 400ms;
    return timing;
}

} // namespace

// The background work of a signed-in user against the sandbox's sync channel and heartbeat.
class TestSessionActivity : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // Members are built in this order because each takes pointers to earlier ones. The lambdas
    // capture this, so a Client has to stay where it was constructed.
    struct Client
    {
        MemorySessionStore store;
        AuthClient auth;
        BackendClient backend;
        SyncProgressStore sync;
        SessionActivity activity;

        explicit Client(const SandboxInstance &sandbox)
            : auth(sandbox.authUrl(), sandbox.anonKey(), &store)
            , backend(sandbox.backendUrl(), &auth)
            , sync(SyncProgressStore::webSocketBase(sandbox.backendUrl()),
                   [this] { return SyncApi(backend).progress(); })
            , activity(&auth, &sync, [this] { return ActivityApi(backend).heartbeat(); })
        {
            // Set in the constructor so that the short periods are in place before a test calls
            // start().
            activity.setTiming(fastTiming());
        }
    };

    // A fresh address starts the server's counters at zero, which lets the tests compare exact
    // counts.
    QString newUser()
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("sync"));
        m_sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty"));
        return email;
    }

    // Encoding the address keeps characters such as + from being read as query syntax.
    QJsonObject activityOf(const QString &email)
    {
        return m_sandbox.request("GET", QStringLiteral("/__sandbox/activity?email=") + QUrl::toPercentEncoding(email));
    }

    // One command can carry several orders for the user named in it, such as refuse together with
    // poll_progress.
    QJsonObject sync(const QJsonObject &command)
    {
        return m_sandbox.request("POST", QStringLiteral("/__sandbox/sync"), command);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void signInStartsChannelAndHeartbeatSignOutStopsThem()
    {
        const QString email = newUser();
        Client client(m_sandbox);
        client.activity.start();
        QVERIFY(!client.activity.heartbeatRunning());

        QCoro::waitFor(client.auth.signInWithEmail(email, QStringLiteral("secret-pass")));
        QTRY_VERIFY(client.sync.connected());
        QVERIFY(client.activity.heartbeatRunning());
        QTRY_COMPARE(activityOf(email).value("heartbeats").toInt(), 1);
        // The next one follows one period later, not at once.
        QTRY_COMPARE_WITH_TIMEOUT(activityOf(email).value("heartbeats").toInt(), 2, 3000);

        QCoro::waitFor(client.auth.signOut());
        QVERIFY(!client.activity.heartbeatRunning());
        QVERIFY(!client.sync.connected());
        const int after = activityOf(email).value("heartbeats").toInt();
        // Another user's client, signed in after this one left and beating at the same pace,
        // has beaten three times once two of this one's periods have passed.
        const QString witness = newUser();
        Client other(m_sandbox);
        other.activity.start();
        QCoro::waitFor(other.auth.signInWithEmail(witness, QStringLiteral("secret-pass")));
        QTRY_COMPARE_WITH_TIMEOUT(activityOf(witness).value("heartbeats").toInt(), 3, 5000);
        QCOMPARE(activityOf(email).value("heartbeats").toInt(), after);
        QTRY_COMPARE(activityOf(email).value("sync_connections").toInt(), 0);
    }

    void progressPingAndComplete()
    {
        const QString email = newUser();
        Client client(m_sandbox);
        client.activity.start();
        QCoro::waitFor(client.auth.signInWithEmail(email, QStringLiteral("secret-pass")));
        QTRY_VERIFY(client.sync.connected());

        sync({{"email", email}, {"push", QJsonObject{{"stage", "tagging"}, {"percentage", 40}, {"message", "Tagging 4 of 10"}}}});
        QTRY_VERIFY(client.sync.isSyncing());
        QCOMPARE(client.sync.stage(), QStringLiteral("tagging"));
        QCOMPARE(client.sync.percentage(), 40);
        QCOMPARE(client.sync.message(), QStringLiteral("Tagging 4 of 10"));

        // A ping is answered and leaves the panel as it was.
        sync({{"email", email}, {"ping", true}});
        QTRY_COMPARE(activityOf(email).value("sync_pongs").toInt(), 1);
        QCOMPARE(client.sync.stage(), QStringLiteral("tagging"));

        // A frame that is not JSON is dropped with a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[SyncStore\\] Failed to parse message:"));
        sync({{"email", email}, {"push", "not json {"}});
        // Frames are read in order: once a later ping is answered, the bad one was handled.
        sync({{"email", email}, {"ping", true}});
        QTRY_COMPARE(activityOf(email).value("sync_pongs").toInt(), 2);
        QCOMPARE(client.sync.stage(), QStringLiteral("tagging"));

        sync({{"email", email}, {"push", QJsonObject{{"stage", "complete"}}}});
        QTRY_COMPARE(client.sync.stage(), QStringLiteral("complete"));
        QVERIFY(!client.sync.isSyncing());
        QVERIFY(client.sync.lastSync().isValid());
        QVERIFY(client.sync.barColor().isEmpty());
        // The complete view stays for its period, then the panel empties.
        QTRY_VERIFY(!client.sync.progress().has_value());
        QVERIFY(client.sync.connected());

        // A sync that starts again within that period stays shown past it.
        sync({{"email", email}, {"push", QJsonObject{{"stage", "complete"}}}});
        QTRY_COMPARE(client.sync.stage(), QStringLiteral("complete"));
        sync({{"email", email}, {"push", QJsonObject{{"stage", "fetching"}, {"percentage", 5}}}});
        QTRY_COMPARE(client.sync.stage(), QStringLiteral("fetching"));
        // Two more heartbeats take at least one heartbeat period, twice the complete view's.
        const int beats = activityOf(email).value("heartbeats").toInt();
        QTRY_VERIFY_WITH_TIMEOUT(activityOf(email).value("heartbeats").toInt() >= beats + 2, 5000);
        QCOMPARE(client.sync.stage(), QStringLiteral("fetching"));
    }

    // A peer that sends too much: a long message reaches the panel as one short line, and
    // one over the size limit closes the socket as soon as its length is read (the window
    // keeps turning), is said once, and the channel reconnects and goes on.
    void longAndOversizedMessages()
    {
        const QString email = newUser();
        Client client(m_sandbox);
        client.activity.start();
        QCoro::waitFor(client.auth.signInWithEmail(email, QStringLiteral("secret-pass")));
        QTRY_VERIFY(client.sync.connected());

        const QString longLine = QString(QStringLiteral("Fetching ")) + QString(300'000, u'x');
        sync({{"email", email}, {"push", QJsonObject{{"stage", "fetching"}, {"message", longLine + "\nsecond line"}}}});
        QTRY_COMPARE(client.sync.stage(), QStringLiteral("fetching"));
        QVERIFY(client.sync.message().startsWith(QStringLiteral("Fetching xxx")));
        QVERIFY2(client.sync.message().size() <= 200, qPrintable(QString::number(client.sync.message().size())));
        QVERIFY(client.sync.message().endsWith(u'…'));
        QVERIFY(!client.sync.message().contains(u'\n'));

        const int accepted = activityOf(email).value("sync_connections_accepted").toInt();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[SyncStore\\] WebSocket closed: a message over"));
        QTest::failOnWarning(QRegularExpression("WebSocket closed: a message over"));
        const QString huge = QString(10 * 1024 * 1024, u'y');
        testing::EventLoopGaps gaps;
        sync({{"email", email}, {"push", huge}});
        QTRY_VERIFY_WITH_TIMEOUT(activityOf(email).value("sync_connections_accepted").toInt() > accepted, 10000);
        QTRY_VERIFY(client.sync.connected());
        QVERIFY2(gaps.longestMs() < 200 * testing::kBuildSlowdown, qPrintable(QString::number(gaps.longestMs())));
        sync({{"email", email}, {"push", QJsonObject{{"stage", "tagging"}, {"message", "Tagging 1 of 2"}}}});
        QTRY_COMPARE(client.sync.message(), QStringLiteral("Tagging 1 of 2"));
        QVERIFY(!client.sync.isPolling());
    }

    void fiveFailedReconnectsFallBackToPolling()
    {
        const QString email = newUser();
        Client client(m_sandbox);
        client.activity.start();
        QCoro::waitFor(client.auth.signInWithEmail(email, QStringLiteral("secret-pass")));
        QTRY_VERIFY(client.sync.connected());
        QCOMPARE(activityOf(email).value("sync_connections_accepted").toInt(), 1);

        sync({{"email", email}, {"refuse", true},
              {"poll_progress", QJsonObject{{"stage", "storing"}, {"percentage", 70}}}});
        QTest::ignoreMessage(QtWarningMsg, "[SyncStore] Max reconnect attempts reached, falling back to polling");
        sync({{"email", email}, {"close", true}});
        // The first connection and five reconnects (20, 40, 60, 80, 100 ms apart), then no more.
        QTRY_COMPARE_WITH_TIMEOUT(activityOf(email).value("sync_upgrade_requests").toInt(), 6, 5000);
        QTRY_COMPARE(client.sync.reconnectAttempts(), 5);
        QVERIFY(client.sync.isPolling());
        QVERIFY(!client.sync.connected());
        QTRY_COMPARE(client.sync.stage(), QStringLiteral("storing"));
        QCOMPARE(client.sync.percentage(), 70);
        // Four more answers of the poll, each read by a poll of its own, take at least three
        // poll periods: past the time a sixth reconnect would have come.
        for (int percentage = 71; percentage <= 74; ++percentage) {
            sync({{"email", email}, {"poll_progress", QJsonObject{{"stage", "storing"}, {"percentage", percentage}}}});
            QTRY_COMPARE(client.sync.percentage(), percentage);
        }
        QVERIFY(client.sync.isPolling());
        QCOMPARE(activityOf(email).value("sync_upgrade_requests").toInt(), 6);
        QCOMPARE(activityOf(email).value("sync_connections_accepted").toInt(), 1);
    }

    void renewedTokenReconnects()
    {
        const QString email = newUser();
        Client client(m_sandbox);
        client.activity.start();
        QCoro::waitFor(client.auth.signInWithEmail(email, QStringLiteral("secret-pass")));
        // The first connection must be counted before the refresh, or the second could not be told
        // from it.
        QTRY_COMPARE(activityOf(email).value("sync_connections_accepted").toInt(), 1);

        QCoro::waitFor(client.auth.refreshSession());
        QTRY_COMPARE(activityOf(email).value("sync_connections_accepted").toInt(), 2);
        QTRY_VERIFY(client.sync.connected());
        // The accepted count is a running total, while this one counts open connections: 1 means
        // the old socket was closed.
        QTRY_COMPARE(activityOf(email).value("sync_connections").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionActivity)
#include "test_session_activity.moc"
