/*
 * Runs the board window against a sandbox server and uses it as a person would, with mouse and
 * keys. One sandbox serves all tests; open() signs in a user, writes the rows a test needs and
 * then shows a BoardWindow. A test waits until the board is ready, finds QML items by object name
 * and compares them with the column and card models behind them, or with rows read back from the
 * server. Loading, animation and item creation take time, so those states are polled first. Faults
 * planted in the shared sandbox lead to the failure states and are cleared after each test.
 */
#include "board_services.h"

#include "fixtures/board_window.h"
#include "fixtures/english_texts.h"
#include "fixtures/mouse_glide.h"
#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/column_read_state.h"
#include "frame/retry_backoff.h"
#include "inbox/board_loader.h"
#include "inbox/board_page.h"
#include "board/email_date_format.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "htmlview/html_view_engine.h"
#include "viewer/open_conversation.h"
#include "frame/panel_registry.h"
#include "frame/router.h"
#include "frame/panel_state.h"
#include "inbox/system_columns.h"
#include "inbox/drag/board_drag.h"
#include "inbox/move_picker.h"
#include "services/data/table_query.h"
#include "themes/theme_store.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

class TestBoardView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // A seeded user whose on-demand columns are hidden as on the hosted service; `extraBoards`
    // adds own columns, `hidden` hides more.
    std::unique_ptr<BoardWindow> open(QSize size, const QStringList &extraBoards = {}, const QStringList &hidden = {},
                                      const std::function<void(BoardServices &)> &prepare = {})
    {
        // Order matters from here on: panels are registered first, then the user is signed in,
        // then the rows are written, and the window is shown last, so the first load already finds
        // everything.
        auto view = std::make_unique<BoardWindow>(*m_sandbox);
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        // The name is a key: aSwedishUserSeesNoEnglish() asks the panels for the controller called
        // "conversation".
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        // Failures end the run with qFatal(), since QVERIFY returns without a value and cannot be
        // used in a function that returns one.
        QString error;
        if (!view->signInNewUser(QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        view->hideSystemColumns(hidden);
        // Counts up from 10, so the extra columns keep the order of the list: Travel gets 10,
        // Family 11.
        int order = 10;
        for (const QString &name : extraBoards) {
            QJsonObject row;
            row.insert(QStringLiteral("name"), name);
            // The slug also names the items: "Travel" becomes "travel", and its column is then
            // looked up as column_travel.
            row.insert(QStringLiteral("slug"), name.toLower());
            row.insert(QStringLiteral("color"), QStringLiteral("#EC4899"));
            row.insert(QStringLiteral("display_order"), order++);
            row.insert(QStringLiteral("user_id"), view->services->email);
            // Waited for one by one, so each row is stored before the window is shown and reads
            // the board.
            awaitTask(view->services->tables.insert(data::TableQuery(QStringLiteral("boards")), row));
        }
        // Runs when the user and the boards exist but nothing is loaded yet: the moment to change
        // rows the first load will read, or to plant a fault it will meet.
        if (prepare)
            prepare(*view->services);
        if (!view->show(size, &error))
            qFatal("%s", qPrintable(error));
        return view;
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first Qt Quick Controls are loaded; later calls
        // have no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    // Runs after a failed test too, so a fault that a test left behind cannot spoil the next one.
    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }
    void cleanupTestCase() { m_sandbox.reset(); }

    // Four layouts in two themes make eight rows. "extra" adds own columns, "systemColumn" names
    // the one to switch on by its toggle, and "shot" is the name of the screenshot.
    void columnsAndCardsAppear_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("systemColumn");
        QTest::addColumn<QString>("shot");

        for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            // newRow() takes a char pointer, so the row names are put together from Latin-1 bytes.
            const QByteArray t = theme.toLatin1();
            QTest::newRow("wide 4 " + t) << QSize(1400, 820) << QStringList{} << QStringList{} << theme << "" << "board-wide-4-" + theme;
            QTest::newRow("wide 6 " + t) << QSize(1400, 820) << QStringList{"Travel", "Family"} << QStringList{} << theme << "" << "board-wide-6-" + theme;
            QTest::newRow("wide system " + t) << QSize(1400, 820) << QStringList{} << QStringList{} << theme << "trash" << "board-wide-trash-" + theme;
            QTest::newRow("narrow " + t) << QSize(420, 820) << QStringList{} << QStringList{} << theme << "" << "board-narrow-" + theme;
        }
    }

    void columnsAndCardsAppear()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, hidden);
        QFETCH(QString, theme);
        QFETCH(QString, systemColumn);
        QFETCH(QString, shot);

        auto view = open(size, extra, hidden);
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        // The theme is switched with the board already up, so the screenshot also shows that a
        // running window takes on the new colours.
        view->services->theme.setTheme(theme);
        // The widths used here lie well to either side of the limit: 420 is narrow, 1400 is wide.
        const bool narrow = size.width() <= 480;
        QCOMPARE(view->board->narrow(), narrow);

        if (!systemColumn.isEmpty()) {
            // The trash toggle is named outright, as "trash" is the one system column in the
            // table; a row with another needs its own toggle here.
            QQuickItem *toggle = view->item(QStringLiteral("toggleTrash"));
            QVERIFY(shown(toggle));
            QTest::mouseClick(view->window, Qt::LeftButton, {}, toggle->mapToScene(toggle->boundingRect().center()).toPoint());
            QTRY_VERIFY(view->board->systemColumns()->showTrash());
            // The system column joins at the front, before the user's own columns.
            QCOMPARE(view->board->columns()->at(0)->slug(), systemColumn);
        }

        const auto columns = view->board->columns()->rows();
        QVERIFY(!columns.isEmpty());
        // The narrow layout shows one column at a time, so all columns must at least have a tab,
        // and the board must start on New.
        if (narrow) {
            QVERIFY(shown(view->item(QStringLiteral("boardTabs"))));
            QCOMPARE(view->board->columns()->at(view->board->mobileTabIndex())->slug(), QStringLiteral("new"));
            for (BoardColumn *column : columns)
                QVERIFY(view->item(QStringLiteral("tab_") + column->slug()));
            QTRY_VERIFY(shown(view->item(QStringLiteral("narrowColumn"))));
        } else {
            // The tab bar belongs to the narrow layout. The count below comes to 4 + 2 = 6 with
            // Travel and Family, and to 4 + 1 = 5 with the trash column.
            QVERIFY(!shown(view->item(QStringLiteral("boardTabs"))));
            // Seeded own columns: New, Clients, Projects, Receipts (Inbox is seeded hidden).
            QCOMPARE(columns.size(), 4 - hidden.size() + extra.size() + (systemColumn.isEmpty() ? 0 : 1));
            // The columns within the first four quarters are laid out and drawn.
            for (BoardColumn *column : columns.mid(0, 4))
                QTRY_VERIFY2(shown(view->item(QStringLiteral("column_") + column->slug())), qPrintable(column->slug()));
        }
        BoardColumn *newColumn = view->board->columnBySlug(QStringLiteral("new"));
        QVERIFY(newColumn->cards()->count() > 0);
        // A copy, so the id stays usable if the model is refreshed meanwhile.
        const data::Email first = newColumn->cards()->rows().first();
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + first.id)));
        QQuickItem *card = view->item(QStringLiteral("card_") + first.id);
        // Cards have one fixed height, the same in both layouts.
        QCOMPARE(card->height(), 112.0);

        // Hovering a card in the wide layout shows its quick actions. The pointer enters it
        // from outside, so that the card sees it arrive.
        QTest::mouseMove(view->window, QPoint(2, 2));
        QTest::mouseMove(view->window, card->mapToScene(card->boundingRect().center()).toPoint());
        // They are made on the first hover, and never for a narrow card: not once it is hovered.
        QQuickItem *actions = nullptr;
        if (narrow) {
            QTRY_VERIFY(card->property("hovered").toBool());
            QVERIFY(!findItem(card, QStringLiteral("quickActions")));
        } else {
            // The item is made on hover, so the search itself is polled; the inner parentheses
            // keep the found pointer for the check of its opacity.
            QTRY_VERIFY((actions = findItem(card, QStringLiteral("quickActions"))));
            QTRY_COMPARE(actions->opacity(), 1.0);
        }
        QVERIFY(view->screenshot(shot));
    }

    // A conversation dragged with the mouse lands in the other column at the slot it was
    // dropped on, and is filed there.
    void mouseDragAcrossColumns()
    {
        // Four columns fit this width, so source and target are both in view and the row need not
        // scroll.
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        // From New to the fullest of the other columns in view (the seeded mailbox varies).
        BoardColumn *from = view->board->columnBySlug(QStringLiteral("new"));
        BoardColumn *to = nullptr;
        // New stands first, so mid(1, 3) takes the three columns after it. On a tie the leftmost
        // stays chosen, as a later one must hold more cards to replace it.
        for (BoardColumn *column : view->board->columns()->rows().mid(1, 3)) {
            if (!to || column->cards()->count() > to->cards()->count())
                to = column;
        }
        QVERIFY(from && to);
        // The drop aims at the target's second card, so that column needs at least two.
        QTRY_VERIFY(from->cards()->count() > 0 && to->cards()->count() > 1);
        const QString id = from->cards()->rows().first().id;
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + id)));
        QQuickItem *card = view->item(QStringLiteral("card_") + id);
        QQuickItem *target = view->item(QStringLiteral("card_") + to->cards()->rows().at(1).id);
        // The grids join 50 ms after the columns show.
        QTRY_VERIFY(view->board->drag()->hasGrid(from->boardId()) && view->board->drag()->hasGrid(to->boardId()));

        // Created before the press, so no signal of this drag can be missed.
        QSignalSpy finished(view->board->drag(), &BoardDrag::dropFinished);
        const QPoint start = centreOf(card);
        // Ten pixels below the centre of the card at row 1; the dragged card is expected to take
        // row 1 there.
        const QPoint dest = centreOf(target, {0, 10});
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        // The press alone lifts the card; no movement is needed first.
        QVERIFY(view->board->drag()->active());
        mouseGlide(view->window, start, dest);
        // The models change while the button is still down: the card already stands in the target
        // column and has left its own. The release merely confirms this.
        QCOMPARE(to->cards()->rowOf(id), 1);
        QCOMPARE(from->cards()->rowOf(id), -1);
        QVERIFY(shown(view->item(QStringLiteral("liftedCard_") + id)));
        QVERIFY(view->screenshot(QStringLiteral("board-dragging")));
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, dest);
        // wait() counts signals that arrive from now on, so the drop has to finish after the
        // release event has returned, not within it.
        QVERIFY(finished.wait(5000));
        // The drop may be followed by a refresh, which shows the conversation by the message
        // that represents it there; the conversation is what must be in the column.
        const QString thread = view->services->emailRows(QStringLiteral("id"), id, QStringLiteral("thread_id"))
                                   .first()["thread_id"].toString();
        // The id is tried first, then the thread. Messages without a thread all have an empty
        // thread id, so an empty one must not count as a match.
        const auto holdsThread = [&] {
            for (const data::Email &email : to->cards()->rows()) {
                if (email.id == id || (!thread.isEmpty() && email.threadId == thread))
                    return true;
            }
            return false;
        };
        QVERIFY(holdsThread());
        // Press and release on a card must not pass for a click when it was dragged in between.
        QVERIFY(view->board->panels()->openedEmailId().isEmpty());
        // Read back from the server: the models could show the move without it having been stored.
        QCOMPARE(view->services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id")).first()["board_id"].toString(),
                 to->boardId());
    }

    // A click on a card opens it: its column turns active beside the detail pane and the
    // others fold away.
    void clickOpensCard()
    {
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QTRY_VERIFY(column->cards()->count() > 0);
        const QString id = column->cards()->rows().first().id;
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + id)));
        QTRY_VERIFY(view->board->drag()->hasGrid(column->boardId()));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->item(QStringLiteral("card_") + id)));
        QTRY_COMPARE(view->board->panels()->openedEmailId(), id);
        QVERIFY(column->active());
        // With New in the first place, the column at index 1 is one that was not clicked.
        BoardColumn *other = view->board->columns()->at(1);
        QVERIFY(other->minimised());
        // The flag changes at once, while the width shrinks to 0 over time and is polled.
        QTRY_COMPARE(view->item(QStringLiteral("column_") + other->slug())->width(), 0.0);
        QTRY_VERIFY(shown(view->item(QStringLiteral("closeEmail"))));
        QVERIFY(view->screenshot(QStringLiteral("board-email-open")));
        // The viewer has the keys after that one click: Down opens the column's next card.
        QTRY_VERIFY(view->item(QStringLiteral("emailViewer"))->hasActiveFocus());
        // The clicked card was at row 0, so Down must open row 1.
        QTest::keyClick(view->window, Qt::Key_Down);
        QTRY_COMPARE(view->board->panels()->openedEmailId(), column->cards()->rows().at(1).id);

        // The pane closes by its button, by Escape and by the mouse's back button; each time
        // every column comes back.
        const auto reopen = [&] {
            // Opens through the panels instead of a click on a card, so it does not depend on
            // where the cards lie while columns unfold. It returns once the close button shows,
            // which means the pane is there to be closed.
            view->board->panels()->openEmail(id, column->boardId());
            return QTest::qWaitFor([&] { return shown(view->item(QStringLiteral("closeEmail"))); }, 5000);
        };
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(view->item(QStringLiteral("closeEmail"))));
        QTRY_VERIFY(view->board->panels()->openedEmailId().isEmpty());
        // Over 100 px is enough to tell an unfolding column from a folded one; the final width is
        // not waited for.
        QTRY_VERIFY(view->item(QStringLiteral("column_") + other->slug())->width() > 100);
        QVERIFY(!other->minimised());
        QVERIFY(view->screenshot(QStringLiteral("board-pane-closed")));

        QVERIFY(reopen());
        QTest::keyClick(view->window, Qt::Key_Escape);
        QTRY_VERIFY(view->board->panels()->openedEmailId().isEmpty());

        QVERIFY(reopen());
        // The point lies in the middle of the window, away from the close button, so it is the
        // back button that closes the pane.
        QTest::mouseClick(view->window, Qt::BackButton, {}, QPoint(700, 400));
        QTRY_VERIFY(view->board->panels()->openedEmailId().isEmpty());
    }

    // A card's date follows the account's zone and clock and the interface language as soon as
    // any of them changes, without a reload. Kiritimati and Pago Pago are 25 hours apart, so
    // the same message always reads differently in them.
    void cardDatesFollowZoneClockAndLanguage()
    {
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QTRY_VERIFY(column->cards()->count() > 0);
        const data::Email email = column->cards()->rows().first();
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + email.id)));
        // The item is looked up once and kept through all steps: its text must change in place,
        // not by the card being made anew.
        QQuickItem *date = findItem(view->item(QStringLiteral("card_") + email.id), QStringLiteral("date"));
        QVERIFY(date);

        MessageCatalog &catalog = view->services->catalog;
        DisplayFormats *formats = catalog.formats();
        // One setting of each kind that a date's text depends on.
        struct Step { const char *zone; const char *clock; const char *language; };
        QStringList shownTexts;
        // The first change is the zone alone, from UTC+14 to UTC-11; the second changes clock and
        // language together.
        for (const Step &step : {Step{"Pacific/Kiritimati", "24h", "en"}, Step{"Pacific/Pago_Pago", "24h", "en"},
                                 Step{"Pacific/Pago_Pago", "12h", "sv"}}) {
            formats->setTimeZone(QString::fromLatin1(step.zone));
            formats->setClockFormat(QString::fromLatin1(step.clock));
            catalog.setLocale(QString::fromLatin1(step.language));
            // Worked out from the settings in force now, so this shows that the card keeps up with
            // them.
            const QString expected = formatEmailDate(email.date, false, formats->conventions());
            QTRY_COMPARE(date->property("text").toString(), expected);
            shownTexts << expected;
        }
        // Guards the loop above: if two steps gave the same text, a card that never updated would
        // pass.
        QVERIFY2(shownTexts.at(0) != shownTexts.at(1), qPrintable(shownTexts.join(u'|')));
        QVERIFY2(shownTexts.at(1) != shownTexts.at(2), qPrintable(shownTexts.join(u'|')));
    }

    // A Swedish user sees no English: the board, a card under the pointer and the open e-mail
    // show only catalog texts and Swedish dates.
    void aSwedishUserSeesNoEnglish()
    {
        // The language is stored before the window is shown, so the board starts in Swedish and is
        // not switched while running.
        auto view = open(QSize(1400, 820), {}, {}, [](BoardServices &services) {
            data::TableQuery user(QStringLiteral("users"));
            // The condition on the address keeps the update to this user's row.
            user.eq(QStringLiteral("email"), services.email);
            QJsonObject swedish;
            swedish.insert(QStringLiteral("language"), QStringLiteral("sv"));
            awaitTask(services.tables.update(std::move(user), std::move(swedish)));
        });
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        QCOMPARE(view->services->catalog.locale(), QStringLiteral("sv"));
        const EnglishTexts english;
        QQuickItem *root = view->window->contentItem();
        // A window that shows next to nothing would contain no English either, so a fair number of
        // texts must be visible before the empty result counts.
        QVERIFY(EnglishTexts::shownTexts(root).size() > 20);
        // The English texts found are joined into the failure message, which so names what is left
        // to translate.
        QVERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));

        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QTRY_VERIFY(column->cards()->count() > 0);
        const QString id = column->cards()->rows().first().id;
        QQuickItem *card = view->item(QStringLiteral("card_") + id);
        QTRY_VERIFY(shown(card));
        // From a corner onto the card, so that it sees the pointer arrive.
        QTest::mouseMove(view->window, QPoint(5, 5));
        QTest::mouseMove(view->window, centreOf(card));
        QTRY_VERIFY(card->property("hovered").toBool());
        // The hover brings up further items, so the whole window is searched again.
        QVERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));

        view->board->panels()->openEmail(id, column->boardId());
        QTRY_VERIFY(shown(view->item(QStringLiteral("closeEmail"))));
        QObject *conversation = view->board->panels()->controller(QStringLiteral("conversation"));
        QVERIFY(conversation);
        QTRY_VERIFY(!conversation->property("loading").toBool());
        // Polled, unlike the checks before, as texts may still settle just after the loading flag
        // has dropped.
        QTRY_VERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));
        QVERIFY(view->screenshot(QStringLiteral("board-email-open-sv")));
    }

    // Every state that is not the board says why and offers a way on: the services cannot be
    // reached (try again, sign out), the board did not load (header kept, try again), the
    // account is not set up (sign out).
    void statesHaveAWayOut()
    {
        // Used in place of waitUntilReady(), since these pages are expected not to become ready.
        // Until the row exists it answers Checking, which keeps the polls going. It also stores
        // the board in the view, which the plain view->board calls further down rely on.
        const auto pageState = [](BoardWindow &view) {
            QQuickItem *row = view.item(QStringLiteral("boardRow"));
            view.board = row ? row->property("board").value<BoardPage *>() : nullptr;
            return view.board ? view.board->state() : BoardPage::PageState::Checking;
        };

        // Planted before the window opens, because it is the first load that must run into it.
        QVERIFY(m_sandbox->addFault({{"path", "/auth/status"}, {"status", 503}}) > 0);
        auto view = open(QSize(1200, 800));
        QTRY_COMPARE_WITH_TIMEOUT(pageState(*view), BoardPage::PageState::Unreachable, 10000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("unreachableState"))));
        // This is where the state differs from the failed load further down, which keeps the
        // header and its settings button.
        QVERIFY(!shown(view->item(QStringLiteral("boardHeader"))));
        QVERIFY(shown(findItem(view->item(QStringLiteral("unreachableState")), QStringLiteral("signOutButton"))));
        QVERIFY(view->screenshot(QStringLiteral("board-unreachable")));
        // The fault goes before the click; otherwise the new attempt would get the same 503.
        QVERIFY(m_sandbox->clearFaults());
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          centreOf(findItem(view->item(QStringLiteral("unreachableState")), QStringLiteral("tryAgainButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(view->board->state(), BoardPage::PageState::Ready, 30000);
        // The old window is gone before the next fault is planted, so its requests cannot get
        // mixed up with those of the next one.
        view.reset();

        // Reads alone are refused; other methods on the same path still work, so open() can write
        // its rows.
        QVERIFY(m_sandbox->addFault({{"path", "/rest/v1/boards"}, {"method", "GET"}, {"status", 503}}) > 0);
        view = open(QSize(1200, 800));
        QTRY_COMPARE_WITH_TIMEOUT(pageState(*view), BoardPage::PageState::Failed, 10000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("loadErrorCard"))));
        // Stands for the header, which stays usable although no columns have come.
        QVERIFY(shown(view->item(QStringLiteral("settingsButton"))));
        QVERIFY(view->screenshot(QStringLiteral("board-load-failed")));
        QVERIFY(m_sandbox->clearFaults());
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          centreOf(findItem(view->item(QStringLiteral("loadErrorCard")), QStringLiteral("tryAgainButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(view->board->state(), BoardPage::PageState::Ready, 30000);
        view.reset();

        // No fault this time: the server answers well, but the user's row says that a setup step
        // is not complete.
        view = open(QSize(1200, 800), {}, {}, [](BoardServices &services) {
            data::TableQuery user(QStringLiteral("users"));
            user.eq(QStringLiteral("email"), services.email);
            awaitTask(services.tables.update(std::move(user), QJsonObject{{"onboarding_set_new_emails_complete", false}}));
        });
        QTRY_COMPARE_WITH_TIMEOUT(pageState(*view), BoardPage::PageState::Setup, 10000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("setupRequired"))));
        QVERIFY(view->screenshot(QStringLiteral("board-setup-required")));
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          centreOf(findItem(view->item(QStringLiteral("setupRequired")), QStringLiteral("signOutButton"))));
        // Signing out has to lead somewhere, and the router's path shows that it does.
        QTRY_COMPARE(view->services->router.path(), QStringLiteral("/login"));
    }

    // One bad answer costs its column: the first read of one column fails, the board shows the
    // others with their cards, that column says so with "Try again", and a click reads that
    // column alone, without a second load of the board.
    void aFailedColumnCostsOnlyItsColumn()
    {
        // With "times" at 1 a single read of e-mails is refused and a repeat succeeds. Which
        // column it hits depends on the order in which the requests arrive, so the test searches
        // for the failed column instead of naming it.
        auto view = open(QSize(1400, 800), {}, {}, [this](BoardServices &services) {
            // Every column read at start is then one the row shows.
            data::TableQuery hidden(QStringLiteral("boards"));
            // Both conditions must hold for a row to be deleted, which limits this to one board of
            // this user.
            hidden.eq(QStringLiteral("user_id"), services.email).eq(QStringLiteral("slug"), QStringLiteral("pre-process"));
            awaitTask(services.tables.remove(std::move(hidden)));
            // The first e-mail read to arrive is one column's first page.
            QVERIFY(m_sandbox->addFault({{"path", "/rest/v1/emails"}, {"method", "GET"}, {"status", 503}, {"times", 1}}) > 0);
        });
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        // A failed column must not turn the whole page into the Failed state.
        QCOMPARE(view->board->state(), BoardPage::PageState::Ready);
        BoardColumn *failed = nullptr;
        // Counts the columns that have read a page, index 0 or higher, and got cards from it; they
        // prove that the failure stayed where it was.
        int shownWithCards = 0;
        for (BoardColumn *column : view->board->contents().allColumns()) {
            if (column->readState()->failed()) {
                // One refused request may cost one column; a second failure means that it spread.
                QVERIFY2(!failed, "a second column failed");
                failed = column;
            } else if (column->pageIndex() >= 0 && column->cards()->rowCount() > 0) {
                ++shownWithCards;
            }
        }
        QVERIFY(failed);
        // Held: the click below, not the column's own retry, reads it again.
        failed->readState()->retry()->setPaused(true);
        QVERIFY(shownWithCards >= 3);
        // The column shows no cards at all, so the ones seen after the click can only come from
        // the new read.
        QCOMPARE(failed->cards()->rowCount(), 0);
        // The row makes only the columns in sight: it is scrolled until the failed one is.
        QQuickItem *list = view->item(QStringLiteral("columnList"));
        QVERIFY(list);
        QQuickItem *columnView = nullptr;
        // Moves through the row one index at a time and ends as soon as the column's item exists.
        // Without the limit on the count, a column that never appears would keep this going for
        // ever.
        for (int index = 0; !columnView && index < list->property("count").toInt(); ++index) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 3));
            // Each position gets up to 200 ms for its items to be made; the lambda leaves the item
            // in columnView, which ends the loop.
            QTest::qWaitFor([&] { return (columnView = view->item(QStringLiteral("column_") + failed->slug())) != nullptr; }, 200);
        }
        QVERIFY(columnView);
        QQuickItem *notice = findItem(columnView, QStringLiteral("columnFailure"));
        QTRY_VERIFY(shown(notice));
        // A column that could not be read must not claim to be empty.
        QVERIFY(!shown(findItem(columnView, QStringLiteral("emptyColumn"))));
        QVERIFY(!shown(view->item(QStringLiteral("loadErrorCard"))));
        QVERIFY(view->screenshot(QStringLiteral("board-column-failed")));

        // Set up after the first load and before the click, so it holds nothing but steps caused
        // by the click.
        QSignalSpy steps(view->board->loader(), &BoardLoader::loadStep);
        // Asked of the server directly, since the seeded column that failed may really hold no
        // mail; in that case no cards are demanded below.
        const qsizetype expected = view->services->emailRows(QStringLiteral("board_id"), failed->boardId(),
                                                             QStringLiteral("id")).size();
        QQuickItem *button = findItem(columnView, QStringLiteral("columnTryAgain"));
        QVERIFY(shown(button));
        // Comes from 30 px above, so the pointer moves onto the button before pressing it.
        QTest::mouseMove(view->window, centreOf(button, {0, -30}));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(button));
        QTRY_VERIFY_WITH_TIMEOUT(!failed->readState()->failed(), 10000);
        QVERIFY(!shown(notice));
        // Index 0 says that the first page was read again, and not a later one.
        QCOMPARE(failed->pageIndex(), 0);
        if (expected > 0)
            QTRY_VERIFY(failed->cards()->rowCount() > 0);
        // Each recorded signal is a list of its arguments, so a step named "boards" would appear
        // as a list with that single string.
        QVERIFY2(!steps.contains(QVariantList{QStringLiteral("boards")}), "the whole board was read again");
    }

    // Holding a card at the right window edge scrolls the row of six columns sideways.
    void dragScrollsAtTheEdge()
    {
        // Two extra columns make six, more than the window holds, so there is something to scroll
        // to.
        auto view = open(QSize(1400, 820), {QStringLiteral("Travel"), QStringLiteral("Family")});
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QTRY_VERIFY(column->cards()->count() > 0);
        const QString id = column->cards()->rows().first().id;
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + id)));
        QTRY_VERIFY(view->board->drag()->hasGrid(column->boardId()));
        QQuickItem *row = view->item(QStringLiteral("columnList"));
        // The row must start at its left end, or the distance checked below would mean nothing.
        QCOMPARE(row->property("contentX").toReal(), 0.0);

        const QPoint start = centreOf(view->item(QStringLiteral("card_") + id));
        // Two pixels inside the right edge of the 1400 px window, at the height of the card.
        const QPoint edge(1398, start.y());
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        mouseGlide(view->window, start, edge, 6);
        // Read while the button is still held at the edge; the speed is set by the pointer's
        // position there.
        QVERIFY(view->board->drag()->autoScrollSpeed() > 11);
        // The pointer rests during this poll, so the row has to keep moving by itself and not by
        // mouse events.
        QTRY_VERIFY(row->property("contentX").toReal() > 100);
        // Back in the middle the speed must be 0 at once, without running out slowly.
        mouseGlide(view->window, edge, QPoint(700, start.y()), 3);
        QCOMPARE(view->board->drag()->autoScrollSpeed(), 0.0);
        const qreal stopped = row->property("contentX").toReal();
        // A scroll still running would move the row on each frame drawn.
        QSignalSpy frames(view->window, &QQuickWindow::frameSwapped);
        for (int frame = 1; frame <= 3; ++frame) {
            // An idle window draws no frames, so each one is asked for; otherwise the count would
            // stand still.
            view->window->update();
            QTRY_VERIFY(frames.count() >= frame);
        }
        QCOMPARE(row->property("contentX").toReal(), stopped);
        // Created before the release, and the drop is then waited for, so the window does not
        // close in the middle of it.
        QSignalSpy finished(view->board->drag(), &BoardDrag::dropFinished);
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, QPoint(700, start.y()));
        QVERIFY(finished.wait(5000));
    }

    // A press on a card's quick action never lifts the card.
    void cardButtonsNeverDrag()
    {
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QTRY_VERIFY(column->cards()->count() > 0);
        const QString id = column->cards()->rows().first().id;
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + id)));
        QQuickItem *card = view->item(QStringLiteral("card_") + id);
        // Enter the card from outside, so it sees the pointer arrive.
        QTest::mouseMove(view->window, QPoint(2, 2));
        QTest::mouseMove(view->window, centreOf(card));
        QQuickItem *actions = nullptr;
        QTRY_VERIFY((actions = findItem(card, QStringLiteral("quickActions"))));
        QQuickItem *trash = findItem(card, QStringLiteral("trashButton"));
        QVERIFY(trash);
        // The actions fade in and pop to full size first.
        QTRY_VERIFY(actions->opacity() == 1.0 && actions->scale() == 1.0);
        // A drag must be possible at all at this point, or finding none active would prove
        // nothing.
        QTRY_VERIFY(view->board->drag()->hasGrid(column->boardId()));
        const QPoint start = centreOf(trash);
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        // Far enough to count as a drag, and off the button, so that the release does not press it
        // either.
        mouseGlide(view->window, start, start + QPoint(60, 200), 4);
        QVERIFY(!view->board->drag()->active());
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, start + QPoint(60, 200));
        // Still at the top of its column: the card was neither moved nor put in the trash.
        QCOMPARE(column->cards()->rowOf(id), 0);
    }

    // Tab walks the header's buttons and then the columns, left to right, each with a blue ring
    // apart from the green of an active toggle; the arrows walk the cards, Enter opens one.
    void keyboardReachesTheBoard()
    {
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        QQuickWindow *window = view->window;
        const QColor ring = view->services->theme.accentBlue();
        // If the ring had the colour of an active toggle, the comparison at each stop could not
        // tell the two apart.
        QVERIFY(ring != view->services->theme.accentPrimary() && ring != view->services->theme.borderActive());
        // Gives null both for a missing ring and for a hidden one, as neither marks the focus.
        const auto ringOf = [](QQuickItem *item, const char *name) {
            QQuickItem *found = findItem(item, QLatin1String(name));
            return found && found->isVisible() ? found : nullptr;
        };
        const auto focused = [&] { return window->activeFocusItem(); };

        QStringList header;
        // Listed in the order in which Tab should reach them. Buttons that are hidden or disabled
        // are no stops and are left out, so what remains is the exact sequence to expect.
        for (const char *name : {"toggleSpam", "toggleTrash", "toggleDrafts", "newEmail", "toggleComplete", "toggleSent",
                                 "chatButton", "voiceButton", "autopilotButton", "filterButton", "settingsButton"}) {
            QQuickItem *button = view->item(QLatin1String(name));
            if (shown(button) && button->isEnabled())
                header.append(QLatin1String(name));
        }
        // Keeps the test from passing on a header that has lost most of its buttons.
        QVERIFY(header.size() >= 8);
        // Nothing is clicked beforehand, so the first Tab must land on the first button of the
        // list.
        for (const QString &name : header) {
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(focused());
            QCOMPARE(focused()->objectName(), name);
            QQuickItem *mark = ringOf(focused(), "focusRing");
            QVERIFY2(mark, qPrintable(name));
            QCOMPARE(qvariant_cast<QColor>(mark->property("ringColor")), ring);
        }

        // Then one stop per column that holds cards, each landing on its first card.
        QList<BoardColumn *> columns;
        // Tab lands on a card, so a column without cards is no stop and must be missing from the
        // expected order.
        for (BoardColumn *column : view->board->columns()->rows()) {
            if (column->cards()->count() > 0)
                columns.append(column);
        }
        QVERIFY(columns.size() >= 3);
        for (BoardColumn *column : columns) {
            QTest::keyClick(window, Qt::Key_Tab);
            const QString id = column->cards()->rows().first().id;
            QVERIFY(focused());
            QCOMPARE(focused()->objectName(), QStringLiteral("card_") + id);
            QQuickItem *mark = nullptr;
            // For cards the ring is an item of the column, not of the card, hence the search under
            // the column. It is polled, as it may appear a moment after the focus has moved.
            QTRY_VERIFY((mark = ringOf(view->item(QStringLiteral("column_") + column->slug()), "cardFocusRing")));
            // Compared in window coordinates, because ring and card have different parents. The
            // ring has to enclose the whole card.
            QTRY_VERIFY(mark->mapRectToScene(mark->boundingRect()).contains(focused()->mapRectToScene(focused()->boundingRect())));
        }
        // Back again, and back out to the header.
        for (qsizetype i = columns.size() - 2; i >= 0; --i) {
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focused()->objectName(), QStringLiteral("card_") + columns.at(i)->cards()->rows().first().id);
        }
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused()->objectName(), header.last());

        // The arrows: down a column, across to the next at the same height, and back.
        qsizetype at = 0;
        while (at + 1 < columns.size() && columns.at(at)->cards()->count() < 2)
            ++at;
        QVERIFY(at + 1 < columns.size());
        BoardColumn *second = columns.at(at);
        BoardColumn *third = columns.at(at + 1);
        // The focus is on the last header button, so at + 1 presses lead to the chosen column: one
        // press for index 0, two for index 1.
        for (qsizetype i = 0; i <= at; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("card_") + second->cards()->rows().at(0).id);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(focused()->objectName(), QStringLiteral("card_") + second->cards()->rows().at(1).id);
        QVERIFY(view->screenshot(QStringLiteral("board-keyboard-focus")));
        QTest::keyClick(window, Qt::Key_Right);
        // Right keeps the row, but a shorter column ends earlier: with three cards next door the
        // focus lands on row 1, with a single card on min(1, 0) = 0.
        const int across = std::min(1, int(third->cards()->count()) - 1);
        QCOMPARE(focused()->objectName(), QStringLiteral("card_") + third->cards()->rows().at(across).id);
        // Going back must give row 1 again, even when the way across ended on row 0 of a shorter
        // column.
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(focused()->objectName(), QStringLiteral("card_") + second->cards()->rows().at(1).id);
        QTest::keyClick(window, Qt::Key_Up);
        const QString chosen = second->cards()->rows().at(0).id;
        QCOMPARE(focused()->objectName(), QStringLiteral("card_") + chosen);
        QTest::keyClick(window, Qt::Key_Return);
        // Opening goes through the same panels as a click does, so the opened id is what to
        // compare.
        QTRY_COMPARE(view->board->panels()->openedEmailId(), chosen);
    }

    // Narrow: Tab walks the header and the column tabs to the shown column's card, every stop
    // ringed; Left and Right go to the neighbouring tab's column.
    void keyboardInTheNarrowLayout()
    {
        auto view = open(QSize(420, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        QQuickWindow *window = view->window;
        BoardColumn *newColumn = view->board->columnBySlug(QStringLiteral("new"));
        QVERIFY(newColumn->cards()->count() > 0);
        const QString first = QStringLiteral("card_") + newColumn->cards()->rows().first().id;
        QStringList stops;
        // Presses Tab until New's first card has the focus. The limit of 30 ends the walk if the
        // card cannot be reached, and the check after the loop then fails with the list of stops.
        for (int press = 0; press < 30 && (!window->activeFocusItem() || window->activeFocusItem()->objectName() != first); ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *item = window->activeFocusItem();
            // No stop may be lost or invisible: the focus must always be on something the user can
            // see.
            QVERIFY(item && shown(item));
            stops.append(item->objectName());
            // The card ends the walk before the search for a ring inside the item, which applies
            // to buttons and tabs.
            if (item->objectName() == first)
                break;
            QQuickItem *mark = findItem(item, QStringLiteral("focusRing"));
            QVERIFY2(mark && mark->isVisible(), qPrintable(item->objectName()));
        }
        // More than four stops, as the header alone accounts for four and the tabs have to come
        // between it and the card.
        QVERIFY2(stops.size() > 4 && stops.last() == first, qPrintable(stops.join(u' ')));
        QCOMPARE(stops.mid(0, 4), (QStringList{"narrowSettingsButton", "writeButton", "narrowFilterButton", "narrowChatButton"}));
        QVERIFY(stops.contains(QStringLiteral("tab_new")));

        // New is not the first tab, since a system column joins before it, so there is a tab to
        // its left to go to.
        const int at = view->board->mobileTabIndex();
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(view->board->mobileTabIndex(), at - 1);
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(view->board->mobileTabIndex(), at);
        // Coming back must also return the focus to the card, or Return would have nothing to
        // open. It is polled, as the column has just been changed.
        QTRY_COMPARE(window->activeFocusItem()->objectName(), first);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(view->board->panels()->openedEmailId(), newColumn->cards()->rows().first().id);
    }

    // A wide window made narrow shows New, not the system column that joins the tabs first.
    void turningNarrowShowsNew()
    {
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *newColumn = view->board->columnBySlug(QStringLiteral("new"));
        QVERIFY(newColumn->cards()->count() > 0);
        // The window is resized while running, so the board must pick its tab at the change of
        // layout and not at the start.
        view->window->resize(420, 820);
        QTRY_VERIFY(view->board->narrow());
        // Makes sure that index 0 is the wrong answer here; otherwise a board that simply showed
        // its first tab would pass.
        QVERIFY(view->board->columns()->at(0)->slug() != QLatin1String("new"));
        QCOMPARE(view->board->columns()->at(view->board->mobileTabIndex())->slug(), QStringLiteral("new"));
        // The card has the same object name in both layouts, so the visible one is asked for.
        QTRY_VERIFY(shown(view->visibleItem(QStringLiteral("card_") + newColumn->cards()->rows().first().id)));
        QVERIFY(view->screenshot(QStringLiteral("board-turned-narrow")));
    }

    // A card's tags are named at rest; the pointer over it moves no text, and its quick
    // actions take a place of their own instead of covering the excerpt.
    void hoverMovesNoText()
    {
        auto view = open(QSize(1400, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QQuickItem *card = nullptr;
        QStringList tagNames;
        // Looks through at most the first six cards, which are likely to be in sight, and ends
        // with the first one that has tags.
        for (int row = 0; row < std::min(6, int(column->cards()->count())) && !card; ++row) {
            const QModelIndex index = column->cards()->index(row);
            // The model's roles are found by name through roleNames(), so the test does not depend
            // on their numbers.
            const QVariantList tags = index.data(column->cards()->roleNames().key("tags")).toList();
            if (tags.isEmpty())
                continue;
            const QString id = index.data(column->cards()->roleNames().key("emailId")).toString();
            // The lookup is repeated within the poll and its result kept in "card", which also
            // ends the loop.
            QTRY_VERIFY(shown(card = view->item(QStringLiteral("card_") + id)));
            // The chips show the names in capitals, so the expected names are put in capitals as
            // well.
            for (const QVariant &tag : tags)
                tagNames.append(tag.toMap().value("name").toString().toUpper());
        }
        QVERIFY2(card, "no tagged card among the first in New");
        // Turns name, place, size and cut-off state of the four texts into strings, so a single
        // comparison notices a text that moved, changed size or was shortened.
        const auto texts = [&] {
            QStringList shownTexts;
            for (const QString &name : {QStringLiteral("sender"), QStringLiteral("subject"), QStringLiteral("snippet"), QStringLiteral("date")}) {
                QQuickItem *text = findItem(card, name);
                const QRectF rect = text->mapRectToScene(text->boundingRect());
                shownTexts.append(QStringLiteral("%1 %2,%3 %4x%5 %6").arg(name).arg(rect.x()).arg(rect.y()).arg(rect.width())
                                      .arg(rect.height()).arg(text->property("truncated").toBool()));
            }
            return shownTexts;
        };
        // Gathers the visible texts inside the chips. A card without a tags item gives an empty
        // list, which then fails against the expected names.
        const auto tagTexts = [&] {
            QStringList names;
            QQuickItem *tags = findItem(card, QStringLiteral("tags"));
            for (QQuickItem *chip : tags ? tags->childItems() : QList<QQuickItem *>()) {
                for (QQuickItem *text : chip->childItems()) {
                    if (shown(text) && text->inherits("QQuickText"))
                        names.append(text->property("text").toString());
                }
            }
            return names;
        };
        // Taken before the pointer comes near the card; this is the state the hover must leave
        // unchanged.
        const QStringList atRest = texts();
        QCOMPARE(tagTexts(), tagNames);

        QTest::mouseMove(view->window, QPoint(2, 2));
        QTest::mouseMove(view->window, centreOf(card));
        QQuickItem *actions = nullptr;
        QTRY_VERIFY((actions = findItem(card, QStringLiteral("quickActions"))));
        // While the actions still grow they cover less than in the end, so the overlap checks
        // below would pass too early.
        QTRY_VERIFY(actions->opacity() == 1.0 && actions->scale() == 1.0);
        QCOMPARE(texts(), atRest);
        QCOMPARE(tagTexts(), tagNames);
        QQuickItem *snippet = findItem(card, QStringLiteral("snippet"));
        // Uses the height of the text itself, not of its item: blank space under a short excerpt
        // may be covered.
        const QRectF excerpt = snippet->mapRectToScene(QRectF(0, 0, snippet->width(), snippet->property("contentHeight").toReal()));
        QVERIFY(!actions->mapRectToScene(actions->boundingRect()).intersects(excerpt));
        // The chips are checked one by one, so actions that fit into a gap between two of them are
        // not taken for an overlap.
        for (QQuickItem *chip : findItem(card, QStringLiteral("tags"))->childItems())
            QVERIFY(!actions->mapRectToScene(actions->boundingRect()).intersects(chip->mapRectToScene(chip->boundingRect())));
    }

    // Narrow layout: a swipe to the left opens the move picker without the card's own
    // column; the backdrop closes it. A swipe to the right trashes the conversation.
    void narrowSwipes()
    {
        auto view = open(QSize(420, 820));
        QString error;
        QVERIFY2(view->waitUntilReady(30000, &error), qPrintable(error));
        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        const QString first = column->cards()->rows().at(0).id;
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + first)));
        QQuickItem *card = view->item(QStringLiteral("card_") + first);

        // In this layout the gesture alone decides: a drag of 110 px to the left opens the picker
        // for the card it began on.
        QPoint start = centreOf(card);
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        mouseGlide(view->window, start, start - QPoint(110, 0), 5);
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, start - QPoint(110, 0));
        MovePicker *picker = view->board->movePicker();
        QVERIFY(picker->isOpen());
        QCOMPARE(picker->emailId(), first);
        // A conversation cannot be moved to where it already is, so its own column must have no
        // entry.
        QVERIFY(!view->item(QStringLiteral("moveTo_") + column->boardId()));
        QTRY_VERIFY(shown(view->item(QStringLiteral("movePickerSheet"))));
        QCOMPARE(view->item(QStringLiteral("movePickerHeading"))->property("text").toString(), QStringLiteral("Move to…"));
        QVERIFY(view->screenshot(QStringLiteral("board-move-picker")));
        // Near the top of the window, above the sheet, where the backdrop takes the click.
        QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(200, 40));
        QVERIFY(!picker->isOpen());
        // Escape closes it too.
        picker->show(first, column->boardId());
        // The key is sent with nothing focused by hand, so the open picker has to receive it by
        // itself.
        QTest::keyClick(view->window, Qt::Key_Escape);
        QVERIFY(!picker->isOpen());
        QTRY_VERIFY(!shown(view->item(QStringLiteral("movePickerSheet"))));   // faded out before the next touch

        // The second card is used, so that the first can show afterwards that the swipe touched no
        // other.
        const QString second = column->cards()->rows().at(1).id;
        card = view->item(QStringLiteral("card_") + second);
        QVERIFY(card);
        start = centreOf(card);
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        mouseGlide(view->window, start, start + QPoint(100, 0), 5);
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, start + QPoint(100, 0));
        // Row -1 means the model no longer holds it. The removal is given up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(column->cards()->rowOf(second), -1, 5000);
        // The card of the first swipe stayed in place: opening and closing the picker moved
        // nothing.
        QCOMPARE(column->cards()->rowOf(first), 0);
    }
};

// Qt WebEngine must be prepared before the application object, as the program's main() does.
static int runTests(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    QGuiApplication app(argc, argv);
    // Created after the application and so destroyed before it, which lets the members go while
    // the application object still exists.
    TestBoardView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// Hands runTests() to the macro that makes it the program's entry.
TARVEXA_TEST_ENTRY(runTests)
#include "test_board_view.moc"
