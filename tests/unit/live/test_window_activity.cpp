/*
 * Checks that window focus and visibility events become refresh requests, at most one for each
 * turn of the event loop. The table test plays events turn by turn and compares the flags carried
 * by refreshRequested; the others cover a missing user, a real window and unloading. Requests are
 * delivered later from the event loop, so a test has to let the loop run before it counts them. A
 * user id has to be set first, or the events lead to nothing.
 */
#include "inbox/live/notification_feed.h"
#include "inbox/live/window_activity.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace tarvexa;

// Which window event runs in which event-loop turn.
enum class Event { Focus, Visible };
using Turn = QList<Event>;

Q_DECLARE_METATYPE(Turn)

class TestWindowActivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The texts checked here are informational; the program writes them only when asked to.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvexa.*.info=true"));
    }
    void coalescing_data();
    void coalescing();
    void nothingWithoutUser();
    void realWindowVisibility();
    void unloadRemovesChannels();
};

void TestWindowActivity::coalescing_data()
{
    // The outer list holds the turns in order, and each inner list holds the events sent within
    // one turn before the loop runs.
    QTest::addColumn<QList<Turn>>("turns");
    QTest::addColumn<QList<bool>>("refreshes");   // recount-after flag of each refresh, in order

    QTest::newRow("focus alone") << QList<Turn>{{Event::Focus}} << QList<bool>{true};
    QTest::newRow("visible alone") << QList<Turn>{{Event::Visible}} << QList<bool>{false};
    // Visible alone gives false and focus alone gives true; together they give one refresh, with
    // focus deciding the flag although visible came first.
    QTest::newRow("focus and visible together")
        << QList<Turn>{{Event::Visible, Event::Focus}} << QList<bool>{true};
    QTest::newRow("two focus events together") << QList<Turn>{{Event::Focus, Event::Focus}} << QList<bool>{true};
    // Once the loop has run between them the events are no longer merged, so two refreshes come,
    // each with the flag of its own event.
    QTest::newRow("separate turns") << QList<Turn>{{Event::Visible}, {Event::Focus}} << QList<bool>{false, true};
}

void TestWindowActivity::coalescing()
{
    QFETCH(QList<Turn>, turns);
    QFETCH(QList<bool>, refreshes);

    WindowActivity activity;
    activity.setUserId(QStringLiteral("someone@example.test"));
    QSignalSpy spy(&activity, &WindowActivity::refreshRequested);
    for (qsizetype t = 0; t < turns.size(); ++t) {
        for (Event event : turns.at(t)) {
            if (event == Event::Focus) {
                // Both texts are expected for each event, not for each refresh: two focus events
                // in one turn log twice but refresh once.
                QTest::ignoreMessage(QtInfoMsg, "[Notify] Window focused, refreshing data");
                activity.windowFocused();
            } else {
                QTest::ignoreMessage(QtInfoMsg, "[Notify] Page visible, refreshing data");
                activity.pageVisible();
            }
        }
        // Before the loop runs, just the refreshes of the t earlier turns have arrived, which
        // shows that this turn's request is not sent from within the call.
        QCOMPARE(spy.count(), int(t));
        QVERIFY(spy.wait(1000));
    }
    // A short bounded look for a late duplicate.
    QVERIFY(!spy.wait(50));
    QCOMPARE(spy.count(), refreshes.size());
    for (qsizetype i = 0; i < refreshes.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toBool(), refreshes.at(i));
}

void TestWindowActivity::nothingWithoutUser()
{
    WindowActivity activity;
    NotificationFeed feed;
    activity.setFeed(&feed);
    QSignalSpy spy(&activity, &WindowActivity::refreshRequested);
    activity.windowFocused();
    activity.pageVisible();
    // The wait is expected to time out; without it a request still queued for the loop would go
    // unnoticed.
    QVERIFY(!spy.wait(50));
    QCOMPARE(spy.count(), 0);
}

void TestWindowActivity::realWindowVisibility()
{
    QWindow window;
    window.resize(200, 100);
    WindowActivity activity;
    activity.setUserId(QStringLiteral("someone@example.test"));
    activity.setWindow(&window);
    QSignalSpy spy(&activity, &WindowActivity::refreshRequested);

    window.show();
    QTRY_VERIFY(spy.count() >= 1);
    window.hide();
    // The count is taken after hiding, so refreshes that arrived up to then cannot satisfy the
    // check that follows.
    const int afterFirst = spy.count();
    window.show();
    // Showing again may also report focus in a later turn; at least one refresh follows.
    QTRY_VERIFY(spy.count() > afterFirst);
}

void TestWindowActivity::unloadRemovesChannels()
{
    NotificationFeed feed;
    WindowActivity activity;
    activity.setFeed(&feed);
    QTest::ignoreMessage(QtInfoMsg, "[Notify] Cleaning up all channels");
    activity.aboutToUnload();
    QVERIFY(!feed.hasChannel());
}

// QWindow needs a QGuiApplication, which the guiless main would not create.
QTEST_MAIN(TestWindowActivity)
#include "test_window_activity.moc"
