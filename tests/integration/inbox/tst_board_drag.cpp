#include "board_services.h"

#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"
#include "frame/panel_state.h"
#include "inbox/board_loader.h"
#include "inbox/system_columns.h"
#include "inbox/card_marks.h"
#include "inbox/drag/board_drag.h"
#include "inbox/drag/drop_column.h"
#include "inbox/drag/position_saves.h"
#include "inbox/move_picker.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

constexpr qreal kColumnWidth = 280;
constexpr qreal kColumnGap = 20;
constexpr qreal kTop = 100;

// A column laid out the way the view lays it out: side by side, unscrolled, cards of 112 px
// with 8 px between them, so pointer positions can be computed from indexes.
class FixedGrid : public DropColumn
{
public:
    // The column is borrowed from the page, and the slot is its place from the left, starting at
    // 0.
    FixedGrid(BoardColumn *column, int slot) : m_column(column), m_slot(slot) {}

    // The count is read from the model on each call, so the area follows cards that come and go.
    // The fixed height of 4000 reaches far below the last card of a short column, and Sent refuses
    // drops.
    drag_geometry::ColumnArea dropArea() const override
    {
        drag_geometry::ColumnArea area;
        area.boardId = m_column->boardId();
        area.area = QRectF(left(), kTop, kColumnWidth, 4000);
        area.count = m_column->cards()->count();
        area.acceptsDrops = !m_column->sent();
        return area;
    }

    // Columns repeat every 300 px: slot 0 starts at 20, slot 1 at 320, slot 2 at 620.
    qreal left() const { return 20 + m_slot * (kColumnWidth + kColumnGap); }
    // Card 2 runs from y 340 to 452, so its centre, the usual drop target here, is at 396.
    QRectF cardRect(int index) const { return QRectF(left(), kTop + index * 120, kColumnWidth, 112); }

private:
    BoardColumn *m_column;
    int m_slot;
};

// The total covers the whole sandbox, not one user. A table or method without an entry gives 0.
qint64 requestCount(SandboxInstance &sandbox, const QString &table, const QString &method)
{
    return sandbox.request("GET", QStringLiteral("/__sandbox/requests")).value(table).toObject().value(method).toInteger();
}

} // namespace

class TestBoardDrag : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct Board
    {
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<BoardPage> page;
        std::map<QString, std::unique_ptr<FixedGrid>> grids;
        // The column list and every column's cards, checked through each change the test drives.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

        void watch(QAbstractItemModel *model)
        {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }

        BoardDrag &drag() const { return *page->drag(); }
        BoardColumn *bySlug(const QString &slug) const { return page->columnBySlug(slug); }
        // The custom column holding the most cards.
        BoardColumn *fullestCustom() const
        {
            // New is left out although it is not a system column, because it orders itself by
            // date. On a tie the leftmost column wins, and without a custom column the result is
            // null.
            BoardColumn *best = nullptr;
            for (BoardColumn *column : page->columns()->rows()) {
                if (!column->system() && column->slug() != u"new"
                    && (!best || column->cards()->count() > best->cards()->count()))
                    best = column;
            }
            return best;
        }
        // Throws if the board had no grid when open() built the map.
        FixedGrid &grid(BoardColumn *column) { return *grids.at(column->boardId()); }

        // Press on a card, move by steps slow enough for the sort checks, let go and wait
        // until the drop has been handled.
        void dragCard(BoardColumn *from, int index, QPointF to)
        {
            const QRectF card = grid(from).cardRect(index);
            // The id is taken before the press because the rows may change while the card is being
            // dragged.
            const QString emailId = from->cards()->rows().at(index).id;
            QSignalSpy finished(&drag(), &BoardDrag::dropFinished);
            QVERIFY(drag().press(emailId, from->boardId(), card.center(), card));
            const QPointF start = card.center();
            for (int step = 1; step <= 6; ++step) {
                QTest::qWait(60);
                // Six equal steps: a path of 600 px advances 100 px at a time. Dividing by 6.0
                // lets the last step land exactly on the target.
                drag().move(start + (to - start) * step / 6.0);
            }
            QTest::qWait(60);
            // The pointer is already at the target; repeating the move after a pause gives the
            // sort check a last look at the final position before the release.
            drag().move(to);
            drag().release();
            QVERIFY(finished.wait(5000));
        }
    };

    Board open()
    {
        Board board;
        board.services = std::make_unique<BoardServices>(*m_sandbox);
        QString error;
        if (!board.services->createSignedInUser(*m_sandbox, QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        board.services->hideBoards(kSystemSlugs);
        board.page = std::make_unique<BoardPage>();
        board.page->setApp(&board.services->app);
        board.page->start();
        const auto loaded = [&] {
            return board.page->state() == BoardPage::PageState::Ready && !board.page->loader()->finishing();
        };
        if (!QTest::qWaitFor(loaded, 30000))
            qFatal("board did not load");
        board.watch(board.page->columns());
        awaitTask(board.page->systemColumns()->toggleTask(QStringLiteral("sent")));
        // Each user's seeded mailbox is drawn from its address, and some addresses leave every
        // custom column with fewer cards than the reorders below need: threads from New make
        // up the difference.
        BoardColumn *custom = board.fullestCustom();
        const qsizetype missing = 4 - custom->cards()->count();
        if (missing > 0) {
            QStringList threads;
            for (const data::Email &email : board.bySlug(QStringLiteral("new"))->cards()->rows()) {
                if (!email.threadId.isEmpty() && threads.size() < missing)
                    threads.append(email.threadId);
            }
            board.services->updateEmails(QStringLiteral("thread_id"), threads,
                                         QJsonObject{{QStringLiteral("board_id"), custom->boardId()}});
            awaitTask(board.page->loader()->refreshBoardsTask());
            if (custom->cards()->count() < 4)
                qFatal("could not give a custom column four cards");
        }
        int slot = 0;
        for (BoardColumn *column : board.page->columns()->rows()) {
            board.watch(column->cards());
            auto grid = std::make_unique<FixedGrid>(column, slot++);
            board.page->drag()->registerGrid(column->boardId(), grid.get());
            board.grids.emplace(column->boardId(), std::move(grid));
        }
        return board;
    }

    // The stored positions of the column's cards, in the order given.
    static QList<qint64> positionsInOrder(Board &board, BoardColumn *column)
    {
        // Rows are keyed by id because the query asks for no order. A card whose row is not in
        // this column, or has no position, yields -1, which never matches an expected value. Cards
        // B, A stored as A=1000 and B=0 give 0, 1000.
        QHash<QString, qint64> byId;
        for (const QJsonValue &row : board.services->emailRows(QStringLiteral("board_id"), column->boardId(),
                                                              QStringLiteral("id,board_position")))
            byId.insert(row["id"].toString(), row["board_position"].toInteger(-1));
        QList<qint64> positions;
        for (const QString &id : column->cards()->emailIds())
            positions.append(byId.value(id, -1));
        return positions;
    }

    // The positions expected after a save: a count of 3 gives 0, 1000, 2000, and a count of 0 an
    // empty list.
    static QList<qint64> sparse(qsizetype count)
    {
        QList<qint64> positions;
        for (qsizetype i = 0; i < count; ++i)
            positions.append(i * 1000);
        return positions;
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    // Up to 5 px along either axis the gesture is a click and opens the e-mail; past that it
    // is a drag and opens nothing.
    void clickVersusDrag_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("opens");
        QTest::newRow("still") << QPointF(0, 0) << true;
        QTest::newRow("4 px") << QPointF(4, 0) << true;
        // The limit itself still counts as a click, so this row and the next pin the boundary from
        // both sides.
        QTest::newRow("5 px down") << QPointF(0, 5) << true;
        QTest::newRow("6 px") << QPointF(6, 0) << false;
        QTest::newRow("6 px up") << QPointF(0, -6) << false;
    }

    void clickVersusDrag()
    {
        QFETCH(QPointF, offset);
        QFETCH(bool, opens);
        Board board = open();
        BoardColumn *column = board.fullestCustom();
        const QRectF card = board.grid(column).cardRect(1);
        const QString emailId = column->cards()->rows().at(1).id;
        QSignalSpy finished(&board.drag(), &BoardDrag::dropFinished);
        QVERIFY(board.drag().press(emailId, column->boardId(), card.center(), card));
        // The gesture is active from the press on, before it is known whether it will become a
        // drag.
        QVERIFY(board.drag().active());
        board.drag().move(card.center() + offset);
        board.drag().release();
        // The signal may already have come during release(), and wait() would then time out, so
        // the count is looked at first.
        QVERIFY(finished.count() > 0 || finished.wait(3000));
        QCOMPARE(board.page->panels()->openedEmailId(), opens ? emailId : QString());
        // Even the 6 px drag ends over the card's own place, so the order must not change.
        QCOMPARE(column->cards()->rows().at(1).id, emailId);
        QVERIFY(board.drag().startBoardId().isEmpty());
    }

    // No drag starts in Sent, in marking mode, or in the narrow layout; nothing is lifted.
    void dragRefused()
    {
        Board board = open();
        BoardColumn *sent = board.bySlug(QStringLiteral("sent"));
        // Sent is shown on demand, so its presence and its cards are checked before a press on it
        // can prove anything.
        QVERIFY(sent && sent->cards()->count() > 0);
        QRectF card = board.grid(sent).cardRect(0);
        QVERIFY(!board.drag().press(sent->cards()->rows().first().id, sent->boardId(), card.center(), card));

        BoardColumn *custom = board.fullestCustom();
        card = board.grid(custom).cardRect(0);
        const QString id = custom->cards()->rows().first().id;
        board.page->marks()->setMarked(true, {id}, {});
        QVERIFY(!board.drag().press(id, custom->boardId(), card.center(), card));
        board.page->marks()->setMarked(false, {}, {});

        board.page->setNarrow(true);
        QVERIFY(!board.drag().press(id, custom->boardId(), card.center(), card));
        board.page->setNarrow(false);

        // The same press succeeds once both modes are off, which shows that the modes caused the
        // refusals and not the card.
        QVERIFY(board.drag().press(id, custom->boardId(), card.center(), card));
        QVERIFY(board.drag().active());
    }

    // A three-message thread dragged from a custom column to New moves entirely; both
    // columns store their orders as 0, 1000, 2000, …
    void crossColumnMovesWholeThread()
    {
        Board board = open();
        BoardColumn *custom = board.fullestCustom();
        BoardColumn *fresh = board.bySlug(QStringLiteral("new"));
        QVERIFY(custom->cards()->count() >= 3);
        const QString firstId = custom->cards()->rows().at(1).id;
        const QString threadId = custom->cards()->rows().at(1).threadKey();
        // Two more messages of the same conversation, filed in the same column.
        QStringList others;
        // Two messages are borrowed from New and rewritten to join the thread in the custom
        // column.
        for (const QJsonValue &row : board.services->emailRows(QStringLiteral("board_id"), fresh->boardId(),
                                                              QStringLiteral("id,thread_id"))) {
            if (others.size() < 2)
                others.append(row["id"].toString());
        }
        QCOMPARE(others.size(), 2);
        QJsonObject join;
        join.insert(QStringLiteral("thread_id"), threadId);
        join.insert(QStringLiteral("board_id"), custom->boardId());
        board.services->updateEmails(QStringLiteral("id"), others, join);
        // The card's own row gets the key as well, so that all three messages carry the same
        // thread_id whatever it held before.
        board.services->updateEmails(QStringLiteral("id"), {firstId}, QJsonObject{{"thread_id", threadId}});
        awaitTask(board.page->loader()->refreshBoardsTask());
        // One card stands for the conversation; which message it shows is the column's choice.
        int cardRow = -1;
        for (int i = 0; i < custom->cards()->count(); ++i) {
            if (custom->cards()->rows().at(i).threadKey() == threadId)
                cardRow = i;
        }
        QVERIFY(cardRow >= 0);
        // After the refresh the card may show any of the three messages, so its id is read again
        // rather than taken from firstId.
        const QString cardId = custom->cards()->rows().at(cardRow).id;
        const int customBefore = custom->cards()->count();

        board.dragCard(custom, cardRow, board.grid(fresh).cardRect(2).center());

        QCOMPARE(fresh->cards()->rowOf(cardId), 2);
        QCOMPARE(custom->cards()->rowOf(cardId), -1);
        // Three messages have left, but the column loses a single card.
        QCOMPARE(custom->cards()->count(), customBefore - 1);
        // The page shows one card, so the move of the other messages can be seen only in the
        // stored rows.
        for (const QString &id : QStringList{firstId} + others) {
            const QJsonArray rows = board.services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id"));
            QCOMPARE(rows.first()["board_id"].toString(), fresh->boardId());
        }
        QCOMPARE(positionsInOrder(board, fresh), sparse(fresh->cards()->count()));
        // The source column is renumbered too: four cards at 0 to 3000 become three at 0, 1000,
        // 2000, with no gap where the card was.
        QCOMPARE(positionsInOrder(board, custom), sparse(custom->cards()->count()));
        QVERIFY(board.drag().recentlyMoved(cardId));
        QTRY_VERIFY_WITH_TIMEOUT(!board.drag().recentlyMoved(cardId), 3000);
        // The mark must be gone from every message of the thread, not just from the visible card.
        for (const QString &id : QStringList{firstId} + others)
            QVERIFY(!board.drag().recentlyMoved(id));
    }

    // Reordering a custom column stores the new visual order; the next load shows it again.
    // New stores positions too but goes on showing newest first.
    void reorderStoresPositions_data()
    {
        QTest::addColumn<QString>("slug");
        // An empty slug means the fullest custom column, which is known only once the mailbox is
        // loaded.
        QTest::newRow("custom") << QString();
        QTest::newRow("new") << QStringLiteral("new");
    }

    void reorderStoresPositions()
    {
        QFETCH(QString, slug);
        Board board = open();
        BoardColumn *column = slug.isEmpty() ? board.fullestCustom() : board.bySlug(slug);
        QVERIFY(column->cards()->count() >= 4);
        const QStringList before = column->cards()->emailIds();

        board.dragCard(column, 0, board.grid(column).cardRect(2).center());

        QStringList expected = before;
        // Dropping card 0 on the centre of card 2 turns A B C D into B C A D.
        expected.move(0, 2);
        QCOMPARE(column->cards()->emailIds(), expected);
        QCOMPARE(positionsInOrder(board, column), sparse(expected.size()));

        awaitTask(board.page->loader()->refreshBoardsTask());
        // The reload tells the two cases apart: the custom column keeps the dropped order, while
        // New returns to the one it had before.
        QCOMPARE(column->cards()->emailIds(), slug.isEmpty() ? expected : before);
    }

    // Saves of one column requested while the first waits for its window are written once.
    void savesCoalesce()
    {
        Board board = open();
        BoardColumn *column = board.fullestCustom();
        const qint64 before = requestCount(*m_sandbox, QStringLiteral("emails"), QStringLiteral("PATCH"));
        board.page->positionSaves()->setDebounce(std::chrono::milliseconds(1000));
        board.page->saveBoardPositions(column->boardId());
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(*m_sandbox, QStringLiteral("emails"), QStringLiteral("PATCH")), before);
        awaitTask(board.page->saveBoardPositions(column->boardId()));
        const qint64 written = requestCount(*m_sandbox, QStringLiteral("emails"), QStringLiteral("PATCH")) - before;
        QCOMPARE(written, qint64(column->cards()->count()));


        // A column without a grid stores nothing.
        const qint64 third = requestCount(*m_sandbox, QStringLiteral("emails"), QStringLiteral("PATCH"));
        board.page->drag()->unregisterGrid(column->boardId(), &board.grid(column));
        awaitTask(board.page->saveBoardPositions(column->boardId()));
        QCOMPARE(requestCount(*m_sandbox, QStringLiteral("emails"), QStringLiteral("PATCH")), third);
    }

    // A refresh whose reads were running when the card was lifted does not pull the card
    // back; the board is re-read once the drop is stored, and shows it where it was dropped.
    void refreshDuringDrag()
    {
        Board board = open();
        BoardColumn *custom = board.fullestCustom();
        BoardColumn *fresh = board.bySlug(QStringLiteral("new"));
        const QString id = custom->cards()->rows().first().id;
        const QString thread = custom->cards()->rows().first().threadKey();
        auto running = board.page->loader()->refreshBoardsTask();
        // Makes sure the reads are still under way; otherwise the drag would follow a finished
        // refresh and test nothing.
        QVERIFY(board.page->loader()->refreshing());
        // The pauses inside dragCard run the event loop, so replies to the refresh can arrive
        // while the card is held.
        board.dragCard(custom, 0, board.grid(fresh).cardRect(1).center());
        awaitTask(std::move(running));
        // The first refresh has ended by now; this waits out the re-read that follows the stored
        // drop.
        QTRY_VERIFY(!board.page->loader()->refreshing());
        QCOMPARE(custom->cards()->rowOf(id), -1);
        // New shows the conversation by its newest message, which need not be the card dragged.
        const QList<data::Email> &shown = fresh->cards()->rows();
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [&](const data::Email &e) { return e.threadKey() == thread; }));
        QCOMPARE(board.services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id")).first()["board_id"].toString(),
                 fresh->boardId());
    }

    // Near a window edge a press that has not left the click slop scrolls nothing and stays
    // a click.
    void clickNearTheEdgeStaysAClick()
    {
        Board board = open();
        board.page->drag()->setWindowWidth(1200);
        BoardColumn *column = board.fullestCustom();
        const QRectF card = board.grid(column).cardRect(0);
        const QString id = column->cards()->rows().first().id;
        QSignalSpy finished(&board.drag(), &BoardDrag::dropFinished);
        // The pointer is 5 px from the right window edge, outside the card's rectangle, which is
        // passed separately.
        QVERIFY(board.drag().press(id, column->boardId(), QPointF(1195, card.center().y()), card));
        // A move of 2 px along each axis stays within the 5 px slop.
        board.drag().move(QPointF(1197, card.center().y() + 2));
        QCOMPARE(board.drag().autoScrollSpeed(), 0.0);
        board.drag().release();
        QVERIFY(finished.count() > 0 || finished.wait(3000));
        QCOMPARE(board.page->panels()->openedEmailId(), id);
    }

    // The move picker lists every board but the card's own and moves the whole thread.
    void movePicker()
    {
        Board board = open();
        BoardColumn *custom = board.fullestCustom();
        const QString id = custom->cards()->rows().first().id;
        MovePicker &picker = *board.page->movePicker();
        picker.show(id, custom->boardId());
        QVERIFY(picker.isOpen());
        QStringList listed;
        for (const QVariant &option : picker.options())
            listed.append(option.toMap().value(QStringLiteral("boardId")).toString());
        QStringList expected;
        for (const data::Board &b : board.page->boards()) {
            if (b.id != custom->boardId())
                expected.append(b.id);
        }
        // The lists are compared in order, so the picker must follow the order of the page's
        // boards.
        QCOMPARE(listed, expected);

        const QString target = board.bySlug(QStringLiteral("new"))->boardId();
        QSignalSpy moved(&picker, &MovePicker::moved);
        picker.choose(target);
        // The picker closes at once, while the move itself is reported later through the signal.
        QVERIFY(!picker.isOpen());
        QVERIFY(moved.wait(5000));
        QCOMPARE(board.services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id")).first()["board_id"].toString(),
                 target);
    }
};

QTEST_MAIN(TestBoardDrag)
#include "tst_board_drag.moc"
