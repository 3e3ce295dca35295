/*
 * Runs the board page against a sandbox of the hosted service and compares what its columns and
 * cards show with the rows stored in the tables. Each test gets a fresh signed-in user and a page
 * not yet started from open(); startAndWait() then runs the load to its end, unless the test wants
 * to watch the load itself. Expected counts are mostly computed from rows read through the test's
 * own table client, because seeded mailboxes differ. One sandbox serves the whole run, so request
 * counts are compared as differences and injected faults are cleared when their test leaves.
 */
#include "board_services.h"

#include "board/card_context.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_loader.h"
#include "inbox/board_page.h"
#include "inbox/board_read_ahead.h"
#include "inbox/board_startup.h"
#include "inbox/card_actions.h"
#include "inbox/system_columns.h"
#include "inbox/card_context_reads.h"
#include "services/data/data_error.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Distinct conversations among the rows, drafts dropped unless asked for.
int threadCount(const QJsonArray &rows, bool keepDrafts = false)
{
    QSet<QString> threads;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // A draft inside a conversation with other messages changes nothing, but a conversation
        // made only of drafts disappears from the count.
        if (!keepDrafts && row.value(QStringLiteral("is_draft")).toBool())
            continue;
        const QString thread = row.value(QStringLiteral("thread_id")).toString();
        // A row without a thread id is a conversation of its own, keyed by its message id. Rows
        // (a, t1), (b, t1) and (c, empty) give the set {t1, c}, so the count is 2.
        threads.insert(thread.isEmpty() ? row.value(QStringLiteral("id")).toString() : thread);
    }
    return int(threads.size());
}

QStringList visibleSlugs(const BoardPage &page)
{
    // The column list holds the columns on show, in their order. Hidden ones are absent here
    // though page.column() and page.columnBySlug() still find them.
    QStringList slugs;
    for (BoardColumn *column : page.columns()->rows())
        slugs.append(column->slug());
    return slugs;
}

} // namespace

class TestBoardPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // The page keeps a pointer to services->app. Members are destroyed in reverse order, so page
    // must stay declared after services. Both are held by pointer, so their addresses survive
    // moving a Board out of open().
    struct Board
    {
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<BoardPage> page;
    };

    // A signed-in user (with the hosted service's hidden on-demand columns) and a page that
    // has run its start-up. The page's load is not started before `ready` says so.
    Board open(const QString &seed, const std::function<void(BoardServices &)> &prepare = {})
    {
        Board board;
        board.services = std::make_unique<BoardServices>(*m_sandbox);
        // QVERIFY expands to a plain return, which a function returning a Board cannot use, so a
        // failed set-up aborts the run instead.
        QString error;
        if (!board.services->createSignedInUser(*m_sandbox, seed, &error))
            qFatal("cannot create user: %s", qPrintable(error));
        board.services->hideBoards(kSystemSlugs);
        // Runs once the user and the hidden columns exist and before there is a page, so whatever
        // it stores or installs is in place for the first load.
        if (prepare)
            prepare(*board.services);
        board.page = std::make_unique<BoardPage>();
        // The page is returned idle, which lets a test attach spies and model testers before the
        // first signal of the load.
        board.page->setApp(&board.services->app);
        return board;
    }

    // Until the whole load has been read, not only its columns.
    static void startAndWait(BoardPage &page)
    {
        // Ready alone is too early: the page reaches it when the columns show, while finishing()
        // stays true until the reads for the cards are in.
        page.start();
        QTRY_VERIFY_WITH_TIMEOUT(page.state() == BoardPage::PageState::Ready && !page.loader()->finishing(), 30000);
    }

private slots:
    void initTestCase()
    {
        // Created once for all tests. They stay apart because open() makes a new user each time.
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void loadBoardsFillsColumnsInOrder_data()
    {
        // The review row loads twice, first as a normal page and then again with
        // loadBoardsTask(true). The read-ahead row gives the page reads that were begun before it
        // existed.
        QTest::addColumn<bool>("forReview");
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("page") << false << false;
        QTest::newRow("review") << true << false;
        QTest::newRow("read ahead by the program") << false << true;
    }

    // Each table's reads so far, by table name.
    QHash<QString, qint64> tableReads() const
    {
        // Returning a value keeps QTest from running this helper as a test although it is listed
        // among the slots. The counts belong to the whole sandbox and keep growing, so callers
        // take one before and one after and subtract.
        const QJsonObject counts = m_sandbox->request("GET", QStringLiteral("/__sandbox/requests"));
        QHash<QString, qint64> reads;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            reads.insert(it.key(), it.value().toObject().value(QStringLiteral("GET")).toInteger());
        return reads;
    }

    // Shown and focused while the board loads (before its columns are in, and while what the
    // cards show beside them is read), the window asks for no second read of the board.
    void windowFocusDuringLoadReadsNothingTwice()
    {
        Board board = open(QStringLiteral("demo"));
        BoardPage &page = *board.page;
        // The "tags" step comes after "columns" in the load, so this focus falls into the phase
        // where the cards' extra data is read. The direct call after start() covers the phase
        // before the columns are in.
        connect(page.loader(), &BoardLoader::loadStep, &page, [&page](const QString &step) {
            if (step == u"tags")
                page.refreshFromWindow(true);
        });
        // Taken after open(), so that the requests of the set-up are not counted as part of the
        // load.
        const qint64 before = tableReads().value("emails");
        page.start();
        page.refreshFromWindow(true);
        QTRY_VERIFY_WITH_TIMEOUT(page.state() == BoardPage::PageState::Ready && !page.loader()->finishing(), 30000);
        QVERIFY(!page.loader()->refreshing());
        // Attached only now, so the publishing done by the load itself is not recorded and any
        // entry means a second read.
        QSignalSpy refreshes(page.loader(), &BoardLoader::refreshed);
        QSignalSpy republished(page.loader(), &BoardLoader::columnsPublished);
        const qint64 focused = tableReads().value("emails");

        // A second page's whole load runs the event loop far longer than anything the focus
        // could have left queued: the first page must not have read again meanwhile.
        BoardPage plain;
        // The same services mean the same user and mailbox, so this load costs what one
        // undisturbed load should cost.
        plain.setApp(&board.services->app);
        startAndWait(plain);
        QVERIFY(!page.loader()->refreshing());
        QCOMPARE(refreshes.count(), 0);
        QCOMPARE(republished.count(), 0);
        // With counts of 10 before, 16 after the first load and 22 after the second, both
        // differences are 6. An extra read caused by the focus would make one side larger.
        QCOMPARE(focused - before, tableReads().value("emails") - focused);
    }

    void loadBoardsFillsColumnsInOrder()
    {
        QFETCH(bool, forReview);
        QFETCH(bool, readAhead);
        BoardReadAhead *ahead = nullptr;
        Board board = open(QStringLiteral("demo"), [&](BoardServices &services) {
            if (!readAhead)
                return;
            // open() calls this before it returns, so ahead is already set when the code below
            // tests it, and the page finds it in the app services from the start.
            ahead = new BoardReadAhead(services.auth, services.backend, &services.app);
            services.app.boardReadAhead = ahead;
        });
        BoardPage &page = *board.page;
        QAbstractItemModelTester columnsTester(page.columns(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy steps(page.loader(), &BoardLoader::loadStep);
        // The baseline for the per-table comparison, taken before the read-ahead starts so that
        // its requests count towards this load.
        const QHash<QString, qint64> readsBefore = tableReads();
        if (ahead) {
            // The program starts the reads before the page exists and leaves them to it.
            ahead->start();
            // Waiting here means the page meets finished reads, not ones still under way.
            QTRY_VERIFY(ahead->isSettled());
        }
        startAndWait(page);
        QVERIFY(page.loader()->loadError().isEmpty());
        if (ahead) {
            // Nothing is left to take, which shows that the page has already claimed the result.
            QVERIFY(!ahead->take());
            // Nothing read twice: the load read, table by table, what a page reads that does
            // everything itself.
            const QHash<QString, qint64> withAhead = tableReads();
            // Without this the second page could look for the used read-ahead instead of reading
            // everything itself.
            board.services->app.boardReadAhead = nullptr;
            BoardPage plain;
            plain.setApp(&board.services->app);
            startAndWait(plain);
            const QHash<QString, qint64> afterPlain = tableReads();
            // Makes sure that the load really was counted; otherwise the loop below could pass by
            // comparing zero with zero.
            QVERIFY(withAhead.value("boards") > readsBefore.value("boards"));
            for (auto it = withAhead.cbegin(); it != withAhead.cend(); ++it)
                QCOMPARE(it.value() - readsBefore.value(it.key()), afterPlain.value(it.key()) - it.value());
        }
        if (forReview) {
            // Drops the steps of the first load. Otherwise the list would hold twenty names where
            // ten are expected.
            steps.clear();
            awaitTask(page.loader()->loadBoardsTask(true));
        }
        QStringList order;
        for (const QList<QVariant> &step : std::as_const(steps))
            order.append(step.first().toString());
        // Compares the whole list, so a step that is missing, repeated or out of turn fails the
        // test.
        QCOMPARE(order, (QStringList{"boards", "columns", "tags", "allTags", "shared", "subscribe",
                                     "draftThreads", "threadMeta", "suggestions", "autopilot"}));

        // Shown: every board that is not hidden, in display order.
        data::TableQuery query(QStringLiteral("boards"));
        query.select(QStringLiteral("slug,is_hidden,display_order")).order(QStringLiteral("display_order"));
        // Read from the table after the load, so the expectation follows the seeded boards and
        // what hideBoards() did to them.
        QStringList expectedShown;
        for (const QJsonValue &row : awaitTask(board.services->tables.select(std::move(query)))) {
            if (!row.toObject().value(QStringLiteral("is_hidden")).toBool())
                expectedShown.append(row.toObject().value(QStringLiteral("slug")).toString());
        }
        QCOMPARE(visibleSlugs(page), expectedShown);
        QVERIFY(page.boardColors().value(QStringLiteral("new")).toString().startsWith(u'#'));

        // page.boards() includes the hidden boards, and each one must have a column object even
        // when it is not on show.
        for (const data::Board &b : page.boards()) {
            BoardColumn *column = page.column(b.id);
            QVERIFY(column);
            // System columns are left unread by the load until someone shows them. The review load
            // makes one exception: "complete" is read there, while "sent" stays deferred in every
            // row of this test.
            const bool deferred = kSystemSlugs.contains(b.slug) && !(forReview && b.slug == u"complete");
            if (deferred) {
                // A page index of -1 means that no page has been read yet; the first page is 0.
                // hasMore() must be true here although the column is empty, since its rows have
                // yet to be read.
                QCOMPARE(column->pageIndex(), -1);
                QCOMPARE(column->cards()->count(), 0);
                QVERIFY(column->hasMore());
                continue;
            }
            const QJsonArray rows = board.services->emailRows(QStringLiteral("board_id"), b.id,
                                                             QStringLiteral("id,thread_id,is_draft"));
            const int threads = threadCount(rows);
            // New is read whole, Complete by 50 and the others by 100 conversations. With 130
            // threads New shows 130 cards, Complete 50 and an ordered column 100.
            const int firstPage = b.slug == u"new" ? threads
                                  : b.slug == u"complete" ? std::min(threads, 50)
                                                          : std::min(threads, 100);
            QCOMPARE(column->pageIndex(), 0);
            QCOMPARE(column->cards()->count(), firstPage);
            if (b.slug == u"new")
                QVERIFY(!column->hasMore());
            QSet<QString> idsOfBoard;
            for (const QJsonValue &row : rows)
                idsOfBoard.insert(row.toObject().value(QStringLiteral("id")).toString());
            // The count alone would not notice a card that came from another board, so each id is
            // looked up among the board's own rows.
            for (const QString &id : column->cards()->emailIds())
                QVERIFY2(idsOfBoard.contains(id), qPrintable(id));
        }

        // The first screen of every column carries its threads' sizes as the table counts them;
        // the cards below it wait until a view shows them.
        const CardContext &context = page.cardContext();
        BoardColumn *newColumn = page.columnBySlug(QStringLiteral("new"));
        const QList<data::Email> &newCards = newColumn->cards()->rows();
        // The checks below need at least one card under the first screen.
        QVERIFY(newCards.size() > CardContextReads::kFirstScreenCards);
        bool severalSeen = false;
        for (qsizetype i = 0; i < CardContextReads::kFirstScreenCards; ++i) {
            const data::Email &email = newCards.at(i);
            if (email.threadId.isEmpty())
                continue;
            // Queried by thread only, not by board: the size on a card includes messages filed in
            // other columns.
            const QJsonArray thread = board.services->emailRows(QStringLiteral("thread_id"), email.threadId, QStringLiteral("id"));
            QCOMPARE(context.threadCounts.value(email.threadId), int(thread.size()));
            severalSeen = severalSeen || thread.size() > 1;
        }
        // If every thread had a single message, a constant count of 1 would pass the loop above.
        QVERIFY(severalSeen);
        QSet<QString> firstScreen;
        // The first screens of all columns count here. A thread low in New may be near the top of
        // another column and so already have its size, which makes it useless for the check that
        // follows.
        for (const QString &thread : page.loader()->cardReads()->firstScreenThreads())
            firstScreen.insert(thread);
        const auto below = std::find_if(newCards.cbegin() + CardContextReads::kFirstScreenCards, newCards.cend(),
                                        [&](const data::Email &email) {
                                            return !email.threadId.isEmpty() && !firstScreen.contains(email.threadId);
                                        });
        QVERIFY(below != newCards.cend());
        // A thread whose size has not been read has no entry in the map, and the fallback is 0.
        QCOMPARE(context.threadCounts.value(below->threadId, 0), 0);
        const QModelIndex belowIndex = newColumn->cards()->index(int(below - newCards.cbegin()));
        // Asking for the role does what a view does when it shows the card: the first answer is 0
        // and the size arrives later, which is why the last check polls.
        QCOMPARE(belowIndex.data(BoardColumnModel::ThreadCountRole).toInt(), 0);
        const QJsonArray belowThread = board.services->emailRows(QStringLiteral("thread_id"), below->threadId, QStringLiteral("id"));
        QTRY_COMPARE(belowIndex.data(BoardColumnModel::ThreadCountRole).toInt(), int(belowThread.size()));
    }

    // A long ordered column pages 100, then 50 at a time, and a refresh brings it back to its
    // first page.
    void pagingLongColumn()
    {
        QString clientsId;
        Board board = open(QStringLiteral("2000"), [&](BoardServices &services) {
            data::TableQuery query(QStringLiteral("boards"));
            query.select(QStringLiteral("id,slug"));
            QStringList others;
            for (const QJsonValue &row : awaitTask(services.tables.select(std::move(query)))) {
                const QString slug = row.toObject().value(QStringLiteral("slug")).toString();
                const QString id = row.toObject().value(QStringLiteral("id")).toString();
                // New, Drafts and Sent keep their mail; every other board is emptied into
                // "clients" to make that column long enough.
                if (slug == u"clients")
                    clientsId = id;
                else if (slug != u"new" && slug != u"drafts" && slug != u"sent")
                    others.append(id);
            }
            QJsonObject changes;
            changes.insert(QStringLiteral("board_id"), clientsId);
            services.updateEmails(QStringLiteral("board_id"), others, changes);
        });
        BoardPage &page = *board.page;
        startAndWait(page);
        const int threads = threadCount(board.services->emailRows(QStringLiteral("board_id"), clientsId,
                                                                  QStringLiteral("id,thread_id,is_draft")));
        // More than 200 conversations guarantee that pages remain after the first 100 and the two
        // following pages of 50.
        QVERIFY2(threads > 200, qPrintable(QString::number(threads)));
        BoardColumn *clients = page.column(clientsId);
        QAbstractItemModelTester cardsTester(clients->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(clients->cards()->count(), 100);
        QVERIFY(clients->hasMore());

        // The scroll near the bottom reads the next page.
        const qreal content = clients->cards()->count() * (BoardColumn::kCardHeight + BoardColumn::kCardGap);
        // Read as offset, visible height and content height, the visible part ends at content + 1
        // - kPagingDistance. That leaves kPagingDistance - 1 below it, one pixel inside the
        // distance at which the next page is read.
        clients->viewportChanged(content - 600 + 1, 600 - BoardColumn::kPagingDistance, content);
        // The flag must be up as soon as the call returns, before any reply can arrive.
        QVERIFY(clients->loadingMore());
        QTRY_COMPARE_WITH_TIMEOUT(clients->cards()->count(), 150, 20000);
        QTRY_VERIFY(!clients->loadingMore());
        QCOMPARE(clients->pageIndex(), 1);

        int expected = 150;
        while (clients->hasMore()) {
            awaitTask(page.loader()->loadMoreEmailsTask(clientsId));
            // With 230 threads the counts run 150, 200, 230: the last page is short, and hasMore()
            // then ends the loop.
            expected = std::min(expected + 50, threads);
            QCOMPARE(clients->cards()->count(), expected);
        }
        QCOMPARE(clients->cards()->count(), threads);
        const QStringList ids = clients->cards()->emailIds();
        // Pages that overlapped would bring a card twice. The set drops duplicates, so its size
        // equals the list's only if every id is unique.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
        // Nothing more to read: a further call changes nothing.
        awaitTask(page.loader()->loadMoreEmailsTask(clientsId));
        QCOMPARE(clients->cards()->count(), threads);

        // A refresh drops what scrolling added. Calls while it runs do not read at once; they
        // become one more refresh when it ends, since what they announce may be newer.
        auto refresh = page.loader()->refreshBoardsTask();
        QVERIFY(page.loader()->refreshing());
        // A call made during a refresh returns a task that is already finished, so awaiting it
        // does not mean that newer data has been read.
        QVERIFY(page.loader()->refreshBoardsTask().isReady());
        QVERIFY(page.loader()->refreshBoardsTask().isReady());
        awaitTask(std::move(refresh));
        // The follow-up refresh has begun by the time the first one ends, hence still true here.
        // The column is checked only after both are over.
        QVERIFY(page.loader()->refreshing());
        QTRY_VERIFY(!page.loader()->refreshing());
        QCOMPARE(clients->cards()->count(), 100);
        QCOMPARE(clients->pageIndex(), 0);
        QVERIFY(clients->hasMore());
        // The first page must come back with the same cards in the same order, not merely with the
        // same number.
        QCOMPARE(clients->cards()->emailIds(), ids.mid(0, 100));
    }

    void cardActions_data()
    {
        QTest::addColumn<QString>("fromSlug");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("targetSlug");   // empty: the row is deleted

        // Trashing a draft removes its row instead of filing it, so this case has no target
        // column.
        QTest::newRow("draft to trash is deleted") << "drafts" << "trash" << "";
        QTest::newRow("thread to trash") << "new" << "trash" << "trash";
        QTest::newRow("thread to complete") << "new" << "complete" << "complete";
        QTest::newRow("ordered column to complete") << "inbox" << "complete" << "complete";
    }

    void cardActions()
    {
        QFETCH(QString, fromSlug);
        QFETCH(QString, action);
        QFETCH(QString, targetSlug);
        Board board = open(QStringLiteral("demo"));
        BoardPage &page = *board.page;
        startAndWait(page);
        // open() hides Drafts and the load leaves it unread, so it has to be shown once before it
        // has any cards.
        if (fromSlug == u"drafts")
            awaitTask(page.systemColumns()->toggleTask(fromSlug));
        BoardColumn *source = page.columnBySlug(fromSlug);
        QVERIFY(source->cards()->count() > 0);
        QAbstractItemModelTester cardsTester(source->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A conversation of several messages where there is one.
        data::Email card = source->cards()->rows().first();
        // Prefers a card whose thread has several messages, so that moving the whole thread is
        // really exercised. Sizes not read yet count as 0, and if none is above 1 the first card
        // stays chosen.
        for (const data::Email &email : source->cards()->rows()) {
            if (page.cardContext().threadCounts.value(email.threadId) > 1) {
                card = email;
                break;
            }
        }
        // The thread's messages move with it; its draft stays in Drafts.
        QStringList threadIds{card.id};
        QStringList draftIds;
        if (!card.threadId.isEmpty() && targetSlug != QString()) {
            // The query returns the card's own row as well, so the list is rebuilt from it. When
            // the card is to be deleted the list keeps just that one id.
            threadIds.clear();
            for (const QJsonValue &row : board.services->emailRows(QStringLiteral("thread_id"), card.threadId, QStringLiteral("id,is_draft"))) {
                // Drafts other than the card itself go to draftIds, all else to threadIds. A
                // thread of messages a and b with draft d gives {a, b} and {d}.
                const QString id = row.toObject().value(QStringLiteral("id")).toString();
                (row.toObject().value(QStringLiteral("is_draft")).toBool() && id != card.id ? draftIds : threadIds).append(id);
            }
        }
        QHash<QString, QString> draftBoards;
        // The boards of the drafts are noted before the action runs, as they are what the drafts
        // are compared with afterwards.
        for (const QString &id : std::as_const(draftIds))
            draftBoards.insert(id, board.services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id")).first().toObject().value(QStringLiteral("board_id")).toString());
        if (fromSlug == u"drafts")
            QVERIFY(page.cardContext().draftThreads.contains(card.threadId) || card.threadId.isEmpty());

        if (action == u"trash")
            awaitTask(page.actions()->trashTask(card.id));
        else
            awaitTask(page.actions()->completeTask(card.id));

        if (targetSlug.isEmpty()) {
            QCOMPARE(board.services->emailRows(QStringLiteral("id"), card.id, QStringLiteral("id")).size(), 0);
            // The thread keeps its draft mark while another draft of it remains, so the mark is
            // expected to go only when this was the last one.
            const bool otherDraft = std::any_of(source->cards()->rows().cbegin(), source->cards()->rows().cend(),
                                                [&](const data::Email &e) { return e.threadId == card.threadId; });
            if (!otherDraft)
                QVERIFY(!page.cardContext().draftThreads.contains(card.threadId));
        } else {
            // The target is found by slug even though it is hidden.
            const QString targetId = page.columnBySlug(targetSlug)->boardId();
            for (const QString &id : threadIds) {
                const QJsonArray row = board.services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id"));
                QCOMPARE(row.first().toObject().value(QStringLiteral("board_id")).toString(), targetId);
            }
            for (auto draft = draftBoards.cbegin(); draft != draftBoards.cend(); ++draft) {
                const QJsonArray row = board.services->emailRows(QStringLiteral("id"), draft.key(), QStringLiteral("board_id"));
                QCOMPARE(row.first().toObject().value(QStringLiteral("board_id")).toString(), draft.value());
            }
        }
        // The card must be gone from every column, the target included: Trash and Complete were
        // never read here, and the move adds no card to them.
        for (const data::Board &b : page.boards()) {
            for (const QString &id : std::as_const(threadIds))
                QCOMPARE(page.column(b.id)->cards()->rowOf(id), -1);
        }
    }

    // The columns show as soon as they are read; the reads of what cards show beside their own
    // e-mail follow side by side, so three slow ones take about as long as one.
    void columnsShowBeforeTheirCardReads()
    {
        constexpr int kDelayMs = 2000;
        Board board = open(QStringLiteral("demo"));
        BoardPage &page = *board.page;
        data::TableQuery links(QStringLiteral("email_tags"));
        links.select(QStringLiteral("email_id"));
        // Read before the delays are set up, so the test's own query is not slowed by them.
        const QJsonArray tagged = awaitTask(board.services->tables.select(std::move(links)));
        QVERIFY(!tagged.isEmpty());
        // Created before the first fault is added: a failing QVERIFY returns early, and the faults
        // would otherwise slow the later tests in the shared sandbox.
        const auto clearFaults = qScopeGuard([this] { m_sandbox->clearFaults(); });
        for (const char *path : {"/rest/v1/email_tags", "/rest/v1/tags", "/rest/v1/suggestions"}) {
            const QJsonObject fault{{"path", QLatin1String(path)}, {"delay_ms", kDelayMs}};
            QVERIFY(m_sandbox->addFault(fault) > 0);
        }
        // When the columns were shown and when the last card read was in, as they happen.
        QElapsedTimer clock;
        qint64 shownAt = -1;
        qint64 finishedAt = -1;
        // Columns shown means that loading is over while finishing is still on. The signal can
        // come several times, and the checks for a negative value keep the first moment of each
        // kind.
        connect(page.loader(), &BoardLoader::stateChanged, this, [&] {
            if (!page.loader()->loading() && page.loader()->finishing() && shownAt < 0)
                shownAt = clock.elapsed();
            if (shownAt >= 0 && !page.loader()->finishing() && finishedAt < 0)
                finishedAt = clock.elapsed();
        });
        clock.start();
        page.start();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), BoardPage::PageState::Ready, 30000);
        QVERIFY(page.loader()->finishing());
        BoardColumn *newColumn = page.columnBySlug(QStringLiteral("new"));
        QVERIFY(newColumn && newColumn->cards()->count() > 0);
        // The tag reads are still held back by the delay, so cards being on show at this point
        // proves that the columns did not wait for them.
        QVERIFY(page.cardContext().tagsByEmail.isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!page.loader()->finishing(), 30000);
        QVERIFY(shownAt >= 0 && finishedAt >= 0);
        // Measured from the moment the columns showed, so the time spent reading the columns does
        // not count.
        const qint64 tailMs = finishedAt - shownAt;
        QVERIFY(page.loader()->loadError().isEmpty());
        QCOMPARE(page.state(), BoardPage::PageState::Ready);
        // One after the other they would take three delays.
        QVERIFY2(tailMs >= kDelayMs && tailMs < kDelayMs * 7 / 4, qPrintable(QString::number(tailMs)));
        QVERIFY(!page.cardContext().tagsByEmail.isEmpty());
        // The load reads the tags of the first screen of every column; the cards below it
        // have theirs read when a view shows them.
        const QStringList firstScreen = page.loader()->cardReads()->firstScreenEmailIds();
        int checked = 0;
        for (const QJsonValue &link : tagged) {
            const QString id = link.toObject().value(QStringLiteral("email_id")).toString();
            // Tagged messages that the page does not hold, such as those in unread columns, say
            // nothing about its reads.
            if (!page.contents().findEmail(id))
                continue;
            if (firstScreen.contains(id)) {
                QVERIFY2(page.cardContext().tagsByEmail.value(id).size() > 0, qPrintable(id));
                ++checked;
            } else {
                QVERIFY2(!page.cardContext().tagsByEmail.contains(id), qPrintable(id));
            }
        }
        // Without this the loop could pass although no tagged card was on a first screen.
        QVERIFY(checked > 0);
        QVERIFY(!page.contents().allTags().isEmpty());
    }

    // A suggestion focused in an earlier run is cleared when the page starts.
    void startClearsStaleFocus()
    {
        // The state is stored before the page exists, as if an earlier run had left it behind.
        Board board = open(QStringLiteral("demo"), [](BoardServices &services) {
            QJsonObject row;
            // The row is keyed by the user's e-mail address.
            row.insert(QStringLiteral("user_id"), services.email);
            row.insert(QStringLiteral("focused_suggestion_id"), QStringLiteral("suggestion-1"));
            row.insert(QStringLiteral("focused_at"), QStringLiteral("2026-12-01T10:00:00Z"));
            row.insert(QStringLiteral("action_buttons"), QJsonArray{QJsonObject{{"id", "a"}, {"label", "Reply"}}});
            try {
                awaitTask(services.tables.upsert(data::TableQuery(QStringLiteral("user_states")), row));
            } catch (const data::DataError &error) {
                qFatal("cannot store the focus: %s", qPrintable(error.message()));
            }
        });
        startAndWait(*board.page);
        // Queries the table anew on each call, which lets the polling check below see the change
        // arrive.
        const auto focus = [&] {
            data::TableQuery query(QStringLiteral("user_states"));
            query.select(QStringLiteral("*"));
            return awaitTask(board.services->tables.select(std::move(query))).first().toObject();
        };
        // Polled because the end of the load does not promise that this write is done. The field
        // must be present and null: a missing key yields an undefined value, for which isNull() is
        // false.
        QTRY_VERIFY(focus().value(QStringLiteral("focused_suggestion_id")).isNull());
        QVERIFY(focus().value(QStringLiteral("focused_at")).isNull());
        QVERIFY(focus().value(QStringLiteral("action_buttons")).isNull());
    }

    // A failed load shows its message; columns already shown stay as they were.
    void failedLoadShowsItsMessage()
    {
        Board board = open(QStringLiteral("demo"));
        BoardPage &page = *board.page;
        startAndWait(page);
        const QStringList before = visibleSlugs(page);
        // Ending the session makes the next load fail while the page still holds the columns of
        // the first one.
        awaitTask(board.services->auth.signOut());
        QSignalSpy states(&page, &BoardPage::stateChanged);
        awaitTask(page.loader()->loadBoardsTask(false));
        // A failing load is expected to signal at least twice, once on the way in and once on
        // reaching Failed.
        QVERIFY(states.count() >= 2);
        QCOMPARE(page.state(), BoardPage::PageState::Failed);
        QCOMPARE(page.loader()->loadError(), QStringLiteral("Not authenticated - please log in again"));
        QVERIFY(!page.loader()->loading());
        QCOMPARE(visibleSlugs(page), before);
        // Nothing to refresh without a session's columns changing: the guard is free again.
        QVERIFY(!page.loader()->refreshing());
    }

    // At most one system column shows; its first show reads it, a later show does not.
    void systemColumns()
    {
        Board board = open(QStringLiteral("demo"));
        BoardPage &page = *board.page;
        startAndWait(page);
        QAbstractItemModelTester columnsTester(page.columns(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The user's own columns, to which each system column is added on one side below.
        const QStringList own = visibleSlugs(page);

        awaitTask(page.systemColumns()->toggleTask(QStringLiteral("trash")));
        // Trash goes to the left of the user's columns and Sent to the right. Showing Sent takes
        // Trash away again without a separate call.
        QCOMPARE(visibleSlugs(page), QStringList{"trash"} + own);
        BoardColumn *trash = page.columnBySlug(QStringLiteral("trash"));
        QCOMPARE(trash->pageIndex(), 0);
        const int trashCards = trash->cards()->count();
        QVERIFY(trashCards > 0);
        QAbstractItemModelTester trashTester(trash->cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        awaitTask(page.systemColumns()->toggleTask(QStringLiteral("sent")));
        QCOMPARE(visibleSlugs(page), own + QStringList{"sent"});
        QVERIFY(page.systemColumns()->showSent());
        QVERIFY(!page.systemColumns()->showTrash());

        // A message filed into Trash meanwhile does not show: the column is not read again.
        // It is made the newest of the mailbox, so that once Trash is read again it leads the
        // column's first page whatever else the random mailbox holds there.
        const data::Email moved = page.columnBySlug(QStringLiteral("new"))->cards()->rows().first();
        const QString newId = moved.id;
        // A column shows one card per conversation. If Trash already holds this thread, the moved
        // message joins that card and the count does not grow.
        const bool threadInTrash = std::any_of(trash->cards()->rows().cbegin(), trash->cards()->rows().cend(),
                                               [&](const data::Email &e) { return e.threadKey() == moved.threadKey(); });
        QJsonObject newest;
        // One minute ahead of the clock, in both date fields, so that they agree whichever one is
        // used for ordering.
        newest.insert(QStringLiteral("internal_date"), QDateTime::currentMSecsSinceEpoch() + 60000);
        newest.insert(QStringLiteral("date"), QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODate));
        board.services->updateEmails(QStringLiteral("id"), {newId}, newest);
        awaitTask(page.actions()->trashTask(newId));
        // Brings Trash back in place of Sent, with the cards from its first read.
        awaitTask(page.systemColumns()->toggleTask(QStringLiteral("trash")));
        QCOMPARE(trash->cards()->count(), trashCards);
        QCOMPARE(trash->cards()->rowOf(newId), -1);

        // Closing the system columns must also close an e-mail that was opened from one of them.
        page.panels()->openEmail(trash->cards()->rows().first().id, trash->boardId());
        page.systemColumns()->closeAll();
        QVERIFY(page.panels()->openedEmailId().isEmpty());
        QCOMPARE(visibleSlugs(page), own);

        // A refresh reads the loaded columns again, now Trash with the moved message.
        awaitTask(page.loader()->refreshBoardsTask());
        // The message dated ahead leads the column, so its card is at row 0.
        QCOMPARE(trash->cards()->rowOf(newId), 0);
        // Twelve cards become 13 when the thread is new to Trash and stay 12 when it was there
        // already. A column that already filled its first page stays at the page size.
        QCOMPARE(trash->cards()->count(), std::min(trashCards + (threadInTrash ? 0 : 1), int(data::ColumnPaging::kChronologicalPage)));
    }
};

// Supplies main() with the application object and event loop that the awaited tasks need. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestBoardPage)
#include "tst_board_page.moc"
