/*
 * Opens real board pages for one or two users against a single running sandbox and checks how
 * shared boards appear, change and accept cards beside a user's own columns. A test with a share
 * first calls team(), which makes the users, the share and one message, and then open(), which
 * returns a page once its columns and shares are loaded. Changes then arrive as direct API calls,
 * as a played pointer drag, through the move picker, or as hand-made feed events given to
 * applyChange(). The outcome is read from the columns' cards, from signals and from the rows the
 * sandbox stored. The sandbox lives through the whole run, so tests are kept apart by new users
 * and by clearing the faults in between.
 */
#include "board_services.h"

#include "board/board_access.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/start_task.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_loader.h"
#include "inbox/board_page.h"
#include "inbox/drag/board_drag.h"
#include "inbox/drag/drop_column.h"
#include "inbox/move_picker.h"
#include "services/backend/shared_boards_api.h"
#include "services/backend/teams_api.h"
#include "services/data/postgres_change.h"
#include "sharedcolumns/shared_columns.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// A column laid out side by side with the others, cards 112 px high with 8 px between them.
class SharedTestGrid : public DropColumn
{
public:
    SharedTestGrid(BoardColumn *column, int slot) : m_column(column), m_slot(slot) {}

    // Read from the live column on each call, so the card count and the refusal of a sent column
    // follow every change, while the position is fixed by the slot. The area is far taller than
    // its cards, so a column with no cards can still be dropped on.
    drag_geometry::ColumnArea dropArea() const override
    {
        drag_geometry::ColumnArea area;
        area.boardId = m_column->boardId();
        area.area = QRectF(left(), 100, 280, 4000);
        area.count = m_column->cards()->count();
        area.acceptsDrops = !m_column->sent();
        return area;
    }
    // A step of 300 for columns 280 wide leaves a gap of 20: slot 0 covers x 20 to 300 and slot 1
    // starts at 320. dropArea() and cardRect() both build on this value, so a card lies inside its
    // own column's area.
    qreal left() const { return 20 + m_slot * 300; }
    // One step is 112 px of card and 8 px of gap, so index 2 covers y 340 to 452. The index is not
    // compared with the card count, which lets dragCard() aim at the first place of an empty
    // column.
    QRectF cardRect(int index) const { return QRectF(left(), 100 + index * 120, 280, 112); }

private:
    BoardColumn *m_column;
    int m_slot;
};

// Builds a feed event like the one a change to a share's placements brings. A deletion has no new
// row, so its ids go into the old record; other types carry them in the new one.
data::PostgresChange placement(const QString &type, const QString &boardId, const QString &emailId)
{
    data::PostgresChange change;
    change.type = type;
    const QJsonObject row{{"shared_board_id", boardId}, {"email_id", emailId}};
    if (type == QLatin1String("DELETE"))
        change.oldRecord = row;
    else
        change.record = row;
    return change;
}

} // namespace

// Shared boards on a real board page against the sandbox: the columns after the user's own,
// one card per conversation with its owner, the change feed between two members with the
// echo rule, the newest-read rule, and drags into and out of a shared column.
class TestSharedColumns : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // The order of the members matters, because they are destroyed from the last to the first: the
    // grids go before the page whose columns they point to, and the page before the registry and
    // services it was handed as raw pointers.
    struct Board
    {
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<PanelRegistry> registry;
        std::unique_ptr<BoardPage> page;
        std::map<QString, std::unique_ptr<SharedTestGrid>> grids;

        // Finds the controller under the name open() registers, so the two strings must stay
        // equal. It is dereferenced without a check and may be called only after the page has been
        // given its app.
        SharedColumns &shared() const
        {
            return *qobject_cast<SharedColumns *>(page->panels()->controller(QStringLiteral("sharedColumns")));
        }
        BoardColumn *column(const QString &boardId) const { return page->contents().column(boardId); }
        BoardDrag &drag() const { return *page->drag(); }

        // Slots follow the page's column order from left to right. Call it only between drags,
        // because clearing the map destroys grids whose raw pointers the drag was given.
        void layOutGrids()
        {
            grids.clear();
            int slot = 0;
            for (BoardColumn *column : page->columns()->rows()) {
                auto grid = std::make_unique<SharedTestGrid>(column, slot++);
                // The drag gets the raw pointer before ownership moves into the map; the move
                // leaves the grid at the same address.
                page->drag()->registerGrid(column->boardId(), grid.get());
                grids.emplace(column->boardId(), std::move(grid));
            }
        }

        // Plays one whole drag, from the press to the stored drop, and needs grids laid out for
        // both columns. It returns void because QVERIFY leaves the function it stands in with a
        // plain return.
        void dragCard(BoardColumn *from, int index, BoardColumn *to)
        {
            const QRectF card = grids.at(from->boardId())->cardRect(index);
            // From card 1 of slot 0 to slot 3 the pointer goes from (160, 276) to (1060, 156).
            // Step 1 is at (310, 256), step 3 at (610, 216), and step 6 lands exactly on the
            // target.
            const QPointF target = grids.at(to->boardId())->cardRect(0).center();
            const QString emailId = from->cards()->rows().at(index).id;
            QSignalSpy finished(&drag(), &BoardDrag::dropFinished);
            QVERIFY(drag().press(emailId, from->boardId(), card.center(), card));
            for (int step = 1; step <= 6; ++step) {
                // The pauses let the event loop run between pointer moves; with the one before the
                // release they add up to at least 420 ms.
                QTest::qWait(60);
                drag().move(card.center() + (target - card.center()) * step / 6.0);
            }
            QTest::qWait(60);
            drag().release();
            // wait() counts only signals that arrive while it runs, so this relies on dropFinished
            // coming after release() has returned.
            QVERIFY(finished.wait(8000));
        }
    };

    // Without an e-mail it creates and signs in a new user; with one it signs in a user that
    // exists already. Failures end the run through qFatal, since QVERIFY cannot be used in a
    // function that returns a value.
    std::unique_ptr<Board> open(const QString &email = {}, const QString &password = {})
    {
        auto board = std::make_unique<Board>();
        board->services = std::make_unique<BoardServices>(*m_sandbox);
        if (email.isEmpty()) {
            QString error;
            if (!board->services->createSignedInUser(*m_sandbox, QStringLiteral("empty"), &error))
                qFatal("cannot create user: %s", qPrintable(error));
        } else {
            board->services->email = email;
            awaitTask(board->services->auth.signInWithEmail(email, password));
        }
        board->services->hideBoards(kSystemSlugs);
        board->registry = std::make_unique<PanelRegistry>();
        // The registry has to be filled and set in the app before the page receives it, because
        // shared() looks the controller up right after setApp().
        board->registry->addController(QStringLiteral("sharedColumns"),
                                       [](BoardAccess &access) -> QObject * { return new SharedColumns(access); });
        board->services->app.panels = board->registry.get();
        board->page = std::make_unique<BoardPage>();
        board->page->setApp(&board->services->app);
        // Watching starts before the page does, so shares that load before the page is ready are
        // not missed.
        QSignalSpy loaded(&board->shared(), &SharedColumns::sharedBoardsLoaded);
        board->page->start();
        // Ready alone is not enough, as the loader can still be finishing its work in that state.
        const auto ready = [&] {
            return board->page->state() == BoardPage::PageState::Ready && !board->page->loader()->finishing();
        };
        // The spy is waited on only when it is still empty; a signal that came during the first
        // wait would not come again and the second wait would time out.
        if (!QTest::qWaitFor(ready, 30000) || (loaded.isEmpty() && !loaded.wait(10000)))
            qFatal("board did not load");
        board->layOutGrids();
        return board;
    }

    // A lead with a board open to the team, and its member; the lead's mail holds a
    // conversation of two messages in New.
    struct Team
    {
        QString lead;
        QString member;
        QString boardId;
        QString slug;
        QString first;
        // Empty until answer() runs; tests that skip it work with a conversation of one message.
        QString second;
    };

    // Returns the id of the new message, or an empty string when the reply holds none. Passing a
    // thread id adds the message to that conversation.
    QString deliver(const QString &to, const QString &subject, const QString &thread = {})
    {
        QJsonObject body{{"email", to}, {"from_email", "customer@example.org"}, {"subject", subject}};
        if (!thread.isEmpty())
            body.insert("thread_id", thread);
        return m_sandbox->request("POST", QStringLiteral("/__sandbox/deliver"), body).value("id").toString();
    }

    // The addresses are unique per call, so mail and shares of earlier tests in the same sandbox
    // do not show up here. The member is named when the board is created and needs no further step
    // to see it.
    Team team()
    {
        Team t;
        t.lead = SandboxInstance::uniqueEmail(QStringLiteral("lead"));
        t.member = SandboxInstance::uniqueEmail(QStringLiteral("member"));
        m_sandbox->createUser(t.lead, QStringLiteral("lead-pass-1"), QStringLiteral("empty"));
        m_sandbox->createUser(t.member, QStringLiteral("member-pass-1"), QStringLiteral("empty"));
        int status = 0;
        t.boardId = m_sandbox->request("POST", QStringLiteral("/__sandbox/shared-boards"),
                                       {{"name", "Support Desk"}, {"created_by", t.lead}, {"access_type", "team"},
                                        {"members", QJsonArray{t.member}}},
                                       &status).value("id").toString();
        if (status != 201)
            qFatal("cannot make the team");
        // Written out and not taken from the reply, so that the column's slug is compared with a
        // fixed expectation.
        t.slug = QStringLiteral("shared-support-desk");
        t.first = deliver(t.lead, QStringLiteral("Order 1001"));
        return t;
    }

    // The lead's second message of the same conversation, a moment later.
    void answer(Team &t, BoardServices &lead)
    {
        // The first message was sent without a thread id, so the one it received is read back
        // through the lead's signed-in services. That is why this step needs an open board and is
        // not part of team().
        const QJsonArray rows = lead.emailRows(QStringLiteral("id"), t.first, QStringLiteral("thread_id"));
        t.second = deliver(t.lead, QStringLiteral("Re: Order 1001"), rows.first()["thread_id"].toString());
    }

    // Goes straight to the API as the given user, past the page and its drag.
    static void place(BoardServices &who, const QString &boardId, const QString &emailId)
    {
        awaitTask(SharedBoardsApi(who.backend).addEmail(boardId, emailId));
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }
    // Runs after every test, failed ones too. A leftover fault would upset tests that read the
    // whole fault list: one waits for it to be empty, another expects exactly one entry.
    void cleanup() { m_sandbox->clearFaults(); }
    void cleanupTestCase() { m_sandbox.reset(); }

    // open() returns only after the shares have been reported as loaded, so an empty set here
    // means that there are none, not that the answer is still on its way.
    void withoutSharesNoColumnAndNoChannel()
    {
        auto board = open();
        QVERIFY(board->shared().sharedBoardIds().isEmpty());
        QVERIFY(!board->shared().subscribed());
        for (BoardColumn *column : board->page->columns()->rows())
            QVERIFY(!column->shared());
    }

    void aMemberSeesTheShareAfterItsOwnColumns()
    {
        Team t = team();
        auto lead = open(t.lead, QStringLiteral("lead-pass-1"));
        answer(t, *lead->services);
        // Places the earlier message although a later one exists, so the card expected below shows
        // that the column picks the conversation's latest message and not the one that was placed.
        place(*lead->services, t.boardId, t.first);

        // Opened last, so its first load already finds the share and the placement, and no feed
        // event is needed.
        auto member = open(t.member, QStringLiteral("member-pass-1"));
        SharedColumns &shared = member->shared();
        QCOMPARE(shared.sharedBoardIds(), QSet<QString>{t.boardId});
        QTRY_VERIFY(shared.subscribed());
        const QList<BoardColumn *> shown = member->page->columns()->rows();
        QVERIFY(shown.last()->shared());
        QCOMPARE(shown.last()->slug(), t.slug);
        for (qsizetype i = 0; i + 1 < shown.size(); ++i)
            QVERIFY(!shown.at(i)->shared());
        // One card for the conversation: its later message, owned by the lead.
        BoardColumn *column = member->column(t.boardId);
        QCOMPARE(column->cards()->emailIds(), QStringList{t.second});
        // The owner is known for both messages, including the one that has no card of its own.
        QCOMPARE(member->page->contents().context().emailOwners.value(t.first), t.lead);
        QCOMPARE(member->page->contents().context().emailOwners.value(t.second), t.lead);
        QCOMPARE(column->cards()->data(column->cards()->index(0), BoardColumnModel::OwnerRole).toString(), t.lead);
        QVERIFY(member->page->contents().boardColors().contains(QStringLiteral("shared:") + t.boardId));
        QVERIFY(!column->hasMore());
    }

    // A share whose e-mails cannot be read shows empty; the other share and the page carry on.
    void oneFailingShareLeavesTheOthers()
    {
        Team t = team();
        auto lead = open(t.lead, QStringLiteral("lead-pass-1"));
        place(*lead->services, t.boardId, t.first);
        // team() keeps no team id, so it is taken from the list of the lead, a new user.
        const QJsonArray teams = awaitTask(TeamsApi(lead->services->backend).list())["teams"].toArray();
        QJsonObject second{{"team_id", teams.first()["id"].toString()}, {"name", "Escalations"}};
        const QString broken = awaitTask(SharedBoardsApi(lead->services->backend).create(second))["shared_board"]["id"].toString();
        // The path holds the id of the second share, so reads of the first one pass untouched.
        m_sandbox->addFault({{"path", QStringLiteral("/shared-boards/%1/emails").arg(broken)}, {"method", "GET"}, {"status", 503}, {"times", 1}});

        auto member = open(t.member, QStringLiteral("member-pass-1"));
        QCOMPARE(member->shared().sharedBoardIds(), (QSet<QString>{t.boardId, broken}));
        QCOMPARE(member->column(t.boardId)->cards()->emailIds(), QStringList{t.first});
        QVERIFY(member->column(broken)->cards()->emailIds().isEmpty());
        QCOMPARE(member->page->state(), BoardPage::PageState::Ready);
        QTRY_VERIFY(member->shared().subscribed());
    }

    // The lead drags a card in; the member's column shows it without a reload, owner and all,
    // and the lead's own window ignores the echo of its drop. Dragged out, it leaves both.
    void aDragReachesTheOtherMember()
    {
        Team t = team();
        auto lead = open(t.lead, QStringLiteral("lead-pass-1"));
        answer(t, *lead->services);
        // The lead's page was loaded before the second message arrived; without this refresh there
        // would be no card for it to drag.
        awaitTask(lead->page->loader()->refreshBoardsTask());
        auto member = open(t.member, QStringLiteral("member-pass-1"));
        // Both feeds must be up before the drag: the member learns of the drop only through its
        // own, and the lead's is the one that brings the echo.
        QTRY_VERIFY(member->shared().subscribed());
        QTRY_VERIFY(lead->shared().subscribed());

        BoardColumn *leadNew = lead->page->columnBySlug(QStringLiteral("new"));
        BoardColumn *leadShare = lead->column(t.boardId);
        const int row = leadNew->cards()->rowOf(t.second);
        QVERIFY(row >= 0);
        QElapsedTimer sinceDrop;
        lead->dragCard(leadNew, row, leadShare);
        // Started once dragCard() has seen the drop finish, so the drag itself is not measured.
        // The time is only logged; the limit is set by the wait for the member's column.
        sinceDrop.start();
        QCOMPARE(leadShare->cards()->emailIds(), QStringList{t.second});
        QCOMPARE(leadNew->cards()->rowOf(t.second), -1);
        // Both messages were placed; both count as the drop's own echo for a moment, then go.
        QVERIFY(lead->drag().recentlyMoved(t.first));
        // The first event names a share the lead does show and is refused because its message has
        // just moved; the second names a board that is not among the shares. Both must be tried
        // soon after the drop, before the mark on the moved messages runs out.
        QVERIFY(!lead->shared().applyChange(placement(QStringLiteral("INSERT"), t.boardId, t.first)));
        QVERIFY(!lead->shared().applyChange(placement(QStringLiteral("INSERT"), QStringLiteral("not-a-board"), t.second)));

        BoardColumn *memberShare = member->column(t.boardId);
        QTRY_COMPARE_WITH_TIMEOUT(memberShare->cards()->emailIds(), QStringList{t.second}, 2000);
        qInfo("shared card shown to the other member %lld ms after the drop was handled", sinceDrop.elapsed());
        QCOMPARE(member->page->contents().context().emailOwners.value(t.second), t.lead);
        QTRY_VERIFY_WITH_TIMEOUT(!lead->drag().recentlyMoved(t.first), 3000);
        QVERIFY(!lead->drag().recentlyMoved(t.second));
        // The e-mail keeps its own column in the lead's mailbox.
        QCOMPARE(lead->services->emailRows(QStringLiteral("id"), t.second, QStringLiteral("board_id")).first()["board_id"].toString(),
                 leadNew->boardId());

        // Out again, onto New: the share loses it for both, New shows it and stores it.
        lead->layOutGrids();
        // Index 0 is enough, as the share holds just this one card.
        lead->dragCard(leadShare, 0, leadNew);
        QVERIFY(leadShare->cards()->emailIds().isEmpty());
        QVERIFY(leadNew->cards()->rowOf(t.second) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(memberShare->cards()->emailIds().isEmpty(), 2000);
        const QJsonArray stored = lead->services->emailRows(QStringLiteral("id"), t.second, QStringLiteral("board_id,board_position"));
        QCOMPARE(stored.first()["board_id"].toString(), leadNew->boardId());
    }

    // The move sheet of the narrow layout offers the share too; choosing it places the card
    // there, and the e-mail keeps its own column.
    void thePickerMovesThroughTheShare()
    {
        Team t = team();
        auto lead = open(t.lead, QStringLiteral("lead-pass-1"));
        BoardColumn *fresh = lead->page->columnBySlug(QStringLiteral("new"));
        QVERIFY(fresh->cards()->rowOf(t.first) >= 0);
        MovePicker &picker = *lead->page->movePicker();
        picker.show(t.first, fresh->boardId());
        // answer() was not called, so the conversation has one message and the signal's list holds
        // one id.
        QSignalSpy moved(&picker, &MovePicker::moved);
        picker.choose(t.boardId);
        QVERIFY(moved.wait(5000));
        QCOMPARE(moved.first().first().toStringList(), QStringList{t.first});
        QCOMPARE(lead->column(t.boardId)->cards()->emailIds(), QStringList{t.first});
        QCOMPARE(lead->services->emailRows(QStringLiteral("id"), t.first, QStringLiteral("board_id")).first()["board_id"].toString(),
                 fresh->boardId());
    }

    // Two reads of the same share overlap, and the one started last must win even though the
    // earlier one answers after it. reload() tells by its result whether its answer was applied.
    void theNewestReadSetsTheColumn()
    {
        Team t = team();
        auto lead = open(t.lead, QStringLiteral("lead-pass-1"));
        place(*lead->services, t.boardId, t.first);
        auto member = open(t.member, QStringLiteral("member-pass-1"));
        BoardColumn *share = member->column(t.boardId);
        QCOMPARE(share->cards()->emailIds(), QStringList{t.first});

        // The first read is slow and sees the card; the share changes; the second read is fast.
        m_sandbox->addFault({{"path", QStringLiteral("/shared-boards/%1/emails").arg(t.boardId)}, {"method", "GET"},
                             {"delay_ms", 1500}, {"times", 1}});
        // Starts as true, and the end is noted in a flag of its own, so a read that never finishes
        // cannot pass for one that was turned down.
        bool slowApplied = true;
        bool slowDone = false;
        // Started without waiting, because awaiting it here would end the slow read before the
        // fast one begins. It writes to locals by reference, so the test must see it finish before
        // returning.
        startTask([&]() -> QCoro::Task<> {
            slowApplied = co_await member->shared().reload(t.boardId);
            slowDone = true;
        });
        // The slow read has reached the sandbox once its fault is used up.
        QTRY_VERIFY(m_sandbox->request("GET", QStringLiteral("/__sandbox/faults")).value("faults").toArray().isEmpty());
        awaitTask(SharedBoardsApi(lead->services->backend).removeEmail(t.boardId, t.first));
        QVERIFY(awaitTask(member->shared().reload(t.boardId)));
        QVERIFY(share->cards()->emailIds().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(slowDone, 5000);
        QVERIFY(!slowApplied);
        // Checked again after the late answer, which must not bring the removed card back.
        QVERIFY(share->cards()->emailIds().isEmpty());
    }

    // A change while the member holds a card waits for the card to be let go, as the board's
    // own refresh does, so the column is not read again under the pointer.
    void aHeldCardIsNotReadAway()
    {
        Team t = team();
        auto lead = open(t.lead, QStringLiteral("lead-pass-1"));
        place(*lead->services, t.boardId, t.first);
        auto member = open(t.member, QStringLiteral("member-pass-1"));
        BoardColumn *share = member->column(t.boardId);
        QCOMPARE(share->cards()->count(), 1);
        const QRectF card = member->grids.at(t.boardId)->cardRect(0);
        QVERIFY(member->drag().press(t.first, t.boardId, card.center(), card));
        // Starts as true, so the last check holds only if a read really came and found no card
        // held.
        bool heldAtRead = true;
        // Ties the connection to this scope: it is destroyed before the flag the lambda writes to,
        // which cuts the connection in time.
        QObject watching;
        connect(&member->shared(), &SharedColumns::columnRead, &watching,
                [&] { heldAtRead = member->page->drag()->active(); });
        QSignalSpy read(&member->shared(), &SharedColumns::columnRead);
        // The event is accepted although a card is held; only the read it asks for is put off.
        QVERIFY(member->shared().applyChange(placement(QStringLiteral("INSERT"), t.boardId, QStringLiteral("another"))));
        // A request the sandbox answers 300 ms late keeps the event loop turning well past the
        // coalescing delay.
        m_sandbox->addFault({{"path", "/teams"}, {"method", "GET"}, {"delay_ms", 300}, {"times", 1}});
        awaitTask(TeamsApi(member->services->backend).list());
        QVERIFY(read.isEmpty());
        QVERIFY(member->shared().reloadPending(t.boardId));
        // Let go without a move: a click, handled at once.
        member->drag().release();
        // A press released without a move has nothing to store, so both states must be over
        // without any waiting.
        QVERIFY(!member->drag().active() && !member->drag().storing());
        QVERIFY(read.wait(5000));
        QVERIFY(!heldAtRead);
    }

    // Five events sent in one go must lead to a single read. Their e-mail ids are made up, since
    // only the arrival of the events counts here.
    void eventsCloseTogetherReadOnce()
    {
        Team t = team();
        auto member = open(t.member, QStringLiteral("member-pass-1"));
        // Every read of the share passes this fault and counts one of its hits.
        m_sandbox->addFault({{"path", QStringLiteral("/shared-boards/%1/emails").arg(t.boardId)}, {"method", "GET"},
                             {"delay_ms", 1}, {"times", 50}});
        // The page has finished its first load by now, so neither this spy nor the fault's counter
        // includes that read.
        QSignalSpy read(&member->shared(), &SharedColumns::columnRead);
        for (int i = 0; i < 5; ++i)
            QVERIFY(member->shared().applyChange(placement(QStringLiteral("INSERT"), t.boardId, QStringLiteral("e%1").arg(i))));
        QVERIFY(member->shared().reloadPending(t.boardId));
        QVERIFY(read.wait(5000));
        QVERIFY(!member->shared().reloadPending(t.boardId));
        const QJsonArray faults = m_sandbox->request("GET", QStringLiteral("/__sandbox/faults")).value("faults").toArray();
        QCOMPARE(faults.size(), 1);
        // One read takes one hit, 50 - 1 = 49; a read for every event would have left 45.
        QCOMPARE(faults.first()["times"].toInt(), 49);
        QCOMPARE(read.size(), 1);
    }
};

// The test class with its Q_OBJECT is defined in this source file, so the generated moc code has
// to be included after it.
QTEST_MAIN(TestSharedColumns)
#include "tst_shared_columns.moc"
