/*
 * Runs a RealtimeClient against a live sandbox server and checks how its channels join, rejoin,
 * time out, renew their token and close. One sandbox serves the whole run, while init() makes a
 * new signed-in mailbox with a single email for each test. A test binds a channel to updates of
 * that mailbox's emails, attaches its spies or StatusLog, and only then subscribes, so that no
 * status is missed. It then changes the email through the data API and waits for the change to
 * arrive over the socket. Faults, latency and the token clock are set on the sandbox, so the
 * client under test meets them as server behaviour.
 */
#include "signed_in_mailbox.h"
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/data/realtime_channel.h"
#include "services/data/realtime_client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::data;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignedInMailbox;
using tarvexa::testing::awaitTask;

namespace {

using Status = RealtimeChannel::Status;

// Real clocks at 1/20: heartbeats every 1.25 s, joins time out after 0.5 s.
RealtimeTiming fastTiming()
{
    return RealtimeTiming().scaled(0.05);
}

// Every status a channel reports, with when it came.
struct StatusLog
{
    QList<Status> statuses;
    QList<qint64> times;
    QElapsedTimer clock;

    // The lambda writes through this, so a log must stay where it was built: signals would not
    // reach a copy. The clock starts with the log, and only differences between its times mean
    // anything.
    explicit StatusLog(RealtimeChannel *channel)
    {
        clock.start();
        QObject::connect(channel, &RealtimeChannel::statusChanged, channel, [this](Status status) {
            statuses.append(status);
            times.append(clock.elapsed());
        });
    }
    int count(Status status) const { return int(statuses.count(status)); }
};

// Each spy entry is one emission with the status as its first argument. The count runs from the
// moment the spy was made, so a channel that joins, drops and joins again gives 2 for Subscribed.
int countStatus(const QSignalSpy &spy, Status status)
{
    int n = 0;
    for (const QList<QVariant> &args : spy)
        n += args.at(0).value<Status>() == status ? 1 : 0;
    return n;
}

} // namespace

class TestRealtimeClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joinAndReceiveChange_data();
    void joinAndReceiveChange();
    void rejoinsAfterDroppedSocket();
    void refusedJoinRejoinsWithBackOff();
    void unansweredJoinRejoins();
    void lateCloseOfAbandonedJoinIsIgnored();
    void tokenPushedAfterRefresh_data();
    void tokenPushedAfterRefresh();
    void removeChannels_data();
    void removeChannels();

private:
    RealtimeChannel *subscribeToEmails(RealtimeClient &client, const QString &name);
    void touchEmail(const QString &subject);

    // Started once in initTestCase() and shared by the tests, so what one test sets on it lasts
    // until something sets it back.
    SandboxInstance m_sandbox;
    // Replaced for each test. The RealtimeClient of a test is a local built on this box's auth, so
    // it is gone before cleanup() resets the box.
    std::unique_ptr<SignedInMailbox> m_box;
    // The one email that init() inserts and touchEmail() updates.
    QString m_emailId;
};

void TestRealtimeClient::initTestCase()
{
    // The spies keep the argument of changeReceived in a QVariant, from which the tests read a
    // PostgresChange back.
    qRegisterMetaType<PostgresChange>();
    QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
}

void TestRealtimeClient::init()
{
    QString error;
    m_box = SignedInMailbox::create(m_sandbox, &error);
    // A failure here makes Qt Test skip the test function, so the tests can use m_box without
    // checking it.
    QVERIFY2(m_box, qPrintable(error));
    const QString board = m_box->createBoard(QStringLiteral("Live"));
    m_emailId = m_box->insertEmails({QJsonObject{{"subject", "first"}, {"board_id", board}}}).first();
}

void TestRealtimeClient::cleanup()
{
    // Cleanup also runs after a test that stopped at a failed check. The sandbox lives on, so a
    // fault or clock offset left behind would reach the next test.
    m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{});
    QVERIFY(m_sandbox.setTokenClockOffset(0));
    m_box.reset();
}

// Gets the channel and binds it, but does not join: the caller attaches its spies first and then
// calls subscribe().
RealtimeChannel *TestRealtimeClient::subscribeToEmails(RealtimeClient &client, const QString &name)
{
    RealtimeChannel *channel = client.channel(name);
    ChangeBinding binding;
    binding.event = QStringLiteral("UPDATE");
    binding.table = QStringLiteral("emails");
    // Matches rows by the mailbox address, so updates to another user's emails are not asked for.
    binding.filter = QStringLiteral("user_id=eq.") + m_box->email;
    channel->onPostgresChanges(binding);
    return channel;
}

// Returns once the update itself is done. The change notice travels separately over the socket, so
// callers still have to wait for it.
void TestRealtimeClient::touchEmail(const QString &subject)
{
    TableQuery target(QStringLiteral("emails"));
    target.eq(QStringLiteral("id"), m_emailId);
    QJsonObject changes;
    changes.insert(QStringLiteral("subject"), subject);
    awaitTask(m_box->client.update(std::move(target), std::move(changes)));
}

void TestRealtimeClient::joinAndReceiveChange_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("vsn 1.0.0") << 1;
    QTest::newRow("vsn 2.0.0") << 2;
}

void TestRealtimeClient::joinAndReceiveChange()
{
    QFETCH(int, version);
    RealtimeClient client(m_box->auth, fastTiming(), version == 1 ? PhoenixVersion::V1 : PhoenixVersion::V2);
    RealtimeChannel *channel = subscribeToEmails(client, QStringLiteral("mailbox-") + m_box->email);
    QSignalSpy status(channel, &RealtimeChannel::statusChanged);
    QSignalSpy changes(channel, &RealtimeChannel::changeReceived);
    channel->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(countStatus(status, Status::Subscribed), 1, 10000);

    touchEmail(QStringLiteral("second"));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);
    const auto change = changes.first().first().value<PostgresChange>();
    QCOMPARE(change.type, QStringLiteral("UPDATE"));
    QCOMPARE(change.table, QStringLiteral("emails"));
    QCOMPARE(change.record.value("id").toString(), m_emailId);
    QCOMPARE(change.record.value("subject").toString(), QStringLiteral("second"));
    QCOMPARE(channel->state(), RealtimeChannel::State::Joined);

    // Heartbeats are answered: the socket outlives several intervals without reconnecting.
    QSignalSpy connected(&client, &RealtimeClient::connectedChanged);
    // Three intervals of 1250 ms make 3750 ms, well within the 10 s limit of the wait below. That
    // wait keeps the event loop turning, without which no heartbeat would be sent or answered.
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + 3 * client.timing().heartbeatInterval.count();
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() > until, 10000);
    // The spy was made after the join, so the first connect is not in it and a single drop or
    // reconnect would show.
    QCOMPARE(connected.count(), 0);
    QCOMPARE(countStatus(status, Status::ChannelError), 0);
}

void TestRealtimeClient::rejoinsAfterDroppedSocket()
{
    RealtimeClient client(m_box->auth, fastTiming());
    RealtimeChannel *channel = subscribeToEmails(client, QStringLiteral("mailbox-drop"));
    QSignalSpy status(channel, &RealtimeChannel::statusChanged);
    QSignalSpy changes(channel, &RealtimeChannel::changeReceived);
    channel->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(countStatus(status, Status::Subscribed), 1, 10000);

    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{{"drop_sockets", true}}));
    // At least one, since the fault stays on while the client retries and further errors may
    // follow.
    QTRY_VERIFY_WITH_TIMEOUT(countStatus(status, Status::ChannelError) >= 1, 10000);
    QVERIFY(!client.isConnected());
    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{{"drop_sockets", false}}));

    // The total includes the first join. The test calls subscribe() once, so the second Subscribed
    // comes from the client's own rejoin.
    QTRY_COMPARE_WITH_TIMEOUT(countStatus(status, Status::Subscribed), 2, 15000);
    touchEmail(QStringLiteral("after reconnect"));
    // Arrives only if the rejoin carried the binding again, as the test does not bind a second
    // time.
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);
}

void TestRealtimeClient::refusedJoinRejoinsWithBackOff()
{
    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{{"refuse_joins", true}}));
    // Back-off of 100, 200, 500, 1000, 1000 ms.
    const RealtimeTiming timing = RealtimeTiming().scaled(0.1);
    RealtimeClient client(m_box->auth, timing);
    RealtimeChannel *channel = subscribeToEmails(client, QStringLiteral("mailbox-refused"));
    StatusLog log(channel);
    QSignalSpy connected(&client, &RealtimeClient::connectedChanged);
    // Two more errors than there are delays: four delays give six refusals and five gaps, so the
    // last gap shows the final delay being repeated.
    const int refusals = int(timing.rejoinDelays.size()) + 2;
    // One call covers one message, and an expected message that never comes fails the test.
    for (int i = 0; i < refusals; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Channel mailbox-refused CHANNEL_ERROR"));
    channel->subscribe();
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Status::ChannelError) >= refusals, 20000);
    QCOMPARE(log.count(Status::Subscribed), 0);
    QCOMPARE(connected.count(), 1); // every rejoin on the one socket

    // Each retry waits its step; after the last step the wait stays there.
    for (int i = 0; i + 1 < refusals; ++i) {
        // Runs from one error to the next, so it holds the wait and also the round trip of the
        // refused join.
        const qint64 gap = log.times.at(i + 1) - log.times.at(i);
        const qint64 step = RealtimeTiming::step(timing.rejoinDelays, i).count();
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(gap >= step * 9 / 10, qPrintable(QStringLiteral("retry %1 after %2 ms").arg(i).arg(gap)));
        // The extra second leaves room for that round trip. For i = 2 the step is 500 ms, so a gap
        // from 450 up to 1499 ms passes.
        QVERIFY2(gap < step + 1000, qPrintable(QStringLiteral("retry %1 after %2 ms").arg(i).arg(gap)));
    }

    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{{"refuse_joins", false}}));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Status::Subscribed), 1, 10000);
    QCOMPARE(channel->state(), RealtimeChannel::State::Joined);
    QSignalSpy changes(channel, &RealtimeChannel::changeReceived);
    touchEmail(QStringLiteral("after refusals"));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);

    // A channel its owner left does not come back.
    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{{"refuse_joins", true}}));
    client.removeChannel(channel);
    // Taken after the removal, so it already counts the Closed that removeChannel() reports before
    // it returns.
    const int reported = int(log.statuses.size());
    // Three times the longest delay, 3 s here. Joins are refused again, so a rejoin in that time
    // would add a ChannelError to the log.
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + 3 * timing.rejoinDelays.last().count();
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() > until, 10000);
    QCOMPARE(log.statuses.size(), reported);
    QCOMPARE(log.statuses.last(), Status::Closed);
}

void TestRealtimeClient::unansweredJoinRejoins()
{
    // Set before the client exists, so the two lost replies are those of its first two joins and
    // the third is answered.
    QVERIFY2(m_sandbox.dropRealtimeJoinReplies(2), qPrintable(m_sandbox.errorString()));
    RealtimeClient client(m_box->auth, fastTiming());
    RealtimeChannel *channel = subscribeToEmails(client, QStringLiteral("mailbox-unanswered"));
    StatusLog log(channel);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Channel mailbox-unanswered TIMED_OUT"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Channel mailbox-unanswered TIMED_OUT"));
    channel->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Status::Subscribed), 1, 15000);
    // Compares the whole sequence, so a stray ChannelError or Closed between the attempts fails as
    // well.
    QCOMPARE(log.statuses, (QList<Status>{Status::TimedOut, Status::TimedOut, Status::Subscribed}));

    QSignalSpy changes(channel, &RealtimeChannel::changeReceived);
    touchEmail(QStringLiteral("after lost joins"));
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);
}

void TestRealtimeClient::lateCloseOfAbandonedJoinIsIgnored()
{
    // A slow link: the join's reply comes after the join timed out, and the server's close of
    // that join (answering the client's leave) comes while the client waits to rejoin. That close
    // belongs to the abandoned join, not to the channel.
    RealtimeTiming timing;
    // Half the 600 ms latency set below, so the join is bound to time out before its reply can
    // arrive.
    timing.pushTimeout = std::chrono::milliseconds(300);
    timing.rejoinDelays = {std::chrono::milliseconds(2000)};
    RealtimeClient client(m_box->auth, timing);
    // The socket opens before the link turns slow, held open by another channel.
    RealtimeChannel *keeper = subscribeToEmails(client, QStringLiteral("mailbox-keeper"));
    StatusLog keeperLog(keeper);
    QSignalSpy connected(&client, &RealtimeClient::connectedChanged);
    keeper->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(keeperLog.count(Status::Subscribed), 1, 10000);
    RealtimeChannel *channel = subscribeToEmails(client, QStringLiteral("mailbox-slow"));
    StatusLog slowLog(channel);

    QVERIFY2(m_sandbox.setLatency(600), qPrintable(m_sandbox.errorString()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Channel mailbox-slow TIMED_OUT"));
    channel->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(slowLog.count(Status::TimedOut), 1, 5000);
    // The late reply and close are on their way; the rejoin is due at 2 s.
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + 1500;
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() > until, 5000);
    // The link is fast again about 500 ms before the rejoin, which must be answered within the 300
    // ms push timeout.
    QVERIFY2(m_sandbox.setLatency(0), qPrintable(m_sandbox.errorString()));

    QTRY_COMPARE_WITH_TIMEOUT(slowLog.count(Status::Subscribed), 1, 10000);
    // Had the late close been taken for the channel's own, a Closed would stand between these two.
    QCOMPARE(slowLog.statuses, (QList<Status>{Status::TimedOut, Status::Subscribed}));
    // The spy predates the keeper's join, so the 1 is the first connect: the timeout did not cost
    // the shared socket.
    QCOMPARE(connected.count(), 1);
}

void TestRealtimeClient::tokenPushedAfterRefresh_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::newRow("refreshed token keeps the channel") << true;
    QTest::newRow("expired token closes it") << false;
}

void TestRealtimeClient::tokenPushedAfterRefresh()
{
    QFETCH(bool, refresh);
    const qint64 firstExpiry = m_box->auth.currentSession()->expiresAt;
    RealtimeClient client(m_box->auth, fastTiming());
    RealtimeChannel *channel = subscribeToEmails(client, QStringLiteral("notifications-") + m_box->email);
    QSignalSpy status(channel, &RealtimeChannel::statusChanged);
    QSignalSpy changes(channel, &RealtimeChannel::changeReceived);
    channel->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(countStatus(status, Status::Subscribed), 1, 10000);

    // Gives the end of the token the sandbox holds for this user's channel, or -1 unless exactly
    // one channel is listed. As -1 is below any real expiry, a missing channel can't pass the
    // "later than firstExpiry" checks.
    const auto heldTokenEnd = [this] {
        const QJsonArray held = m_sandbox.realtimeChannels(m_box->email);
        return held.size() == 1 ? held.at(0).toObject().value(QStringLiteral("token_expires_at")).toInteger() : -1;
    };
    if (refresh) {
        // Renewed half an hour on, on the sandbox's token clock (the first token still good), so
        // the new token outlives the first.
        QVERIFY(m_sandbox.setTokenClockOffset(1800));
        awaitTask(m_box->auth.refreshSession());
        QVERIFY(m_box->auth.currentSession()->expiresAt > firstExpiry);
        // Nothing answers a pushed token; the sandbox's view of the channel shows it arrived.
        QTRY_VERIFY_WITH_TIMEOUT(heldTokenEnd() > firstExpiry, 5000);
    }
    // The sandbox's clock passes the first token's end: it decides before answering.
    QVERIFY(m_sandbox.setTokenClockOffset(firstExpiry - QDateTime::currentSecsSinceEpoch() + 60));
    if (refresh) {
        QVERIFY(heldTokenEnd() > firstExpiry);
        touchEmail(QStringLiteral("after the first token's end"));
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        QCOMPARE(countStatus(status, Status::Closed), 0);
        QCOMPARE(channel->state(), RealtimeChannel::State::Joined);
    } else {
        // The test never removes the channel, so this Closed comes from the server's side.
        QTRY_COMPARE_WITH_TIMEOUT(countStatus(status, Status::Closed), 1, 5000);
        QCOMPARE(channel->state(), RealtimeChannel::State::Closed);
        QCOMPARE(heldTokenEnd(), -1);
    }
}

void TestRealtimeClient::removeChannels_data()
{
    QTest::addColumn<bool>("removeAll");
    QTest::newRow("one of two") << false;
    QTest::newRow("all") << true;
}

void TestRealtimeClient::removeChannels()
{
    QFETCH(bool, removeAll);
    RealtimeClient client(m_box->auth, fastTiming());
    RealtimeChannel *first = subscribeToEmails(client, QStringLiteral("mailbox-one"));
    RealtimeChannel *second = subscribeToEmails(client, QStringLiteral("mailbox-two"));
    QSignalSpy firstStatus(first, &RealtimeChannel::statusChanged);
    QSignalSpy secondStatus(second, &RealtimeChannel::statusChanged);
    QSignalSpy secondChanges(second, &RealtimeChannel::changeReceived);
    QSignalSpy connected(&client, &RealtimeClient::connectedChanged);
    first->subscribe();
    second->subscribe();
    QTRY_COMPARE_WITH_TIMEOUT(countStatus(firstStatus, Status::Subscribed), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(countStatus(secondStatus, Status::Subscribed), 1, 10000);

    if (removeAll)
        client.removeAllChannels();
    else
        client.removeChannel(first);
    // Checked without waiting: Closed is reported during the remove call itself.
    QCOMPARE(countStatus(firstStatus, Status::Closed), 1);
    QCOMPARE(countStatus(secondStatus, Status::Closed), removeAll ? 1 : 0);
    QCOMPARE(client.channels().size(), removeAll ? 0 : 1);

    if (removeAll) {
        // The socket closes some time after its last channel is gone, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), 5000);
    } else {
        // The second channel must still receive changes, as both shared the socket that the first
        // one left.
        touchEmail(QStringLiteral("still listening"));
        QTRY_COMPARE_WITH_TIMEOUT(secondChanges.count(), 1, 10000);
        QVERIFY(client.isConnected());
    }
}

// Gives the tests a QCoreApplication, whose event loop the sockets and timers need, without a
// display.
QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"
