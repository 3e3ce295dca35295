/*
 * Checks a board that carries another user's shared column: how its cards name their owner, in
 * whose name an answer goes out, and what a drop into it changes. For each test open() sets the
 * scene on the sandbox backend, with a viewing member, a lead who owns the team board and two of
 * the lead's mails on it, and only then shows the window. The tests find the column with
 * sharedColumn(), wait for its cards and then work with mouse and keys. Results are read from the
 * board's models, from the items on screen and, for a sent answer, from the backend. The sandbox
 * is shared by all tests, while users, team and window are made anew each time.
 */
#include "board_services.h"

#include "fixtures/board_window.h"
#include "fixtures/mouse_glide.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "htmlview/html_view_engine.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/drag/board_drag.h"
#include "sandbox_http.h"
#include "sharedcolumns/shared_columns.h"
#include "viewer/open_conversation.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

bool onScreen(QQuickItem *item)
{
    // Null counts as not shown, so a look-up by name can be passed in directly and repeated by
    // QTRY_VERIFY until the item exists. isVisible() already takes hidden parents into account,
    // while opacity() is the item's own value.
    return item && item->isVisible() && item->opacity() > 0;
}

} // namespace

// A board with a shared column in a window: the column after the user's own with its owner on
// the cards, a card dragged in with the mouse, and a shared card opened with its owner.
class TestSharedColumnView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // The viewing user is a member of a team whose lead put two conversations on its board.
    std::unique_ptr<BoardWindow> open(QSize size, QString *lead, const QString &permission = QStringLiteral("write"))
    {
        auto view = std::make_unique<BoardWindow>(*m_sandbox);
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        view->panels->addController(QStringLiteral("sharedColumns"),
                                    [](BoardAccess &board) -> QObject * { return new SharedColumns(board); });
        QString error;
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // window; a failed step of the setup ends the whole program instead.
        if (!view->signInNewUser(QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        // Four columns fit the window, the share among them.
        view->hideSystemColumns({QStringLiteral("projects"), QStringLiteral("receipts")});
        *lead = SandboxInstance::uniqueEmail(QStringLiteral("lead"));
        // The lead never gets a window. The password is used again for the token below and, in
        // answeringAsTheOwner(), to look into the lead's mailbox, so the places must agree.
        m_sandbox->createUser(*lead, QStringLiteral("lead-pass-1"), QStringLiteral("empty"));
        int status = 0;
        // The viewing user joins by e-mail address, which is why the sign-in has to come first.
        const QString boardId = m_sandbox->request("POST", QStringLiteral("/__sandbox/shared-boards"),
                                                   {{"name", "Support Desk"}, {"created_by", *lead}, {"access_type", "team"},
                                                    {"members", QJsonArray{view->services->email}}},
                                                   &status).value("id").toString();
        if (status != 201)
            qFatal("cannot make the team");
        // The permission and the placing of the mails are requested with the lead's token, so they
        // happen in the name of the board's owner and not of the viewing member.
        const QByteArray token = m_sandbox->signIn(*lead, QStringLiteral("lead-pass-1")).value("access_token").toString().toUtf8();
        if (httpJson("PATCH", QUrl(m_sandbox->backendUrl() + "/shared-boards/" + boardId), {{"permission", permission}},
                     {{"Authorization", "Bearer " + token}}).status != 200)
            qFatal("cannot set the permission");
        // A mail has to exist in the lead's mailbox before it can be placed: the delivery returns
        // its id, and the second request puts that id on the team board. The two subjects make the
        // two cards that the tests wait for.
        for (const char *subject : {"Invoice 4411 is overdue", "Broken login on the portal"}) {
            const QString id = m_sandbox->request("POST", QStringLiteral("/__sandbox/deliver"),
                                                  {{"email", *lead}, {"from_email", "customer@example.org"},
                                                   {"from_name", "Dana Customer"}, {"subject", subject}})
                                   .value("id").toString();
            const HttpReply placed = httpJson("POST", QUrl(m_sandbox->backendUrl() + "/shared-boards/" + boardId + "/emails"),
                                              {{"email_id", id}}, {{"Authorization", "Bearer " + token}});
            if (placed.status != 200)
                qFatal("cannot place the lead's mail");
        }
        // Shown last, with team, permission and mails in place, so the tests do not depend on the
        // board noticing later changes to the share.
        if (!view->show(size, &error) || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        return view;
    }

    static BoardColumn *sharedColumn(BoardPage *board)
    {
        // The first shared column is enough, as open() makes a single team for its new user. The
        // result is null as long as the share has not arrived, so callers wait for it with
        // QTRY_VERIFY before they use the pointer.
        for (BoardColumn *column : board->columns()->rows()) {
            if (column->shared())
                return column;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        // When initTestCase() fails, Qt Test runs none of the test functions, so they can rely on
        // a started sandbox.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }
    void cleanupTestCase() { m_sandbox.reset(); }

    void theShareShowsWithItsOwners()
    {
        QString lead;
        auto view = open(QSize(1600, 860), &lead);
        QTRY_VERIFY(sharedColumn(view->board));
        BoardColumn *share = sharedColumn(view->board);
        QTRY_COMPARE(share->cards()->count(), 2);
        QCOMPARE(view->board->columns()->rows().last(), share);
        const QString id = share->cards()->rows().first().id;
        // A card can be in the model before its item has been created, so the item is waited for
        // by name and the pointer is fetched only afterwards.
        QTRY_VERIFY(onScreen(view->item(QStringLiteral("card_") + id)));
        QQuickItem *card = view->item(QStringLiteral("card_") + id);
        // The icon has to show before any hovering; the line with the owner's address is looked
        // for only once the pointer is on the card.
        QVERIFY(onScreen(findVisibleItem(card, QStringLiteral("ownerIcon"))));
        // Hovered, the card names its owner.
        QTest::mouseMove(view->window, centreOf(card, {0, 30}));
        // Coming from a point beside the centre makes this a real movement, wherever the pointer
        // stood before.
        QTest::mouseMove(view->window, centreOf(card));
        QTRY_VERIFY(onScreen(findVisibleItem(card, QStringLiteral("ownerLine"))));
        QCOMPARE(findVisibleItem(card, QStringLiteral("ownerLine"))->property("text").toString(), QStringLiteral("Owner: ") + lead);
        QVERIFY(view->screenshot(QStringLiteral("board-shared-light")));
        view->services->theme.setTheme(QStringLiteral("dark"));
        QVERIFY(view->screenshot(QStringLiteral("board-shared-dark")));
        // Back to light, so the screenshot of the opened conversation matches the first one.
        view->services->theme.setTheme(QStringLiteral("light"));

        // Opened, the conversation is read through the share and shows its owner.
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(card));
        QTRY_COMPARE(view->board->panels()->openedEmailId(), id);
        QTRY_VERIFY(onScreen(view->visibleItem(QStringLiteral("entryOwner"))));
        QVERIFY(view->screenshot(QStringLiteral("board-shared-viewer")));
    }

    // Where the share allows writing, the member answers the lead's mail as the lead; a
    // read-only share answers as the member.
    void answeringAsTheOwner_data()
    {
        QTest::addColumn<QString>("permission");
        // The value goes to open(), which sets it on the team board, and the test body branches on
        // the same word.
        QTest::newRow("write") << "write";
        QTest::newRow("read") << "read";
    }
    void answeringAsTheOwner()
    {
        QFETCH(QString, permission);
        QString lead;
        auto view = open(QSize(1600, 860), &lead, permission);
        QTRY_VERIFY(sharedColumn(view->board));
        BoardColumn *share = sharedColumn(view->board);
        QTRY_COMPARE(share->cards()->count(), 2);
        const QString id = share->cards()->rows().first().id;
        QTRY_VERIFY(onScreen(view->item(QStringLiteral("card_") + id)));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->item(QStringLiteral("card_") + id)));
        QTRY_VERIFY(onScreen(view->visibleItem(QStringLiteral("reply"))));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->visibleItem(QStringLiteral("reply"))));
        QTRY_VERIFY(onScreen(view->visibleItem(QStringLiteral("sendButton"))));
        // For a read-only share the test ends with the open form: the send button is there, the
        // badge is not, and nothing is sent.
        if (permission == QLatin1String("read")) {
            QVERIFY(!onScreen(view->visibleItem(QStringLiteral("sendAsBadge"))));
            return;
        }
        QTRY_VERIFY(onScreen(view->visibleItem(QStringLiteral("sendAsBadge"))));
        QVERIFY(view->screenshot(QStringLiteral("board-shared-reply")));
        // The pane opens with an animation: the form is clicked once it stands inside the window.
        const auto inWindow = [&](const char *name) {
            // An item that is not found yet counts as not inside. Only the centre is tested, since
            // that is where the click lands: in a window 1600 wide, a centre at x 1650 is still
            // outside and the click would miss.
            QQuickItem *item = view->visibleItem(QLatin1String(name));
            return item && QRect(QPoint(0, 0), view->window->size()).contains(centreOf(item));
        };
        // Both are awaited together, because the body is clicked first and the send button last,
        // with no further wait between them.
        QTRY_VERIFY(inWindow("bodyArea") && inWindow("sendButton"));
        QQuickItem *body = view->visibleItem(QStringLiteral("bodyArea"));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(body));
        // Key events go to the window, which passes them to the item with focus; letters typed
        // before the body has it would be lost.
        QTRY_VERIFY(body->hasActiveFocus());
        // Looping over a QByteArray leaves out the terminating zero that a bare string literal
        // would include, so exactly the 13 characters are typed.
        for (const char c : QByteArrayLiteral("We are on it."))
            QTest::keyClick(view->window, c);
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->visibleItem(QStringLiteral("sendButton"))));
        // The answer is stored in the lead's mailbox, from the lead.
        const QByteArray token = m_sandbox->signIn(lead, QStringLiteral("lead-pass-1")).value("access_token").toString().toUtf8();
        // Each call asks the backend again, so it can be polled until the answer is stored. The
        // first sent mail with the typed words decides: its sender must be the lead. No such mail
        // yet means false, and the polling goes on.
        const auto sentByLead = [&] {
            const HttpReply rows = httpSend("GET", QUrl(m_sandbox->backendUrl() + "/rest/v1/emails?is_sent=eq.true&select=from_email,body_text"), {},
                                            {{"Authorization", "Bearer " + token}, {"apikey", m_sandbox->anonKey().toUtf8()}});
            for (const QJsonValue &row : rows.jsonArray()) {
                // The stored body may hold more than the typed words, so it is searched and not
                // compared as a whole.
                if (row["body_text"].toString().contains(QStringLiteral("We are on it.")))
                    return row["from_email"].toString() == lead;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sentByLead(), 10000);
    }

    void aCardIsDraggedIntoTheShare()
    {
        QString lead;
        auto view = open(QSize(1600, 860), &lead);
        QTRY_VERIFY(sharedColumn(view->board));
        BoardColumn *share = sharedColumn(view->board);
        BoardColumn *fresh = view->board->columnBySlug(QStringLiteral("new"));
        // The share must stand at exactly two cards before the drag, as the check afterwards
        // expects three.
        QTRY_VERIFY(share->cards()->count() == 2 && fresh->cards()->count() > 0);
        // Loaded cards do not yet mean that the drag knows both columns, so its grids are awaited
        // separately before the mouse goes down.
        QTRY_VERIFY(view->board->drag()->hasGrid(share->boardId()) && view->board->drag()->hasGrid(fresh->boardId()));
        const QString id = fresh->cards()->rows().first().id;
        QTRY_VERIFY(onScreen(view->item(QStringLiteral("card_") + id)));
        QQuickItem *card = view->item(QStringLiteral("card_") + id);
        QQuickItem *target = view->item(QStringLiteral("card_") + share->cards()->rows().first().id);
        QSignalSpy finished(view->board->drag(), &BoardDrag::dropFinished);
        const QPoint start = centreOf(card);
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        // The button stays down along the way, and the release comes at the very point where the
        // glide ends. A press and release on one spot would be a click, which opens the card.
        mouseGlide(view->window, start, centreOf(target, {0, 10}));
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, centreOf(target, {0, 10}));
        // wait() only notices a signal emitted while it runs, so this relies on the drop finishing
        // from the event loop, after mouseRelease() has returned.
        QVERIFY(finished.wait(8000));
        QTRY_COMPARE(share->cards()->count(), 3);
        // Asked without waiting: once the share counts the card, the old column must have let it
        // go. A result of -1 means that the id has no row there.
        QCOMPARE(fresh->cards()->rowOf(id), -1);
        // The user's own card on the share carries the user as its owner.
        QTRY_VERIFY(!view->board->contents().context().emailOwners.value(share->cards()->rows().first().id).isEmpty());
    }
};

// Opening a card makes an HTML view: Qt WebEngine is prepared before the application object.
static int runSharedColumnViewTests(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    // Declared before the test object, so it is destroyed after it and outlives the sandbox that
    // the test object owns.
    QGuiApplication app(argc, argv);
    TestSharedColumnView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runSharedColumnViewTests)
#include "test_shared_column_view.moc"
