/*
 * Runs the board window against a sandbox backend that goes away or spoils its answers, and checks
 * that the board keeps what it has and recovers. One sandbox serves both tests, and its faults are
 * cleared after each so that they do not reach the next. Each window signs in a new user while the
 * backend still answers normally; only then does the trouble begin. One test stops and restarts
 * the sandbox around a loaded board, the other sets seeded faults before the board loads and times
 * ten such loads.
 */
#include "board_services.h"

#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/time_budget.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/column_read_state.h"
#include "inbox/offline_watch.h"
#include "frame/panel_registry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

// The board against services that spoil about 30 % of their answers, each fault drawn from a
// seed: error statuses, truncated and garbled bodies, and bodies of the wrong types.
class TestFlakyServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // Four kinds at 8.5 % each, one after the other: 1 - 0.915^4 ≈ 30 % of all answers.
    void spoilAnswers(int seed)
    {
        const QList<QJsonObject> kinds{{{"status", 503}}, {{"body", "truncate"}}, {{"body", "garble"}},
                                       {{"body", "wrong_types"}}};
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            QJsonObject fault = kinds.at(i);
            fault.insert("path", "*");
            fault.insert("rate", 0.085);
            // Each kind draws from its own seed: run 3 uses 30 to 33 and run 4 uses 40 to 43, so
            // no two runs share one while there are at most ten kinds.
            fault.insert("seed", seed * 10 + int(i));
            QVERIFY(m_sandbox->addFault(fault) > 0);
        }
    }

private slots:
    void initTestCase()
    {
        // Qt Quick Controls takes its style when its QML is first loaded, so this has to come
        // before the first window.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }
    void cleanupTestCase() { m_sandbox.reset(); }

    // With the services gone the board keeps its cards and says so in one line, counting down
    // to its next attempt; "Try now" once they are back ends it, and live refresh resumes.
    void offlineIsSaidAndRecovered()
    {
        BoardWindow view(*m_sandbox);
        QString error;
        QVERIFY2(view.signInNewUser(QStringLiteral("demo"), &error) && view.show(QSize(1400, 800), &error)
                     && view.waitUntilReady(30000, &error),
                 qPrintable(error));
        // The outage must interrupt a live refresh that is already running; only then does the
        // same check at the end show that it resumed.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sandbox->realtimeChannels(view.services->email).isEmpty(), 15000);
        auto *watch = view.pageItem()->findChild<OfflineWatch *>();
        QVERIFY(watch);
        QQuickItem *line = view.item(QStringLiteral("offlineLine"));
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        int cards = 0;
        for (BoardColumn *column : view.board->contents().allColumns())
            cards += column->cards()->rowCount();
        // With no cards to begin with, the comparison below would also hold for a board that had
        // lost everything.
        QVERIFY(cards > 0);

        QVERIFY(m_sandbox->stop() >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(watch->offline(), 15000);
        QTRY_VERIFY(shown(line));
        QQuickItem *text = findItem(line, QStringLiteral("offlineText"));
        QVERIFY(text);
        // The seconds run down while the test looks, so any whole number passes, such as "trying
        // again in 7 s"; the anchors rule out other text around it.
        QTRY_VERIFY(QRegularExpression(QStringLiteral("^Offline — trying again in \\d+ s$"))
                        .match(text->property("text").toString()).hasMatch());
        QVERIFY(view.screenshot(QStringLiteral("board-offline")));
        int kept = 0;
        for (BoardColumn *column : view.board->contents().allColumns())
            kept += column->cards()->rowCount();
        QCOMPARE(kept, cards);

        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        QQuickItem *tryNow = findItem(line, QStringLiteral("offlineTryNow"));
        QVERIFY(tryNow);
        // A disabled button ignores the click, and a board that is no longer offline leaves the
        // click nothing to end, so both must hold at once.
        QTRY_VERIFY_WITH_TIMEOUT(tryNow->isEnabled() && watch->offline(), 30000);
        QTest::mouseMove(view.window, centreOf(tryNow, {0, -20}));
        QTest::mouseClick(view.window, Qt::LeftButton, {}, centreOf(tryNow));
        QTRY_VERIFY_WITH_TIMEOUT(!watch->offline(), 10000);
        // Not waited for: the line has to be gone by the time the watch reports the board online.
        QVERIFY(!line->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_sandbox->realtimeChannels(view.services->email).isEmpty(), 20000);
    }

    // The board shows within 10 s in at least 9 of 10 seeds, and while the faults go on, the
    // columns that failed come back by their own retries.
    void boardAppearsDespiteSpoiledAnswers()
    {
        int inTime = 0;
        QStringList figures;
        for (int seed = 1; seed <= 10; ++seed) {
            // Made inside the loop, so each seed has a new user and a board that has loaded
            // nothing, and the window is gone before the next seed begins.
            BoardWindow view(*m_sandbox);
            QString error;
            QVERIFY2(view.signInNewUser(QStringLiteral("demo"), &error), qPrintable(error));
            // Set after the sign-in, which is not part of the measurement, and before show(), so
            // that the timed loading meets the faults.
            spoilAnswers(seed);
            QElapsedTimer clock;
            clock.start();
            QVERIFY2(view.show(QSize(1400, 800), &error), qPrintable(error));
            // The limit is scaled for slow builds: with a factor of 2 a board gets 20 s. A miss is
            // only noted here, because one seed in ten may fail.
            const bool shown = QTest::qWaitFor(
                [&] { return view.board->state() == BoardPage::PageState::Ready; }, 10000 * kBuildSlowdown);
            figures << (shown ? QString::number(clock.elapsed()) + QStringLiteral(" ms") : QStringLiteral("over 10 s"));
            if (!shown) {
                // The next seed begins with a sign-in that must succeed, so the faults may not
                // outlive this round.
                QVERIFY(m_sandbox->clearFaults());
                continue;
            }
            ++inTime;
            // A board in the Ready state may still have columns whose read failed, so these are
            // asked one by one.
            const auto allRead = [&] {
                for (BoardColumn *column : view.board->contents().allColumns()) {
                    if (column->readState()->failed())
                        return false;
                }
                return true;
            };
            QTRY_VERIFY_WITH_TIMEOUT(allRead(), 40000);
            QVERIFY(m_sandbox->clearFaults());
        }
        // Printed on success as well, so that times creeping towards the limit can be seen before
        // the test fails.
        qInfo("Board shown at 30 %% spoiled answers, seeds 1 to 10: %s", qPrintable(figures.join(u", ")));
        QVERIFY2(inTime >= 9, qPrintable(figures.join(u", ")));
    }
};

static int runFlakyServiceTests(int argc, char *argv[])
{
    // Made before the test object and destroyed after it, so the sandbox lives within the
    // application's lifetime. HTML views need no preparing, as no card is opened here.
    QGuiApplication app(argc, argv);
    TestFlakyServices test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runFlakyServiceTests)
#include "test_flaky_services.moc"
