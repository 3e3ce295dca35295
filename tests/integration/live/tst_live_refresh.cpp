/*
 * Runs the live refresh against a sandbox server: a change there raises a counter, the realtime
 * client receives it over its socket, and the notification feed turns it into a signal. The server
 * starts once and is shared, while each test gets a fresh user, client and feed. The feed tests
 * open a channel first, then deliver mail or raise a counter, and count signals with spies. The
 * thread and draft tests open no channel; they insert messages and check what is read back.
 */
#include "live_mailbox.h"

#include "fixtures/task_wait.h"
#include "fixtures/sandbox_instance.h"
#include "inbox/live/notification_feed.h"
#include "inbox/live/window_activity.h"
#include "inbox/thread_reads.h"
#include "services/data/realtime_client.h"
#include "services/data/table_query.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;
using tarvexa::testing::LiveMailbox;
using tarvexa::testing::SandboxInstance;

using Counts = QHash<QString, int>;
using Replied = QSet<QString>;

class TestLiveRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void deliveredMailRefreshesTheBoard();
    void eachCounterHasItsOwnReaction_data();
    void eachCounterHasItsOwnReaction();
    void feedSurvivesDroppedSocket();
    void subscribingAgainReplacesTheChannel();
    void windowTriggerReopensMissingChannel();
    void threadMeta_data();
    void threadMeta();
    void draftThreads();

private:
    void subscribe();
    QJsonObject deliver(const QString &subject);
    int statusCount(const QString &status) const;
    void insertThreads();

    // From here down, each object is built on one declared before it: the mailbox on the sandbox,
    // the client on the mailbox's auth, the feed on the client, the spy on the feed. Keep this
    // order, since members are destroyed in reverse.
    SandboxInstance m_sandbox;
    std::unique_ptr<LiveMailbox> m_box;
    std::unique_ptr<data::RealtimeClient> m_client;
    std::unique_ptr<NotificationFeed> m_feed;
    std::unique_ptr<QSignalSpy> m_status;
};

void TestLiveRefresh::initTestCase()
{
    // The texts checked here are informational; the program writes them only when asked to.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvexa.*.info=true"));
    qRegisterMetaType<data::PostgresChange>();
    // When this fails, Qt Test runs none of the test functions, so they can all take the sandbox
    // as started.
    QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
}

void TestLiveRefresh::init()
{
    QString error;
    m_box = LiveMailbox::create(m_sandbox, &error);
    QVERIFY2(m_box, qPrintable(error));
    // Real clocks at 1/20, so that a lost socket is back within a fraction of a second.
    m_client = std::make_unique<data::RealtimeClient>(m_box->auth, data::RealtimeTiming().scaled(0.05));
    m_feed = std::make_unique<NotificationFeed>(*m_client);
    // Created before any test subscribes, so it records the statuses from the very first one.
    m_status = std::make_unique<QSignalSpy>(m_feed.get(), &NotificationFeed::subscriptionStatus);
}

void TestLiveRefresh::cleanup()
{
    // The switch lives in the shared sandbox. A test that fails while sockets are being dropped
    // returns early, and the fault would carry over into the next test.
    m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{});
    // Users go before what they use: spy, feed, client, mailbox. Another order could leave one of
    // them working on a destroyed object.
    m_status.reset();
    m_feed.reset();
    m_client.reset();
    m_box.reset();
}

// Counts over the whole test, since the spy is never cleared. Callers that want a new status
// compare with an earlier count.
int TestLiveRefresh::statusCount(const QString &status) const
{
    int n = 0;
    for (const QList<QVariant> &args : *m_status)
        n += args.at(0).toString() == status ? 1 : 0;
    return n;
}

void TestLiveRefresh::subscribe()
{
    // Counting from the present value lets a test subscribe more than once: the second call waits
    // for 2, not for the 1 that is already there.
    const int before = statusCount(QStringLiteral("SUBSCRIBED"));
    m_feed->subscribeNotifications(m_box->email);
    QTRY_COMPARE(statusCount(QStringLiteral("SUBSCRIBED")), before + 1);
}

// Returns the server's answer, or an empty object for any status but 201, so callers need only
// check isEmpty().
QJsonObject TestLiveRefresh::deliver(const QString &subject)
{
    int status = 0;
    const QJsonObject body{{"email", m_box->email}, {"from_email", "anna@example.org"}, {"from_name", "Anna"},
                           {"subject", subject}, {"body_text", "Arrived while the board was open."}};
    const QJsonObject answer = m_sandbox.request("POST", QStringLiteral("/__sandbox/deliver"), body, &status);
    return status == 201 ? answer : QJsonObject();
}

void TestLiveRefresh::deliveredMailRefreshesTheBoard()
{
    QTest::ignoreMessage(QtInfoMsg, "[Notify] Subscription status: SUBSCRIBED");
    subscribe();
    QSignalSpy emails(m_feed.get(), &NotificationFeed::emailsChanged);
    QSignalSpy autopilot(m_feed.get(), &NotificationFeed::autopilotChanged);
    QSignalSpy suggestions(m_feed.get(), &NotificationFeed::suggestionsChanged);

    const QJsonObject delivered = deliver(QStringLiteral("Live one"));
    QVERIFY(!delivered.isEmpty());
    QTRY_COMPARE(emails.count(), 1);
    // wait() returns false when nothing arrives within 100 ms. This catches a second signal for
    // the same delivery, which the compare above would be too early to see.
    QVERIFY(!emails.wait(100));
    QCOMPARE(autopilot.count(), 0);
    QCOMPARE(suggestions.count(), 0);

    // What the re-read will find: an unread card in the user's "new" column.
    data::TableQuery query(QStringLiteral("emails"));
    // Reads through the user's own signed-in table client, so the row must also be visible to that
    // user and not just exist on the server.
    query.select(QStringLiteral("subject,thread_id,is_read_internal,snippet,board_id"))
        .eq(QStringLiteral("id"), delivered.value("id").toString());
    const QJsonArray rows = awaitTask(m_box->tables.select(std::move(query)));
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    QCOMPARE(row.value("subject").toString(), QStringLiteral("Live one"));
    QCOMPARE(row.value("thread_id").toString(), delivered.value("thread_id").toString());
    // The default is true on purpose: a missing or non-boolean value then fails the compare, where
    // a default of false would let it pass as unread.
    QCOMPARE(row.value("is_read_internal").toBool(true), false);
    QCOMPARE(row.value("snippet").toString(), QStringLiteral("Arrived while the board was open."));
    data::TableQuery board(QStringLiteral("boards"));
    board.select(QStringLiteral("slug")).eq(QStringLiteral("id"), row.value("board_id").toString());
    const QJsonArray boards = awaitTask(m_box->tables.select(std::move(board)));
    QCOMPARE(boards.size(), 1);
    QCOMPARE(boards.first().toObject().value("slug").toString(), QStringLiteral("new"));

    // The next delivery is announced again: the counter keeps rising.
    QVERIFY(!deliver(QStringLiteral("Live two")).isEmpty());
    QTRY_COMPARE(emails.count(), 2);
}

void TestLiveRefresh::eachCounterHasItsOwnReaction_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("reaction");   // the one signal expected
    QTest::newRow("emails") << "emails_version" << "emailsChanged";
    QTest::newRow("suggestions") << "suggestions_version" << "suggestionsChanged";
    QTest::newRow("user state") << "user_state_version" << "userStateVersionChanged";
    QTest::newRow("autopilot") << "autopilot_version" << "autopilotVersionChanged";
}

void TestLiveRefresh::eachCounterHasItsOwnReaction()
{
    QFETCH(QString, column);
    QFETCH(QString, reaction);
    subscribe();
    const QStringList reactions{"emailsChanged", "suggestionsChanged", "userStateVersionChanged",
                                "autopilotVersionChanged"};
    // QSignalSpy cannot be copied, so the list holds shared pointers to the spies.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (const QString &name : reactions) {
        // The leading "2" is what Qt's SIGNAL() macro puts before a signature. The name is known
        // only at run time, so the text is built here, for example "2emailsChanged()".
        const QByteArray signal = QByteArray("2") + name.toLatin1() + "()";
        spies.append(std::make_shared<QSignalSpy>(m_feed.get(), signal.constData()));
    }
    int status = 0;
    // The user_id is the e-mail address, the same key that subscribeNotifications() gets.
    m_sandbox.request("POST", QStringLiteral("/__sandbox/notifications/bump"),
                      QJsonObject{{"user_id", m_box->email}, {"column", column}}, &status);
    QCOMPARE(status, 200);

    // Spies and names share their order, so one index serves both. For "user state" it is 2:
    // spies.at(2) must count 1, and 0, 1 and 3 must count 0.
    const qsizetype expected = reactions.indexOf(reaction);
    QTRY_COMPARE(spies.at(expected)->count(), 1);
    // The event loop runs during these 100 ms, so a stray signal on another spy is also counted
    // before the loop below checks them.
    QVERIFY(!spies.at(expected)->wait(100));
    for (qsizetype i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->count(), i == expected ? 1 : 0);
    // A fresh user starts at 0 and one bump gives 1. In the "emails" and "suggestions" rows both
    // versions stay 0.
    QCOMPARE(m_feed->userStateVersion(), qint64(column == "user_state_version" ? 1 : 0));
    QCOMPARE(m_feed->autopilotVersion(), qint64(column == "autopilot_version" ? 1 : 0));
}

void TestLiveRefresh::feedSurvivesDroppedSocket()
{
    subscribe();
    QTest::ignoreMessage(QtCriticalMsg, "[Notify] Subscription error - connection may be unstable");
    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{{"drop_sockets", true}}));
    // At least one, not exactly one: while the switch is on, a reconnected socket may be dropped
    // again.
    QTRY_VERIFY_WITH_TIMEOUT(statusCount(QStringLiteral("CHANNEL_ERROR")) >= 1, 10000);
    // Taken after the error and before the fault is lifted, so that the subscription made at the
    // start of the test cannot pass for the recovery.
    const int subscribedBefore = statusCount(QStringLiteral("SUBSCRIBED"));
    QVERIFY(m_sandbox.setSwitch(QStringLiteral("realtime_faults"), QJsonObject{}));
    QTRY_VERIFY_WITH_TIMEOUT(statusCount(QStringLiteral("SUBSCRIBED")) > subscribedBefore, 10000);
    QVERIFY(m_feed->hasChannel());

    QSignalSpy emails(m_feed.get(), &NotificationFeed::emailsChanged);
    QVERIFY(!deliver(QStringLiteral("After the drop")).isEmpty());
    QTRY_COMPARE(emails.count(), 1);
}

void TestLiveRefresh::subscribingAgainReplacesTheChannel()
{
    subscribe();
    QTest::ignoreMessage(QtInfoMsg, "[Notify] Removing existing notification channel");
    subscribe();
    // Exactly one channel: the old one must have left the client's list and not merely fallen
    // silent.
    QCOMPARE(m_client->channels().size(), 1);
    QCOMPARE(m_client->channels().first()->name(), QStringLiteral("notifications-") + m_box->email);

    // Only the new channel answers: one delivery, one reaction.
    QSignalSpy emails(m_feed.get(), &NotificationFeed::emailsChanged);
    QVERIFY(!deliver(QStringLiteral("Once")).isEmpty());
    QTRY_COMPARE(emails.count(), 1);
    QVERIFY(!emails.wait(100));
}

void TestLiveRefresh::windowTriggerReopensMissingChannel()
{
    WindowActivity activity;
    // The test does not call subscribe(): the activity has to open the channel by itself, and
    // needs the feed and the user before the first trigger.
    activity.setFeed(m_feed.get());
    activity.setUserId(m_box->email);
    QSignalSpy refresh(&activity, &WindowActivity::refreshRequested);

    activity.windowFocused();
    // The channel exists as soon as the trigger returns; the server's confirmation comes later, so
    // the next line waits for it.
    QVERIFY(m_feed->hasChannel());
    QTRY_COMPARE(statusCount(QStringLiteral("SUBSCRIBED")), 1);
    QCOMPARE(refresh.count(), 1);

    // With a channel open, a trigger refreshes without opening another one.
    activity.pageVisible();
    QTRY_COMPARE(refresh.count(), 2);
    QCOMPARE(m_client->channels().size(), 1);

    activity.aboutToUnload();
    // Unloading closes the channel before the call returns, both in the feed and in the client's
    // list, so no waiting is needed.
    QVERIFY(!m_feed->hasChannel());
    QVERIFY(m_client->channels().isEmpty());

    activity.pageVisible();
    QVERIFY(m_feed->hasChannel());
    // The total is 2: one from the focus and one from this reopening. The trigger in between found
    // a channel open and added none.
    QTRY_COMPARE(statusCount(QStringLiteral("SUBSCRIBED")), 2);
    QSignalSpy emails(m_feed.get(), &NotificationFeed::emailsChanged);
    QVERIFY(!deliver(QStringLiteral("Back again")).isEmpty());
    QTRY_COMPARE(emails.count(), 1);
}

void TestLiveRefresh::insertThreads()
{
    // "four": four messages, one of them sent; "draft": a received message and a draft
    // written here; "plain": one received message.
    struct Message { const char *thread; bool sent; bool draft; };
    const QList<Message> messages{{"four", false, false}, {"four", true, false}, {"four", false, false},
                                  {"four", false, false}, {"draft", false, false}, {"draft", false, true},
                                  {"plain", false, false}};
    QJsonArray rows;
    for (const Message &m : messages) {
        // created_internal follows the draft flag, which marks the draft as written here and not
        // as one that came from the mail provider.
        rows.append(QJsonObject{{"user_id", m_box->email}, {"thread_id", QString::fromLatin1(m.thread)},
                                {"subject", "Thread " + QString::fromLatin1(m.thread)}, {"is_sent", m.sent},
                                {"is_draft", m.draft}, {"created_internal", m.draft}});
    }
    // The insert answers with the stored rows: 4 + 2 + 1 = 7. The user is new in each test, so no
    // rows of an earlier run add to the counts.
    QCOMPARE(awaitTask(m_box->tables.insert(data::TableQuery(QStringLiteral("emails")), rows)).size(), messages.size());
}

void TestLiveRefresh::threadMeta_data()
{
    QTest::addColumn<QStringList>("threads");
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<Replied>("replied");
    QTest::newRow("four messages, one sent") << QStringList{"four"} << Counts{{"four", 4}} << Replied{"four"};
    // A draft written here counts as a message and also marks its thread as replied, although
    // nothing was sent.
    QTest::newRow("a draft written here") << QStringList{"draft"} << Counts{{"draft", 2}} << Replied{"draft"};
    QTest::newRow("received only") << QStringList{"plain"} << Counts{{"plain", 1}} << Replied{};
    // "four" is asked for twice but still counts 4, not 8. The blank and the unknown "missing" get
    // no entry at all, not one with 0.
    QTest::newRow("all at once, repeats and blanks dropped")
        << QStringList{"four", "plain", "four", "", "draft", "missing"}
        << Counts{{"four", 4}, {"plain", 1}, {"draft", 2}} << Replied{"four", "draft"};
}

void TestLiveRefresh::threadMeta()
{
    QFETCH(QStringList, threads);
    // The alias is needed: the comma in QHash<QString, int> would split the macro's arguments.
    QFETCH(Counts, counts);
    QFETCH(Replied, replied);
    insertThreads();
    const ThreadMeta meta = awaitTask(readThreadMeta(m_box->tables, m_box->email, threads));
    QCOMPARE(meta.counts, counts);
    QCOMPARE(meta.replied, replied);
}

void TestLiveRefresh::draftThreads()
{
    insertThreads();
    // Only the thread with a draft is returned; the sent message in "four" does not bring that
    // thread in.
    QCOMPARE(awaitTask(readDraftThreads(m_box->tables, m_box->email)), QSet<QString>{QStringLiteral("draft")});
}

QTEST_GUILESS_MAIN(TestLiveRefresh)
#include "tst_live_refresh.moc"
