/*
 * Fills the board's columns from the data services and keeps them current. A load puts the first
 * pages into m_contents and shows them, then reads what the cards show beside their e-mail, so a
 * slow or failed detail read does not hold the cards back. One backoff repeats a whole failed
 * load, another repeats the card details, and a single failed column is read again by itself.
 * setUser has to come first, since the reads return at once without m_data. The work runs in
 * coroutines, so members are used after an await only once the loader is known to exist.
 */
#include "inbox/board_loader.h"

#include "board/board_data.h"
#include "board/column_kind.h"
#include "core/huge_page_heap.h"
#include "core/logging.h"
#include "core/startup_trace.h"
#include "frame/failure_reason.h"
#include "frame/retry_backoff.h"
#include "inbox/await_all.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/column_read_state.h"
#include "inbox/column_load_plan.h"
#include "inbox/pending_suggestions.h"
#include "inbox/thread_reads.h"
#include "inbox/card_context_reads.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace tarvexa {

namespace {

// Stands in when an exception carries no text. An empty m_loadError means that nothing failed, so
// retryNow would refuse to run without some text here.
const QString kDefaultLoadError = QStringLiteral("Failed to load boards");

} // namespace

BoardLoader::BoardLoader(BoardContents &contents, PendingSuggestions &pending, QObject *parent)
    : QObject(parent)
    , m_contents(contents)
    , m_pending(pending)
    , m_retry(new RetryBackoff(this))
    , m_contextRetry(new RetryBackoff(this))
    , m_cardReads(new CardContextReads(contents, this))
{
    connect(&m_contents, &BoardContents::cardShown, m_cardReads, &CardContextReads::shown);
    // A retry that falls due while another load runs is dropped: that load either succeeds or
    // schedules its own retry through fail.
    connect(m_retry, &RetryBackoff::due, this, [this] {
        if (!m_loading)
            loadBoards(m_lastForReview);
    });
    connect(&m_contents, &BoardContents::moreWanted, this, &BoardLoader::loadMoreEmails);
    m_contextRetry->setDelays({std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
                               std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(30)});
    // Skipped while a load or another detail read runs, as both end by reading the card details or
    // by scheduling a retry of their own.
    connect(m_contextRetry, &RetryBackoff::due, this, [this] {
        if (!m_loading && !m_finishing)
            finishCardContext();
    });
}

// Sets whose mail is read but starts no load. Reads started ahead survive until the event loop
// next runs its timers, so loadBoards has to be called in the same turn to use them.
void BoardLoader::setUser(std::shared_ptr<BoardData> data, QString userId)
{
    m_data = std::move(data);
    m_userId = std::move(userId);
    m_cardReads->setSource(m_data, m_userId);
    // A first load after the onboarding runs much later, on boards the onboarding changed.
    if (m_columnsAhead)
        QTimer::singleShot(0, this, [this] {
            m_columnsAhead.reset();
            m_aheadData.reset();
        });
}

void BoardLoader::readAhead(std::shared_ptr<BoardData> data)
{
    // Each check of the session reads anew: a retry must not show what an earlier one read.
    if (data)
        adoptAhead(data, readFirstColumns(data, false));
}

// Keeps the reads together with the data they came from, because loadBoardsTask takes them only
// when that is the very object it loads with. A second call replaces the first pair.
void BoardLoader::adoptAhead(std::shared_ptr<BoardData> data, QCoro::Task<FirstColumns> reads)
{
    m_aheadData = std::move(data);
    m_columnsAhead.emplace(std::move(reads));
}

void BoardLoader::setLoading(bool loading)
{
    m_loading = loading;
    Q_EMIT stateChanged();
}

// Records the failure and schedules the retry without emitting stateChanged. The caller follows
// with setLoading(false), whose signal announces the error and the end of loading together.
void BoardLoader::fail(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    m_loadError = text.isEmpty() ? kDefaultLoadError : text;
    m_loadErrorKey = failureReasonKey(failureReason(error));
    qCWarning(lcInbox) << "Failed to load boards:" << m_loadError;
    m_retry->schedule();
}

// Does nothing while a load runs or when the last one did not fail. Otherwise it resets the
// backoff and repeats the load with the same forReview value.
void BoardLoader::retryNow()
{
    if (m_loading || m_loadError.isEmpty())
        return;
    m_retry->reset();
    loadBoards(m_lastForReview);
}

// Drops the returned task on purpose: a QCoro task starts running when called and goes on after
// its handle is destroyed.
void BoardLoader::loadBoards(bool forReview)
{
    loadBoardsTask(forReview);
}

// Works in two stages with separate error handling. A failure in the first stage fails the load
// and schedules m_retry; a failure in the second leaves the columns standing and schedules only
// m_contextRetry.
QCoro::Task<void> BoardLoader::loadBoardsTask(bool forReview)
{
    // The loader can be destroyed while a read is awaited, so self is checked before members are
    // touched again. The local copy of the data keeps the services alive for the reads, even if
    // setUser replaces m_data meanwhile.
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    m_lastForReview = forReview;
    m_loadError.clear();
    m_loadErrorKey.clear();
    setLoading(true);
    try {
        Q_EMIT loadStep(QStringLiteral("boards"));
        FirstColumns first;
        // The reads that readAhead starts are made with forReview false, so a load for review
        // cannot use them.
        if (m_columnsAhead && m_aheadData == data && !forReview) {
            // Moved out and cleared before the await, so that no second load can take the same
            // task and the timer in setUser finds nothing left to drop.
            QCoro::Task<FirstColumns> ahead = std::move(*m_columnsAhead);
            m_columnsAhead.reset();
            m_aheadData.reset();
            first = co_await std::move(ahead);
        } else {
            first = co_await readFirstColumns(data, forReview);
        }
        if (!self)
            co_return;
        m_contents.setBoards(first.boards);
        Q_EMIT loadStep(QStringLiteral("columns"));
        // A failed column costs that column: the load fails only when no column could be read.
        const bool anyRead = first.pages.isEmpty()
                             || std::any_of(first.pages.cbegin(), first.pages.cend(),
                                            [](const std::optional<data::ColumnPage> &page) { return page.has_value(); });
        // Example: with three pages of which one was read, the load goes on and the other two
        // columns show the failure; with none of the three read, it fails as a whole. An empty
        // page list counts as read, so a failure does not end the load then.
        if (first.failure && !anyRead)
            std::rethrow_exception(first.failure);
        const QString columnFailureKey = first.failure ? columnFailure(first.failure) : QString();
        // Counts only the columns that were read, because deferred ones have no entry in
        // first.pages. For a plan of A, deferred B and C, A takes pages[0] and C takes pages[1].
        qsizetype read = 0;
        for (const ColumnLoad &load : std::as_const(first.plan)) {
            BoardColumn *column = m_contents.ensureColumn(load.board);
            if (load.deferred) {
                column->cards()->setEmails({});
                // Page index -1 marks a column that was not read yet: loadSystemBoard reads only
                // such columns, and a refresh passes over them.
                column->setPaging(true, -1);
                continue;
            }
            watchColumn(column);
            std::optional<data::ColumnPage> &page = first.pages[read++];
            if (!page) {
                column->cards()->setEmails({});
                // Index 0 rather than -1, so that the next refresh reads this column too. With no
                // more pages announced, loadMoreEmailsTask leaves it alone until a read succeeds.
                column->setPaging(false, 0);
                column->readState()->fail(columnFailureKey);
                continue;
            }
            column->readState()->succeed();
            column->cards()->setEmails(std::move(page->emails));
            // The kNew column is told that nothing follows its first page, whatever the service
            // says, which keeps loadMoreEmailsTask from asking for a second one. The refresh and
            // the single column read do the same.
            column->setPaging(load.board.slug == column_kind::kNew ? false : page->hasMore, 0);
        }
        Q_EMIT columnsPublished();
        Q_EMIT m_contents.boardsChanged();
        Q_EMIT m_contents.draftsCountChanged();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The error is set before loading ends, so whoever hears stateChanged finds both up to
        // date.
        fail(error);
        setLoading(false);
        co_return;
    }
    // The columns show now, before what their cards show beside their own e-mail is read.
    m_retry->reset();
    // Set before setLoading(false) emits, so that one signal shows the change from loading to
    // finishing and there is no moment between them that looks idle.
    m_finishing = true;
    setLoading(false);
    startup_trace::columnsShown();
    try {
        co_await readCardContext();
        if (!self)
            co_return;
        Q_EMIT loadStep(QStringLiteral("autopilot"));
        m_contextRetry->reset();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The cards stay as they are; what they show beside their e-mail is read again.
        qCWarning(lcInbox) << "Error loading card details:" << error.what();
        m_contextRetry->schedule();
    }
    m_finishing = false;
    Q_EMIT stateChanged();
    // Failed card details do not set m_loadError, so the milestone is marked in that case as well.
    if (m_loadError.isEmpty())
        startup_trace::mark(startup_trace::Milestone::LoadFinished);
    releaseFreeHeap();
}

// An exception_ptr can be looked into only by throwing it again. Anything not derived from
// std::exception is given the key for Other and is not logged.
QString BoardLoader::columnFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load column:" << error.what();
        return failureReasonKey(failureReason(error));
    } catch (...) {
        return failureReasonKey(FailureReason::Other);
    }
}

// Connects once for each board id. Every load passes its columns through here, and without the set
// a column loaded three times would answer one readWanted with three calls. The id is captured
// instead of the pointer, so the column is looked up afresh when the signal comes.
void BoardLoader::watchColumn(BoardColumn *column)
{
    if (m_watchedColumns.contains(column->boardId()))
        return;
    m_watchedColumns.insert(column->boardId());
    const QString boardId = column->boardId();
    connect(column->readState(), &ColumnReadState::readWanted, this, [this, boardId] { readColumnAgain(boardId); });
}

// Reads the first page of one column without touching the others or the state of the whole load. A
// request that comes while the column is already being read is ignored, and a failure goes to the
// column's own read state, not to m_retry.
QCoro::Task<void> BoardLoader::readColumnAgain(QString boardId)
{
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    QPointer<BoardColumn> column = m_contents.column(boardId);
    if (!data || !column || column->readState()->reading())
        co_return;
    column->readState()->setReading(true);
    // The second argument is true wherever page 0 is read and false for the pages after it.
    const data::ColumnOptions options = column_kind::options(column->slug(), true);
    // What the cards show beside their e-mail is asked for by each card as its column shows it.
    try {
        data::ColumnPage page = co_await data->emails.fetchEmailsByBoard(boardId, 0, options);
        if (!self || !column)
            co_return;
        column->cards()->setEmails(std::move(page.emails));
        column->setPaging(column->slug() == column_kind::kNew ? false : page.hasMore, 0);
        column->readState()->succeed();
    } catch (const std::exception &error) {
        if (!self || !column)
            co_return;
        qCWarning(lcInbox) << "Failed to load column:" << error.what();
        column->readState()->fail(failureReasonKey(failureReason(error)));
    }
}

// Repeats only the second stage of a load, leaving the cards in place. If it fails again, it
// schedules the next attempt itself.
QCoro::Task<void> BoardLoader::finishCardContext()
{
    QPointer<BoardLoader> self(this);
    m_finishing = true;
    Q_EMIT stateChanged();
    try {
        co_await readCardContext();
        if (!self)
            co_return;
        m_contextRetry->reset();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCWarning(lcInbox) << "Error loading card details:" << error.what();
        m_contextRetry->schedule();
    }
    m_finishing = false;
    Q_EMIT stateChanged();
}

// Starts all its reads, then awaits them one by one. A failed tag read is thrown to the caller,
// which schedules the retry, but only after every started read has ended.
QCoro::Task<void> BoardLoader::readCardContext()
{
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    // Only the first screen of each column: what a load reads then stays the same for any size
    // of mailbox (a column read whole may hold tens of thousands of cards). The cards below are
    // read as their column's view shows them.
    m_cardReads->reset();
    const QStringList cardIds = m_cardReads->firstScreenEmailIds();
    m_cardReads->tagsAsked(cardIds);
    // Every read starts before the first is awaited, so they take one round trip together;
    // their steps are still announced in the order the page has always named them.
    Q_EMIT loadStep(QStringLiteral("tags"));
    auto cardTagsRead = data->tags.fetchTagsForEmails(cardIds);
    Q_EMIT loadStep(QStringLiteral("allTags"));
    auto allTagsRead = data->tags.fetchTags(m_userId);
    // Shared boards join the row here; their reads run beside the ones below.
    Q_EMIT loadStep(QStringLiteral("shared"));
    Q_EMIT ownColumnsLoaded();
    Q_EMIT loadStep(QStringLiteral("subscribe"));
    Q_EMIT notificationsWanted();
    Q_EMIT loadStep(QStringLiteral("draftThreads"));
    auto draftsRead = loadDraftThreads();
    Q_EMIT loadStep(QStringLiteral("threadMeta"));
    auto metaRead = loadThreadMeta();
    Q_EMIT loadStep(QStringLiteral("suggestions"));
    auto countRead = m_pending.recountTask();

    // Holds the first failure until the end. If both tag reads fail, the caller gets the one from
    // the cards' tags.
    std::exception_ptr failure;
    const auto failed = [&failure] {
        if (!failure)
            failure = std::current_exception();
    };
    QHash<QString, QList<data::Tag>> tags;
    QList<data::Tag> allTags;
    try {
        tags = co_await std::move(cardTagsRead);
    } catch (...) {
        failed();
    }
    try {
        allTags = co_await std::move(allTagsRead);
    } catch (...) {
        failed();
    }
    // The two tag results are applied together or not at all, so a failure of either leaves the
    // tags shown before in place.
    if (self && !failure) {
        m_contents.editContext().tagsByEmail = std::move(tags);
        m_contents.setAllTags(std::move(allTags));
        m_contents.contextChanged();
    }
    // These three report their own failures and leave the board as it is.
    co_await std::move(draftsRead);
    co_await std::move(metaRead);
    co_await std::move(countRead);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BoardLoader::loadDraftThreads()
{
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    QSet<QString> drafts;
    try {
        drafts = co_await readDraftThreads(data->tables, m_userId);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error loading draft threads:" << error.what();
    }
    if (!self)
        co_return;
    m_contents.editContext().draftThreads = std::move(drafts);
    m_contents.contextChanged();
}

QCoro::Task<void> BoardLoader::loadThreadMeta()
{
    // Only the first screen of each column is read here, so that the load costs the same for
    // any size of mailbox; the cards further down are read as their column shows them. What was
    // read before (a refresh) is read again as the cards are shown again.
    m_cardReads->forgetThreads();
    co_await m_cardReads->readThreads(m_cardReads->firstScreenThreads());
}

// Reads a system column that the load deferred, known by page index -1. The page read stands
// outside the try, so its failure reaches the caller and the index stays -1 for another attempt. A
// failed tag read is only logged, since the cards are already in place.
QCoro::Task<void> BoardLoader::loadSystemBoard(QString slug)
{
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    BoardColumn *column = m_contents.columnBySlug(slug);
    if (!data || !column || column->pageIndex() != -1)
        co_return;
    const QString boardId = column->boardId();
    const data::ColumnOptions options = column_kind::options(slug, true);
    data::ColumnPage page = co_await data->emails.fetchEmailsByBoard(boardId, 0, options);
    if (!self)
        co_return;
    // Looked up again by id, as the column may have gone during the await and the earlier pointer
    // would then dangle.
    column = m_contents.column(boardId);
    if (!column)
        co_return;
    column->cards()->setEmails(page.emails);
    column->setPaging(page.hasMore, 0);
    QStringList ids;
    for (const data::Email &email : std::as_const(page.emails))
        ids.append(email.id);
    if (ids.isEmpty())
        co_return;
    try {
        auto tags = co_await data->tags.fetchTagsForEmails(ids);
        if (self)
            m_contents.mergeTags(tags);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error loading tags:" << error.what();
    }
}

void BoardLoader::loadMoreEmails(const QString &boardId)
{
    loadMoreEmailsTask(boardId);
}

// Appends the page after the last one read. The loadingMore flag allows one such read at a time
// for a column, so that repeated requests while scrolling do not append the same page twice.
QCoro::Task<void> BoardLoader::loadMoreEmailsTask(QString boardId)
{
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    BoardColumn *column = m_contents.column(boardId);
    if (!data || !column || column->loadingMore() || !column->hasMore())
        co_return;
    QPointer<BoardColumn> guard(column);
    column->setLoadingMore(true);
    try {
        const int page = std::max(column->pageIndex(), 0) + 1;
        const data::ColumnOptions options = column_kind::options(column->slug(), false);
        data::ColumnPage next = co_await data->emails.fetchEmailsByBoard(boardId, page, options);
        if (!self || !guard)
            co_return;
        column->cards()->appendEmails(next.emails);
        // The index moves on only after a successful read: a column at page 2 asks for page 3, and
        // asks for page 3 again if that read failed.
        column->setPaging(next.hasMore, page);
        QStringList ids;
        for (const data::Email &email : std::as_const(next.emails))
            ids.append(email.id);
        if (!ids.isEmpty()) {
            auto tags = co_await data->tags.fetchTagsForEmails(ids);
            if (self)
                m_contents.mergeTags(tags);
        }
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load more emails:" << error.what();
    }
    // Reached after a failed read as well; with the flag left set, the check at the top would turn
    // away every later request for this column.
    if (guard)
        guard->setLoadingMore(false);
}

void BoardLoader::refreshBoards()
{
    refreshBoardsTask();
}

// Reads the first page of each loaded column that is not shared, all at the same time, and
// replaces the cards once every read has ended. Columns scrolled further go back to their first
// page, and paging continues from there.
QCoro::Task<void> BoardLoader::refreshBoardsTask()
{
    QPointer<BoardLoader> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data || m_userId.isEmpty() || m_contents.boards().isEmpty())
        co_return;
    // A change announced while a refresh runs may be newer than that refresh's reads, and
    // one held back by a drag must not be lost either: one more refresh follows.
    if (m_refreshing || m_refreshHolds > 0) {
        m_refreshWanted = true;
        co_return;
    }
    m_refreshing = true;
    qCInfo(lcInbox) << "[Refresh] Refreshing email data...";

    // Filled in step with reads, so that entry i of the awaited pages belongs to target i. The
    // pointers are guarded because a column may be removed while the reads run.
    QList<QPointer<BoardColumn>> targets;
    std::vector<QCoro::Task<data::ColumnPage>> reads;
    for (const data::Board &board : m_contents.boards()) {
        BoardColumn *column = m_contents.column(board.id);
        if (!column || column->pageIndex() < 0 || column_kind::isShared(board))
            continue;
        targets.append(column);
        reads.push_back(data->emails.fetchEmailsByBoard(board.id, 0, column_kind::options(board.slug, true)));
    }
    std::exception_ptr failure;
    const QList<std::optional<data::ColumnPage>> pages = co_await awaitAll(std::move(reads), &failure);
    if (!self)
        co_return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            qCWarning(lcInbox) << "[Refresh] Error refreshing email data:" << error.what();
            // A failure here does not end the refresh: the columns that were read are still
            // updated below, and the others keep the cards they have.
            Q_EMIT refreshFailed(failureReason(error) == FailureReason::Unreachable);
        }
    }
    // A drag began while these reads ran: what they found may predate its drop, so they are
    // dropped and the refresh runs again once the drag has been stored.
    if (m_refreshHolds > 0) {
        m_refreshing = false;
        m_refreshWanted = true;
        co_return;
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        BoardColumn *column = targets.at(i);
        if (!column || !pages.at(i))
            continue;
        column->cards()->setEmails(pages.at(i)->emails);
        column->setPaging(column->slug() == column_kind::kNew ? false : pages.at(i)->hasMore, 0);
        column->readState()->succeed();
    }
    // After a partial failure the thread sizes are not read again and refreshed is not emitted.
    if (!failure) {
        co_await loadThreadMeta();
        if (!self)
            co_return;
        Q_EMIT refreshed();
        qCInfo(lcInbox) << "[Refresh] Email data refreshed for" << targets.size();
    }
    m_refreshing = false;
    // The exchange clears the wish as it reads it, so three calls during one refresh lead to a
    // single further one. While a drag holds refreshes the exchange is not evaluated, and the wish
    // stays for releaseRefresh.
    if (m_refreshHolds == 0 && std::exchange(m_refreshWanted, false))
        refreshBoards();
}

// Holds are counted, so overlapping ones each need their own releaseRefresh.
void BoardLoader::holdRefresh()
{
    ++m_refreshHolds;
}

// With two holds, the first release goes from 2 to 1 and does nothing; the second reaches 0 and
// starts a refresh if one was wanted. If a refresh is still running then, refreshBoardsTask notes
// the wish again and follows up when it ends. A release without a hold changes nothing.
void BoardLoader::releaseRefresh()
{
    if (m_refreshHolds > 0 && --m_refreshHolds == 0 && std::exchange(m_refreshWanted, false))
        refreshBoards();
}

} // namespace tarvexa
