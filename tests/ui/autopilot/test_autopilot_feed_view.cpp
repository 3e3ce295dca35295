// The autopilot feed on the board as a person meets it: the lightning button with its count,
// the panel on both tabs (light, dark, narrow as a bottom sheet), texts from mail and the model
// shown as plain text, the keyboard (Tab and arrows, Enter opens, Escape closes), and the
// running state's pulse, which stops while nothing shows it.

#include "board_services.h"

#include "autopilot/autopilot_feed.h"
#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "services/data/table_query.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "themes/theme_store.h"

#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QQuickWindow>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Walks the item tree depth first, parents before children, and leaves out the whole subtree under
// a hidden item. The result follows childItems() order, so at(0) is the first match in the tree,
// not necessarily the topmost on screen. A null or hidden root gives an empty list.
QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root || !root->isVisible())
        return found;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += visibleNamed(child, name);
    return found;
}

} // namespace

// One sandbox serves the whole class, while each test calls open() for its own new user and
// window, so counts start from the same state. The feed tests then go through openFeed(), which
// checks the starting count before clicking; the card test builds its item directly in the window
// instead.
class TestAutopilotFeedView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct View : BoardWindow
    {
        using BoardWindow::BoardWindow;
        // The name must match the one open() registers the controller under, since the result of
        // the cast is dereferenced unchecked.
        AutopilotFeed &feed() const { return *qobject_cast<AutopilotFeed *>(board->panels()->controller(QStringLiteral("autopilot"))); }
    };

    // Looks a column's id up by its slug through the signed-in user's table service. The first row
    // is read directly, so the slug must belong to an existing board.
    QString boardId(View &view, const QString &slug)
    {
        data::TableQuery query(QStringLiteral("boards"));
        query.select(QStringLiteral("id")).eq(QStringLiteral("slug"), slug);
        return awaitTask(view.services->tables.select(std::move(query))).at(0)[QStringLiteral("id")].toString();
    }
    // Stores one suggestion with a single tool call, then links it to its e-mails. The suggestion
    // goes in first because the link rows need the id that its insert returns.
    void suggest(View &view, const QString &tool, const QJsonObject &arguments, const QStringList &emailIds)
    {
        data::TableQuery target(QStringLiteral("suggestions"));
        const QJsonObject row{{"user_id", view.services->email}, {"title", "Test"},
                              {"tool_calls", QJsonArray{QJsonObject{{"tool", tool}, {"arguments", arguments}}}}};
        const QString id = awaitTask(view.services->tables.insert(std::move(target), row)).at(0)["id"].toString();
        for (const QString &emailId : emailIds) {
            data::TableQuery link(QStringLiteral("suggestion_emails"));
            awaitTask(view.services->tables.insert(std::move(link), QJsonObject{{"suggestion_id", id}, {"email_id", emailId}}));
        }
    }
    // Asks the sandbox to run the autopilot once for this user and returns how many items changed.
    // An answer without that number gives -1, so callers comparing with 1 also catch a failed
    // request.
    int step(View &view)
    {
        return m_sandbox->request("POST", "/__sandbox/autopilot", {{"run_now", true}, {"email", view.services->email}})
            .value("changed").toInt(-1);
    }
    void enable(View &view)
    {
        const QJsonObject record{{"enabled", true}, {"integration_settings", QJsonObject{}},
                                 {"autopilot_instructions", ""}, {"integration_instructions", QJsonObject{}}};
        QVERIFY(awaitTask(view.services->backend.statusOnly(BackendRequest::put(QStringLiteral("/autopilot/settings"), record))));
    }

    // A board whose autopilot moved one conversation, failed once, and escalated a forward of
    // an e-mail whose subject carries markup.
    std::unique_ptr<View> open(QSize size, bool leaveRunning = false)
    {
        auto view = std::make_unique<View>(*m_sandbox);
        // The panel and its controller are added under the same name before the window is shown,
        // so the board finds both when it loads.
        view->panels->add(QStringLiteral("autopilot"), QUrl(QStringLiteral("qrc:/Tarvexa/Autopilot/qml/AutopilotFeedSlot.qml")));
        view->panels->addController(QStringLiteral("autopilot"), [](BoardAccess &board) -> QObject * { return new AutopilotFeed(board); });
        QString error;
        if (!view->signInNewUser(QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        // Sender name and subject both carry tags, and the subject an entity too, so a view that
        // rendered markup would show a text different from the one the tests compare with.
        const QJsonObject delivered = m_sandbox->request("POST", "/__sandbox/deliver",
            {{"email", view->services->email}, {"from_email", "mallory@example.test"}, {"from_name", "<i>Mallory</i>"},
             {"subject", "<b>Bold</b> &amp; <a href='x'>link</a>"}, {"body_text", "hi"}});
        // Rows 1, 2 and 3 go to the two moves, so the New column must hold at least four e-mails.
        // Row 0 is left alone.
        const QJsonArray inNew = view->services->emailRows("board_id", boardId(*view, "new"), "id");
        suggest(*view, "move_emails", {{"board_slug", "receipts"}}, {inNew.at(1)["id"].toString(), inNew.at(2)["id"].toString()});
        suggest(*view, "forward_email", {{"to", QJsonArray{"a@example.test"}}, {"email_id", delivered["id"]}},
                {delivered["id"].toString()});
        suggest(*view, "move_emails", {{"board_slug", "projects"}}, {inNew.at(3)["id"].toString()});
        enable(*view);
        m_sandbox->request("POST", "/__sandbox/autopilot", {{"fail_next", 0}});
        // The steps depend on the order in which the suggestions were inserted. After the fourth,
        // the first move is done, the forward is escalated and the second move has been taken on
        // but not finished. Any step that changes something other than exactly one item ends the
        // run, as later counts would not hold.
        for (int i = 0; i < 4; ++i) // take on the move, run it, escalate the forward, take on the second move
            if (step(*view) != 1)
                qFatal("the autopilot did not act");
        // The second move is still running here. By default a fifth step is told to fail, which
        // turns it into the failed entry; with leaveRunning it stays as it is for the pulse test.
        if (!leaveRunning) {
            m_sandbox->request("POST", "/__sandbox/autopilot", {{"fail_next", 1}});
            if (step(*view) != 1)
                qFatal("the autopilot did not act"); // it fails
        }
        if (!view->show(size, &error) || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        return view;
    }

    // Opens the panel by a real click and returns once it is loaded and focused. Call it only
    // while all three suggestions from open() are unreviewed, because it waits for a badge of 3.
    void openFeed(View &view)
    {
        // Either button may come up, depending on the width, so the wait accepts both before the
        // layout decides which one is used.
        QTRY_VERIFY(view.visibleItem("autopilotButton") || view.visibleItem("narrowAutopilotButton"));
        QQuickItem *button = view.visibleItem(view.board->narrow() ? "narrowAutopilotButton" : "autopilotButton");
        QTRY_COMPARE(button->property("badge").toInt(), 3);
        QTest::mouseClick(view.window, Qt::LeftButton, {}, centreOf(button));
        QTRY_VERIFY(view.visibleItem("autopilotFeed"));
        QTRY_VERIFY(!view.feed().loading());
        QTRY_VERIFY(view.visibleItem("feedList"));
        // Key presses go to the window's focus item, so the keyboard test relies on the panel
        // having taken the focus by now.
        QTRY_VERIFY(view.visibleItem("autopilotFeed")->hasActiveFocus());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Quick Controls takes its style before any QML that imports the controls is loaded, so
        // this has to come before the first window.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        // With the sandbox's autopilot paused, the run_now requests in step() set the pace, which
        // keeps the number of steps in open() exact.
        m_sandbox->request("POST", "/__sandbox/autopilot", {{"paused", true}});
    }

    void feedShowsBothTabsInPlainText()
    {
        auto view = open({1400, 860});
        openFeed(*view);
        QQuickItem *panel = view->visibleItem("autopilotFeed");
        QCOMPARE(visibleNamed(panel, "markAllReviewed").size(), 1);
        const QList<QQuickItem *> subjects = visibleNamed(panel, "entrySubject");
        // Entries stand for suggestions, not e-mails: the first move covers two messages yet gives
        // one subject, and the second move gives the other. The escalated forward is on the
        // skipped tab, which makes up the badge's 3.
        QCOMPARE(subjects.size(), 2);
        QList<QQuickItem *> chips = visibleNamed(panel, "chip");
        QCOMPARE(chips.size(), 2);
        QVERIFY(view->screenshot(QStringLiteral("autopilot-feed-actions-light")));

        // Loading ends before the entries are necessarily built, so the reasoning is waited for as
        // well. The subject is then looked up again, because the items found earlier belonged to
        // the other tab.
        view->feed().selectTab("skipped");
        QTRY_VERIFY(!view->feed().loading());
        QTRY_COMPARE(visibleNamed(panel, "entryReasoning").size(), 1);
        QQuickItem *subject = visibleNamed(panel, "entrySubject").at(0);
        // Mail's markup is shown as written, never rendered.
        QCOMPARE(subject->property("text").toString(), QString("<b>Bold</b> &amp; <a href='x'>link</a>"));
        // Comparing the text alone would not be enough: a rich text item keeps the same string in
        // its text property and still renders it. The format is what proves the markup stays
        // visible.
        QCOMPARE(subject->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(visibleNamed(panel, "entrySender").at(0)->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(visibleNamed(panel, "chip").size(), 1);
        QVERIFY(view->screenshot(QStringLiteral("autopilot-feed-skipped-light")));

        view->services->theme.setTheme(QStringLiteral("dark"));
        QVERIFY(view->screenshot(QStringLiteral("autopilot-feed-skipped-dark")));
        view->feed().selectTab("actions");
        QTRY_VERIFY(!view->feed().loading());
        QTRY_COMPARE(visibleNamed(panel, "entrySubject").size(), 2);
        QVERIFY(view->screenshot(QStringLiteral("autopilot-feed-actions-dark")));
        view->services->theme.setTheme(QStringLiteral("light"));

        // The check marks one entry reviewed without opening it; the count goes down by one.
        QQuickItem *firstEntry = visibleNamed(panel, "entrySubject").at(0);
        // The pointer first goes 40 pixels above the subject and then onto it, so that the entry
        // sees real movement. Only the entry under the pointer offers its check, hence exactly one
        // button.
        QTest::mouseMove(view->window, centreOf(firstEntry, {0, -40}));
        QTest::mouseMove(view->window, centreOf(firstEntry));
        QTRY_COMPARE(visibleNamed(panel, "markReviewedButton").size(), 1);
        QQuickItem *check = visibleNamed(panel, "markReviewedButton").at(0);
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(check));
        // Three unreviewed less one leaves 2, in the controller and on the button alike. The panel
        // staying open with no e-mail opened shows that the click did not also reach the entry
        // beneath the check.
        QTRY_COMPARE(view->feed().unreviewedCount(), 2);
        QCOMPARE(view->visibleItem("autopilotButton")->property("badge").toInt(), 2);
        QVERIFY(view->board->panels()->activityOpen());
        QCOMPARE(view->board->panels()->openedEmailId(), QString());
        QTRY_COMPARE(visibleNamed(panel, "section_reviewed").size(), 1);

        // Marking all counts down to nothing, and the button goes.
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(visibleNamed(panel, "markAllReviewed").at(0)));
        QTRY_COMPARE(view->feed().unreviewedCount(), 0);
        QTRY_COMPARE(visibleNamed(panel, "markAllReviewed").size(), 0);
        QCOMPARE(view->visibleItem("autopilotButton")->property("badge").toInt(), 0);

        // The backdrop closes it.
        QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(40, 400));
        QTRY_VERIFY(!view->board->panels()->activityOpen());
        QTRY_VERIFY(!view->visibleItem("autopilotFeed"));
    }

    void keyboardReachesEntriesOpensAndCloses()
    {
        auto view = open({1400, 860});
        openFeed(*view);
        QQuickItem *panel = view->visibleItem("autopilotFeed");
        QTRY_VERIFY(panel->hasActiveFocus());
        // Tab walks the header's buttons and tabs into the entries; arrows move between them.
        QQuickItem *entry = nullptr;
        // Entries are recognised by their suggestionId property, which other focusable items lack.
        // The limit of eight presses makes the test fail rather than loop if Tab never reaches an
        // entry.
        for (int i = 0; i < 8 && !entry; ++i) {
            QTest::keyClick(view->window, Qt::Key_Tab);
            QQuickItem *focused = view->window->activeFocusItem();
            if (focused && focused->property("suggestionId").isValid())
                entry = focused;
        }
        QVERIFY(entry);
        const QString first = entry->property("emailId").toString();
        QTest::keyClick(view->window, Qt::Key_Down);
        QQuickItem *second = view->window->activeFocusItem();
        QVERIFY(second && second->property("suggestionId").isValid());
        // The actions tab holds two entries, so one press of Down must land on a different e-mail,
        // and that entry is also the last.
        QVERIFY(second->property("emailId").toString() != first);
        QTest::keyClick(view->window, Qt::Key_Down); // the last entry keeps the focus
        QCOMPARE(view->window->activeFocusItem(), second);
        QTest::keyClick(view->window, Qt::Key_Up);
        QCOMPARE(view->window->activeFocusItem()->property("emailId").toString(), first);
        QTest::keyClick(view->window, Qt::Key_Return);
        // Return does two things: it opens the entry's e-mail and closes the feed.
        QTRY_COMPARE(view->board->panels()->openedEmailId(), first);
        QVERIFY(!view->board->panels()->activityOpen());

        // The helper waits for a badge of 3 again, so this also checks that opening an entry from
        // the keyboard did not mark it reviewed.
        openFeed(*view);
        QTest::keyClick(view->window, Qt::Key_Escape);
        QTRY_VERIFY(!view->board->panels()->activityOpen());
    }

    // Follows the pulsing property of the running entry's icon through hiding, showing and
    // closing.
    void runningPulseStopsWhileHidden()
    {
        auto view = open({1400, 860}, true);
        openFeed(*view);
        QQuickItem *panel = view->visibleItem("autopilotFeed");
        QQuickItem *running = nullptr;
        for (QQuickItem *icon : visibleNamed(panel, "statusIcon")) {
            if (icon->property("status").toString() == u"running")
                running = icon;
        }
        QVERIFY(running);
        QTRY_VERIFY(running->property("pulsing").toBool());
        // The raw pointer dangles once the panel is torn down; this guard turns null by itself and
        // can still be asked.
        QPointer<QQuickItem> guard(running);
        view->window->hide();
        // The item still exists while the window is hidden, so the pulse must stop through its own
        // condition and not by deletion. Once the window is exposed again it has to resume on the
        // same item.
        QTRY_VERIFY(!running->property("pulsing").toBool());
        view->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view->window));
        QTRY_VERIFY(running->property("pulsing").toBool());
        // Closed, the panel is gone with its animation.
        view->board->panels()->closeActivity();
        // Waiting is needed because the item may be destroyed only on a later turn of the event
        // loop.
        QTRY_VERIFY(guard.isNull());
    }

    // One execution as the viewer shows it: what it did, a failure with its error, and details
    // that open on request and show model and mail text as written.
    void executionCardShowsItsDetailsAsPlainText()
    {
        auto view = open({1400, 860});
        // The card is compiled from a string in the view's own engine, which resolves the module
        // import the same way as for the board.
        QQmlComponent component(view->engine.get());
        component.setData("import Tarvexa.Autopilot\nAutopilotEventCard { width: 420 }", QUrl());
        const QVariantMap execution{{"id", "x1"}, {"tool_name", "move_emails"}, {"status", "error"}, {"summary", ""},
                                    {"tool_args", QVariantMap{}}, {"error_message", "<b>boom</b> &amp;"},
                                    {"executed_at", "2026-01-05T10:00:00.000Z"}, {"duration_ms", 12}};
        // App and execution are passed as initial properties, so the card has them from its first
        // bindings. The pointer is declared after the view and component, and so the card is
        // deleted before either of them.
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{"app", QVariant::fromValue(&view->services->app)}, {"execution", execution}}));
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *card = qobject_cast<QQuickItem *>(made.get());
        // An item is drawn only once it has a visual parent. The high z value then lifts it above
        // the board, so that the later click on its toggle reaches the card.
        card->setParentItem(view->window->contentItem());
        card->setZ(100);
        QVERIFY(findVisibleItem(card, "errorCard"));
        QVERIFY(findVisibleItem(card, "failedBadge"));
        // With an empty summary the card falls back on the tool's name, with the underscore turned
        // into a space: move_emails reads as move emails.
        QCOMPARE(findVisibleItem(card, "eventSummary")->property("text").toString(), QString("move emails"));
        QCOMPARE(findVisibleItem(card, "eventDuration")->property("text").toString(), QString("12ms"));
        QVERIFY(!findVisibleItem(card, "eventDetails"));
        // The time in the account's clock.
        const QString time24 = findVisibleItem(card, "eventTime")->property("text").toString();
        // Only the month and the lack of AM or PM are checked, not the hour, which would depend on
        // the time zone. Switching to the 12h format must then change the same card in place,
        // without making it again.
        QVERIFY2(time24.contains("Jan") && !time24.contains("AM") && !time24.contains("PM"), qPrintable(time24));
        view->services->catalog.formats()->setClockFormat("12h");
        QTRY_VERIFY(findVisibleItem(card, "eventTime")->property("text").toString().contains(QRegularExpression("[AP]M")));
        view->services->catalog.formats()->setClockFormat("24h");
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(findVisibleItem(card, "detailsToggle")));
        // The details are built or shown by the click, so they are waited for. No result was
        // passed in, which is why that part must be missing too.
        QTRY_VERIFY(findVisibleItem(card, "eventDetails"));
        QVERIFY(!findVisibleItem(card, "detailArguments")); // an empty object shows nothing
        QVERIFY(!findVisibleItem(card, "detailResult"));
        QQuickItem *error = findVisibleItem(card, "detailErrorText");
        QCOMPARE(error->property("text").toString(), QString("<b>boom</b> &amp;"));
        QCOMPARE(error->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(view->screenshot(QStringLiteral("autopilot-event-card")));
    }

    void narrowLayoutShowsABottomSheet()
    {
        // A width of 420 is what makes the board narrow, so openFeed() clicks the narrow layout's
        // button here.
        auto view = open({420, 860});
        openFeed(*view);
        QQuickItem *panel = view->visibleItem("autopilotFeed");
        QCOMPARE(panel->width(), view->window->width());
        const QPointF bottom = panel->mapToScene(QPointF(0, panel->height()));
        // The panel's lower edge is mapped to window coordinates and must meet the window's
        // bottom; rounding absorbs fractions of a pixel.
        QCOMPARE(qRound(bottom.y()), view->window->height());
        // The sheet may take at most 70 percent of the height: for 860 that is 602, and the extra
        // 1 allows for rounding.
        QVERIFY(panel->height() <= view->window->height() * 0.7 + 1);
        QVERIFY(view->screenshot(QStringLiteral("autopilot-feed-narrow")));
    }
};

// Under the runner's header this line defines no main(); it registers the class as
// test_autopilot_feed_view, to be run with a QGuiApplication.
QTEST_MAIN(TestAutopilotFeedView)
#include "test_autopilot_feed_view.moc"
