// The autopilot feed on a real board page against the sandbox: the count and its floor, the
// tabs and their reloads (only the newest answer shows), reloads on autopilotVersion only while
// open, reviews applied only when the backend took them, and the way to an entry's e-mail,
// into an unloaded system column too.

#include "autopilot/autopilot_feed.h"
#include "autopilot/email_navigation.h"
#include "board/board_access.h"
#include "board_services.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/system_columns.h"
#include "sandbox_http.h"
#include "services/data/table_query.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

// Drives the AutopilotFeed that a started BoardPage gets through its panel registry, with the
// sandbox as backend. The tests create suggestions as table rows, move them on one step at a time,
// and tell the feed that something changed by giving it another autopilotVersion; then they
// compare its count, its groups and the state of the page. Every test has its own user, services
// and page, while the sandbox and the registry are shared. Because the sandbox's autopilot is
// paused at the start, groups change when a test asks for a step and not at some moment in
// between.
class TestAutopilotFeed : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // The page points to the app inside the services, and that app points to the registry. Members
    // are destroyed in reverse order, so the page, declared last, goes first.
    std::unique_ptr<BoardServices> m_services;
    PanelRegistry m_registry;
    std::unique_ptr<BoardPage> m_page;

    // Looks the feed up anew on each call, because every test has another page and a kept pointer
    // would outlive its own. It needs a started page on which the controller exists.
    AutopilotFeed &feed() const
    {
        return *qobject_cast<AutopilotFeed *>(m_page->panels()->controller(QStringLiteral("autopilot")));
    }
    // Signs in separately for each call, so requests made by the test itself do not depend on the
    // page's session.
    QByteArray token()
    {
        return m_sandbox.signIn(m_services->email, QStringLiteral("board-pass-1")).value("access_token").toString().toUtf8();
    }
    HttpReply backend(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return httpJson(method, QUrl(m_sandbox.backendUrl() + path), body, {{"Authorization", "Bearer " + token()}});
    }
    // Searches the boards the page has loaded, so the page has to be ready first. An unknown slug
    // gives an empty string.
    QString boardId(const QString &slug) const
    {
        for (const data::Board &board : m_page->contents().boards()) {
            if (board.slug == slug)
                return board.id;
        }
        return {};
    }
    // A pending suggestion over up to two e-mails of `slug`, as the suggestion service writes one.
    QString suggest(const QString &tool, const QJsonObject &arguments, const QString &slug = QStringLiteral("new"))
    {
        const QJsonArray emails = m_services->emailRows(QStringLiteral("board_id"), boardId(slug), QStringLiteral("id"));
        data::TableQuery target(QStringLiteral("suggestions"));
        // A suggestion carries a list of tool calls; the tests need just one in it.
        const QJsonObject row{{"user_id", m_services->email}, {"title", "Test"},
                              {"tool_calls", QJsonArray{QJsonObject{{"tool", tool}, {"arguments", arguments}}}}};
        const QString id = awaitTask(m_services->tables.insert(std::move(target), row)).at(0)["id"].toString();
        // The bound is the smaller of 2 and the number of e-mails: none gives no links, one gives
        // one, five give two. The type is spelled out because std::min needs both arguments to
        // have the same type, and 2 is an int.
        for (int i = 0; i < std::min<qsizetype>(2, emails.size()); ++i) {
            // A new query for each link, since the insert takes the query over by move.
            data::TableQuery link(QStringLiteral("suggestion_emails"));
            awaitTask(m_services->tables.insert(std::move(link), QJsonObject{{"suggestion_id", id}, {"email_id", emails.at(i)["id"]}}));
        }
        return id;
    }
    // Runs the autopilot once for this user and returns how many groups changed. An answer without
    // a number gives -1, which cannot be mistaken for a run that changed nothing.
    int step()
    {
        return m_sandbox.request("POST", "/__sandbox/autopilot", {{"run_now", true}, {"email", m_services->email}})
            .value("changed").toInt(-1);
    }
    // One executed and one escalated group, both unreviewed.
    void actAndEscalate()
    {
        suggest("move_emails", {{"board_slug", "receipts"}});
        suggest("forward_email", {{"to", QJsonArray{"a@example.test"}},
                                  {"email_id", m_services->emailRows("board_id", boardId("new"), "id").at(0)["id"]}});
        QCOMPARE(backend("PUT", "/autopilot/settings", {{"enabled", true}, {"integration_settings", QJsonObject{}},
                                                      {"autopilot_instructions", ""}, {"integration_instructions", QJsonObject{}}})
                     .status,
                 200);
        // Three steps for two suggestions: a move changes twice, first to running and then to
        // success, as versionReloadsTheListOnlyWhileOpen shows, which leaves one change for the
        // forward that needs approval.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(step(), 1);
    }
    void openFeed()
    {
        // The spy exists before the panel is toggled, so the signal cannot be missed. As this is a
        // toggle, the panel has to be closed when the helper is called.
        QSignalSpy loaded(&feed(), &AutopilotFeed::listLoaded);
        m_page->panels()->toggleActivity();
        QVERIFY(feed().isOpen());
        QVERIFY(loaded.wait(10000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        // Without the pause, runs in the background could change groups between two checks, and
        // step() would not reliably report 1.
        m_sandbox.request("POST", "/__sandbox/autopilot", {{"paused", true}});
        // Registered once for the whole run. The function makes a new feed for the board it is
        // handed, so each test's page gets its own.
        m_registry.addController(QStringLiteral("autopilot"), [](BoardAccess &board) -> QObject * { return new AutopilotFeed(board); });
    }

    void init()
    {
        m_services = std::make_unique<BoardServices>(m_sandbox);
        // The registry has to be in the app before the page receives the app and starts, since
        // feed() finds the controller through the page's panels.
        m_services->app.panels = &m_registry;
        QString error;
        QVERIFY2(m_services->createSignedInUser(m_sandbox, QStringLiteral("demo"), &error), qPrintable(error));
        m_page = std::make_unique<BoardPage>();
        m_page->setApp(&m_services->app);
        m_page->start();
        // Starting only begins the loading. Helpers such as boardId() read the loaded boards, so
        // no test may run before the page is ready.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->state() == BoardPage::PageState::Ready, 30000);
    }

    // Faults are cleared first, because one added without a limit on its uses, as in the review
    // test, would otherwise meet the next test. The page goes before the services because it
    // points into them.
    void cleanup()
    {
        m_sandbox.clearFaults();
        m_page.reset();
        m_services.reset();
    }

    void countFollowsTheBackendAndNeverGoesBelowZero()
    {
        actAndEscalate();
        QSignalSpy counted(&feed(), &AutopilotFeed::unreviewedCountChanged);
        // Enabling the feed is enough for it to read the count; the list stays closed in this
        // test. The 2 is one executed group plus one escalated group.
        feed().setEnabled(true);
        QTRY_COMPARE(feed().unreviewedCount(), 2);

        // An answer without a usable count reads as none.
        QVERIFY(m_sandbox.addFault({{"path", "/autopilot/activity/count"}, {"body", "wrong_types"}, {"times", 1}}) > 0);
        feed().setAutopilotVersion(feed().autopilotVersion() + 1);
        QTRY_COMPARE(feed().unreviewedCount(), 0);
        feed().setAutopilotVersion(feed().autopilotVersion() + 1);
        QTRY_COMPARE(feed().unreviewedCount(), 2);

        // Reviewed at the backend behind the feed's back, so the feed learns of it only through
        // the next change of version.
        QCOMPARE(backend("POST", "/autopilot/activity/review", {{"all", true}}).status, 200);
        feed().setAutopilotVersion(feed().autopilotVersion() + 1);
        QTRY_COMPARE(feed().unreviewedCount(), 0);
        const QString id = backend("GET", "/autopilot/activity?filter=executed").json()["groups"][0]["suggestion_id"].toString();
        // This entry is already reviewed and the count stands at 0. Taking one off for it would
        // give -1, which is the floor being checked.
        awaitTask(feed().reviewOne(id));
        QCOMPARE(feed().unreviewedCount(), 0);
    }

    void tabsReloadAndOnlyTheNewestAnswerShows()
    {
        actAndEscalate();
        openFeed();
        QCOMPARE(feed().tab(), QString("actions"));
        // Two groups exist, but Actions shows only the executed one; the escalated one belongs to
        // Skipped.
        QCOMPARE(feed().groups()->rowCount(), 1);
        QVERIFY(feed().groups()->get(0).value("chips").toList().at(0).toMap().value("text").toString().startsWith("Moved"));

        // The answer for Skipped is slow; Actions is chosen again before it comes.
        QVERIFY(m_sandbox.addFault({{"path", "/autopilot/activity"}, {"delay_ms", 1500}, {"times", 1}}) > 0);
        QSignalSpy dropped(&feed(), &AutopilotFeed::staleAnswerDropped);
        QSignalSpy loaded(&feed(), &AutopilotFeed::listLoaded);
        feed().selectTab("skipped");
        QCOMPARE(feed().groups()->rowCount(), 0); // emptied at once
        feed().selectTab("actions");
        // Both answers are in: one shown, the late one dropped.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count() + dropped.count(), 2, 10000);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(feed().tab(), QString("actions"));
        QCOMPARE(feed().groups()->rowCount(), 1);
        // The row count is 1 on either tab, so the icon is what shows that this row came from
        // Actions.
        QCOMPARE(feed().groups()->get(0).value("statusIcon").toString(), QString("success"));
        QVERIFY(!feed().loading());

        // Choosing the current tab reads nothing.
        feed().selectTab("actions");
        QVERIFY(!feed().loading());
        feed().selectTab("skipped");
        QVERIFY(loaded.wait(10000));
        QCOMPARE(feed().groups()->get(0).value("reasoning").toString(),
                 QString("This would send an e-mail on your behalf, which needs your approval."));
    }

    void versionReloadsTheListOnlyWhileOpen()
    {
        actAndEscalate();
        feed().setEnabled(true);
        QTRY_COMPARE(feed().unreviewedCount(), 2);
        QSignalSpy loaded(&feed(), &AutopilotFeed::listLoaded);
        // Closed: the count is read again, the list is not.
        suggest("move_emails", {{"board_slug", "projects"}});
        QCOMPARE(step(), 1);
        feed().setAutopilotVersion(10);
        // The new group has been taken up but not finished, and it already counts: 2 + 1 = 3.
        // Waiting for the count also gives a wrong reload of the list time to show up.
        QTRY_COMPARE(feed().unreviewedCount(), 3);
        QCOMPARE(loaded.count(), 0);

        openFeed();
        QCOMPARE(feed().groups()->rowCount(), 2);
        // The newest group comes first, so row 0 is the move that has had only one of its two
        // steps.
        QCOMPARE(feed().groups()->get(0).value("statusIcon").toString(), QString("running"));
        loaded.clear();
        QCOMPARE(step(), 1);
        feed().setAutopilotVersion(11);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(feed().groups()->get(0).value("statusIcon").toString(), QString("success"));
        // The same version again reads nothing.
        feed().setAutopilotVersion(11);
        QVERIFY(!feed().loading());

        // Closed again: groups stay, and the next opening reads them anew.
        m_page->panels()->closeActivity();
        loaded.clear();
        feed().setAutopilotVersion(12);
        QTRY_VERIFY(!feed().isOpen());
        QCOMPARE(feed().groups()->rowCount(), 2);
        QCOMPARE(loaded.count(), 0);
    }

    void reviewIsShownOnlyWhenTheBackendTookIt_data()
    {
        QTest::addColumn<int>("status"); // 0: no fault
        QTest::addColumn<bool>("all");
        QTest::newRow("one, taken") << 0 << false;
        QTest::newRow("one, 500") << 500 << false;
        QTest::newRow("one, 404") << 404 << false;
        QTest::newRow("all, taken") << 0 << true;
        QTest::newRow("all, 503") << 503 << true;
    }

    // The feed changes its own rows and count after a review, so each row of data compares both:
    // they must move together when the backend agrees and stay as they were when it refuses.
    void reviewIsShownOnlyWhenTheBackendTookIt()
    {
        QFETCH(int, status);
        QFETCH(bool, all);
        actAndEscalate();
        feed().setEnabled(true);
        QTRY_COMPARE(feed().unreviewedCount(), 2);
        openFeed();
        // The list has one new group while the count says 2, because the count includes the
        // escalated group that this tab does not show.
        QCOMPARE(feed().groups()->newCount(), 1);
        if (status)
            QVERIFY(m_sandbox.addFault({{"path", "/autopilot/activity/review"}, {"status", status}}) > 0);
        const QString id = feed().groups()->get(0).value("suggestionId").toString();
        if (all)
            awaitTask(feed().reviewAll());
        else
            awaitTask(feed().reviewOne(id));
        // Checked after failures too, so that a refused request does not leave the feed looking
        // busy.
        QVERIFY(!feed().markingAll());
        if (status) {
            QCOMPARE(feed().groups()->newCount(), 1);
            QCOMPARE(feed().unreviewedCount(), 2);
        } else {
            QCOMPARE(feed().groups()->newCount(), 0);
            QCOMPARE(feed().groups()->get(0).value("section").toString(), QString("reviewed"));
            // Reviewing one takes 2 down to 1. Reviewing all gives 0, so it reaches the group
            // under Skipped as well as the one on the open tab.
            QCOMPARE(feed().unreviewedCount(), all ? 0 : 1);
        }
    }

    void entryInALoadedColumnOpensThere()
    {
        const QString newId = boardId("new");
        const QString emailId = m_services->emailRows("board_id", newId, "id").at(0)["id"].toString();
        m_page->panels()->toggleActivity();
        feed().openEntry(emailId);
        // Compared at once, without waiting: for a column that is already loaded, openEntry opens
        // the e-mail before it returns.
        QCOMPARE(m_page->panels()->openedEmailId(), emailId);
        QCOMPARE(m_page->panels()->openedEmailBoardId(), newId);
        QVERIFY(!m_page->panels()->activityOpen());
        QVERIFY(!m_page->systemColumns()->showTrash());
    }

    void entryInAnUnloadedSystemColumnShowsThatColumnAlone()
    {
        const QString trashId = boardId("trash");
        // The newest e-mail of Trash is a card of its first page.
        const QJsonArray trashed = m_services->emailRows("board_id", trashId, "id,internal_date");
        QVERIFY(!trashed.isEmpty());
        QJsonObject newest = trashed.at(0).toObject();
        // The rows are requested without an order, so the newest is found by comparing dates. Of
        // equal dates the first one stays.
        for (const QJsonValue &row : trashed) {
            if (row["internal_date"].toInteger() > newest["internal_date"].toInteger())
                newest = row.toObject();
        }
        const QString emailId = newest["id"].toString();
        // Sent is opened beforehand so that the test can see it close again when Trash is shown
        // alone.
        m_page->systemColumns()->toggle("sent");
        QTRY_VERIFY(m_page->systemColumns()->showSent());
        QSignalSpy scrolled(m_page->systemColumns(), &SystemColumns::scrollWanted);
        m_page->panels()->toggleActivity();
        feed().openEntry(emailId);
        // The activity panel closes straight away, while the e-mail opens only once its column has
        // been loaded, which is why the next check waits.
        QVERIFY(!m_page->panels()->activityOpen());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->panels()->openedEmailId(), emailId, 10000);
        QCOMPARE(m_page->panels()->openedEmailBoardId(), trashId);
        QVERIFY(m_page->systemColumns()->showTrash());
        QVERIFY(!m_page->systemColumns()->showSent());
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.at(0).at(1).toString(), QString("left"));
        // Waits separately, because the e-mail may be open before the cards of its column are
        // listed.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->access().columnEmailIds(trashId).contains(emailId), 10000);
    }

    void entryInAClosedSystemColumnItsPageStillHoldsShowsIt()
    {
        // Trash read, then closed: the page still holds its cards.
        const QString trashId = boardId("trash");
        awaitTask(m_page->access().showOnlySystemColumn(QStringLiteral("trash")));
        QTRY_VERIFY(!m_page->access().columnEmailIds(trashId).isEmpty());
        const QStringList held = m_page->access().columnEmailIds(trashId);
        m_page->access().closeSystemColumns();
        QTRY_VERIFY(!m_page->systemColumns()->showTrash());
        // The column is hidden, yet the page still finds the e-mail. That is the state under test:
        // being held by the page must not be taken for being visible.
        QVERIFY(m_page->access().findEmail(held.first()));
        m_page->panels()->toggleActivity();
        feed().openEntry(held.first());
        QTRY_COMPARE_WITH_TIMEOUT(m_page->panels()->openedEmailId(), held.first(), 10000);
        QVERIFY(m_page->systemColumns()->showTrash());
        m_page->access().closeSystemColumns();
        QTRY_VERIFY(!m_page->systemColumns()->showTrash());
    }

    void entryWhoseEmailIsGoneDoesNothing()
    {
        // Calls the navigation directly and awaits it, because the expected result is that nothing
        // happens. Through openEntry there would be no signal or change to tell when it had
        // finished.
        awaitTask(navigateToEmail(m_page->access(), QStringLiteral("00000000-0000-0000-0000-000000000000")));
        QCOMPARE(m_page->panels()->openedEmailId(), QString());
        QVERIFY(!m_page->systemColumns()->showTrash());
    }
};

QTEST_MAIN(TestAutopilotFeed)
#include "tst_autopilot_feed.moc"
