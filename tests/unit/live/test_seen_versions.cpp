/*
 * Feeds rows of four counters to a NotificationFeed and checks which signals each row raises and
 * which versions the feed then reports. The feed compares every counter with the highest value
 * seen so far, and a rise in one does not depend on the others. Most cases come from a table:
 * earlier rows set the starting point, then one event is applied while signal spies count. A last
 * test checks the log line written for each kind of change.
 */
#include "inbox/live/notification_feed.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using data::UserNotification;

// QTest::addColumn and QFETCH store their values by meta type, so types of the program's own have
// to be declared before they can be table columns.
Q_DECLARE_METATYPE(UserNotification)
Q_DECLARE_METATYPE(VersionChanges)

namespace {

// The counters go in the order e-mails, suggestions, user state, autopilot; the flags of
// VersionChanges in the table follow the same order.
UserNotification row(qint64 emails, qint64 suggestions, qint64 userState, qint64 autopilot)
{
    return {QStringLiteral("someone@example.test"), emails, suggestions, userState, autopilot};
}

} // namespace

class TestSeenVersions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The texts checked here are informational; the program writes them only when asked to.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvexa.*.info=true"));
    }
    void reactions_data();
    void reactions();
    void reactionsAreLogged();
};

void TestSeenVersions::reactions_data()
{
    QTest::addColumn<QList<UserNotification>>("before");
    QTest::addColumn<UserNotification>("event");
    QTest::addColumn<VersionChanges>("expected");
    QTest::addColumn<qint64>("userState");
    QTest::addColumn<qint64>("autopilot");

    const QList<UserNotification> seen{row(3, 2, 1, 4)};
    QTest::newRow("all equal") << seen << row(3, 2, 1, 4) << VersionChanges{} << qint64(1) << qint64(4);
    QTest::newRow("only autopilot raised") << seen << row(3, 2, 1, 5)
                                           << VersionChanges{false, false, false, true} << qint64(1) << qint64(5);
    QTest::newRow("only user state raised") << seen << row(3, 2, 7, 4)
                                            << VersionChanges{false, false, true, false} << qint64(7) << qint64(4);
    QTest::newRow("first event after start") << QList<UserNotification>{} << row(1, 2, 3, 4)
                                             << VersionChanges{true, true, true, true} << qint64(3) << qint64(4);
    // With nothing seen yet, a counter of 0 is no rise: 5 and 1 are reported, the two zeros are
    // not.
    QTest::newRow("first event, zero counters stay quiet") << QList<UserNotification>{} << row(5, 0, 0, 1)
                                                           << VersionChanges{true, false, false, true}
                                                           << qint64(0) << qint64(1);
    // Lower counters raise nothing, and the versions stay at the earlier 1 and 4 instead of
    // dropping to the event's 0 and 3.
    QTest::newRow("every counter lower") << seen << row(2, 1, 0, 3) << VersionChanges{} << qint64(1) << qint64(4);
    QTest::newRow("one lower, one higher") << seen << row(4, 1, 1, 4)
                                           << VersionChanges{true, false, false, false} << qint64(1) << qint64(4);
    // The second earlier row is lower throughout. Had it replaced what was seen, the event's 2, 2
    // and 4 would count as rises over 1, 1 and 1; measured against 3, 2 and 4 they do not.
    QTest::newRow("a lower row does not lower what was seen")
        << QList<UserNotification>{row(3, 2, 1, 4), row(1, 1, 1, 1)} << row(2, 2, 1, 4) << VersionChanges{}
        << qint64(1) << qint64(4);
}

void TestSeenVersions::reactions()
{
    QFETCH(QList<UserNotification>, before);
    QFETCH(UserNotification, event);
    QFETCH(VersionChanges, expected);
    QFETCH(qint64, userState);
    QFETCH(qint64, autopilot);

    NotificationFeed feed;
    // The earlier rows are applied before the spies exist, so the signals they raise are not
    // counted.
    for (const UserNotification &earlier : before)
        feed.applyRow(earlier);
    QSignalSpy emails(&feed, &NotificationFeed::emailsChanged);
    QSignalSpy suggestions(&feed, &NotificationFeed::suggestionsChanged);
    QSignalSpy userStateSpy(&feed, &NotificationFeed::userStateVersionChanged);
    QSignalSpy autopilotVersionSpy(&feed, &NotificationFeed::autopilotVersionChanged);
    QSignalSpy autopilotRecount(&feed, &NotificationFeed::autopilotChanged);

    feed.applyRow(event);

    // No event loop runs between applyRow and these counts, so the signals have to be emitted
    // within the call itself. A rise in autopilot raises two signals, one for the version and one
    // for the recount.
    QCOMPARE(emails.count(), expected.emails ? 1 : 0);
    QCOMPARE(suggestions.count(), expected.suggestions ? 1 : 0);
    QCOMPARE(userStateSpy.count(), expected.userState ? 1 : 0);
    QCOMPARE(autopilotVersionSpy.count(), expected.autopilot ? 1 : 0);
    QCOMPARE(autopilotRecount.count(), expected.autopilot ? 1 : 0);
    QCOMPARE(feed.userStateVersion(), userState);
    QCOMPARE(feed.autopilotVersion(), autopilot);
    // The versions are read through the property system as well, since a wrong or missing property
    // name would yield an invalid variant and not a compile error.
    QCOMPARE(feed.property("userStateVersion").toLongLong(), userState);
    QCOMPARE(feed.property("autopilotVersion").toLongLong(), autopilot);

    // The same row again is old news.
    SeenVersions again = feed.seenVersions();
    // The seen versions are copied into a local, so advancing them here leaves the feed as it was.
    QVERIFY(!again.advance(event).any());
}

void TestSeenVersions::reactionsAreLogged()
{
    NotificationFeed feed;
    // An expected message that does not arrive fails the test, so these four lines check the log
    // and do not just silence it. They have to be registered before the row is applied.
    QTest::ignoreMessage(QtInfoMsg, "[Notify] Emails changed, refreshing boards");
    QTest::ignoreMessage(QtInfoMsg, "[Notify] Suggestions changed, refreshing count");
    QTest::ignoreMessage(QtInfoMsg, "[Notify] User state changed, refreshing SuggestionManager");
    QTest::ignoreMessage(QtInfoMsg, "[Notify] Autopilot activity changed");
    feed.applyRow(row(1, 1, 1, 1));
}

QTEST_GUILESS_MAIN(TestSeenVersions)
#include "test_seen_versions.moc"
