#include "inbox/board_page.h"

#include "core/logging.h"
#include "frame/app_services.h"
#include "frame/router.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_data.h"
#include "inbox/board_layout.h"
#include "inbox/board_startup.h"
#include "inbox/column_kind.h"
#include "inbox/column_load_plan.h"
#include "inbox/drag/board_drag.h"
#include "inbox/drag/position_saves.h"
#include "inbox/email_date_format.h"
#include "inbox/move_picker.h"
#include "inbox/thread_reads.h"
#include "services/auth/auth_client.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"

#include <QJsonObject>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvexa {

namespace {

const QString kDefaultLoadError = QStringLiteral("Failed to load boards");
const QStringList kFocusColumns{QStringLiteral("focused_suggestion_id"), QStringLiteral("focused_at"),
                                QStringLiteral("action_buttons")};

QString failureText(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? kDefaultLoadError : text;
}

// The backend drops the moved messages from pending suggestions; the move itself has
// already happened, so nobody waits for this and a failure is only logged.
QCoro::Task<void> tellBackendTrashed(QPointer<BackendClient> backend, QStringList ids)
{
    if (!backend)
        co_return;
    try {
        EmailsApi emails(*backend);
        co_await emails.trash(std::move(ids));
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to remove emails from suggestions:" << error.what();
    }
}

} // namespace

BoardPage::BoardPage(QObject *parent)
    : QObject(parent)
    , m_startup(new BoardStartup(this))
    , m_columns(new BoardColumnList(this))
    , m_drag(new BoardDrag(this))
    , m_movePicker(new MovePicker(this))
{
    // The order stored is the order the column shows, read only while the column has a grid.
    const auto order = [this](const QString &boardId) -> std::optional<QStringList> {
        const BoardColumn *column = m_columnById.value(boardId);
        if (!column || !m_drag->hasGrid(boardId))
            return std::nullopt;
        return column->cards()->emailIds();
    };
    const auto write = [this](QString boardId, QStringList ids) -> QCoro::Task<> {
        const std::shared_ptr<BoardData> data = m_data;
        if (!data)
            throw std::runtime_error("Not signed in");
        co_await data->emails.updateEmailPositions(std::move(boardId), std::move(ids));
    };
    m_positionSaves = new PositionSaves(order, write, this);
    connect(m_startup, &BoardStartup::phaseChanged, this, &BoardPage::onStartupPhase);
    connect(m_columns, &BoardColumnList::countChanged, this, &BoardPage::relayout);
}

BoardPage::~BoardPage() = default;

AppServices *BoardPage::app() const
{
    return m_app;
}

void BoardPage::setApp(AppServices *app)
{
    if (m_app == app)
        return;
    m_app = app;
    m_startup->setApp(app);
    m_data = app && app->auth ? std::make_shared<BoardData>(*app->auth) : nullptr;
    Q_EMIT appChanged();
}

BoardPage::PageState BoardPage::state() const
{
    const auto phase = m_startup->phase();
    if (phase == BoardStartup::Phase::Checking || phase == BoardStartup::Phase::Left)
        return PageState::Checking;
    if (m_setupActive)
        return PageState::Setup;
    if (m_loadingBoards)
        return PageState::Loading;
    if (!m_loadError.isEmpty())
        return PageState::Failed;
    return PageState::Ready;
}

QString BoardPage::userId() const
{
    return m_startup->userId();
}

int BoardPage::draftsCount() const
{
    const BoardColumn *drafts = columnBySlug(column_kind::kDrafts);
    return drafts ? drafts->cards()->count() : 0;
}

void BoardPage::start()
{
    m_startup->start();
}

void BoardPage::onStartupPhase()
{
    m_context.timeFormat = m_startup->timeFormat();
    if (m_startup->phase() == BoardStartup::Phase::SetupRequired)
        m_setupActive = true;
    Q_EMIT stateChanged();
    contextChanged();
    const auto phase = m_startup->phase();
    if ((phase == BoardStartup::Phase::Ready || phase == BoardStartup::Phase::SetupRequired) && !userId().isEmpty())
        clearStaleFocus(userId());
    if (phase == BoardStartup::Phase::Ready)
        loadBoards(false);
}

QCoro::Task<void> BoardPage::clearStaleFocus(QString userId)
{
    // A suggestion focused in an earlier run has no panel showing it any more.
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    try {
        data::TableQuery target(QStringLiteral("user_states"));
        target.eq(QStringLiteral("user_id"), userId);
        QJsonObject cleared;
        for (const QString &column : kFocusColumns)
            cleared.insert(column, QJsonValue::Null);
        co_await data->tables.update(std::move(target), std::move(cleared));
        qCInfo(lcInbox) << "Cleared stale user state on page mount/reload";
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Could not clear user state on mount:" << error.what();
    }
}

void BoardPage::setupComplete()
{
    m_setupActive = false;
    Q_EMIT stateChanged();
    loadBoards(false);
}

void BoardPage::loadBoardsForReview()
{
    loadBoards(true);
}

void BoardPage::loadBoards(bool forReview)
{
    loadBoardsTask(forReview);
}

QCoro::Task<void> BoardPage::loadBoardsTask(bool forReview)
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    m_loadError.clear();
    setLoading(true);
    try {
        Q_EMIT loadStep(QStringLiteral("boards"));
        QList<data::Board> boards = co_await data->boards.fetchBoards(true);
        if (!self)
            co_return;
        m_boards = boards;
        m_boardColors.clear();
        for (const data::Board &board : std::as_const(m_boards)) {
            if (!board.color.isEmpty())
                m_boardColors.insert(board.slug, board.color);
        }

        Q_EMIT loadStep(QStringLiteral("columns"));
        const QList<ColumnLoad> plan = planColumnLoads(m_boards, forReview);
        std::vector<QCoro::Task<data::ColumnPage>> reads;
        QList<const ColumnLoad *> readLoads;
        for (const ColumnLoad &load : plan) {
            if (load.deferred)
                continue;
            reads.push_back(data->emails.fetchEmailsByBoard(load.board.id, 0, load.options));
            readLoads.append(&load);
        }
        // Every read was started above; awaiting each in turn lets them run side by side,
        // and all of them finish before a failure is reported.
        QList<std::optional<data::ColumnPage>> pages;
        std::exception_ptr failure;
        for (auto &read : reads) {
            try {
                pages.append(co_await std::move(read));
            } catch (...) {
                pages.append(std::nullopt);
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (!self)
            co_return;
        if (failure)
            std::rethrow_exception(failure);

        for (const ColumnLoad &load : plan) {
            BoardColumn *column = ensureColumn(load.board);
            if (load.deferred) {
                column->cards()->setEmails({});
                column->setPaging(true, -1);
            }
        }
        for (qsizetype i = 0; i < readLoads.size(); ++i) {
            const ColumnLoad &load = *readLoads.at(i);
            BoardColumn *column = ensureColumn(load.board);
            column->cards()->setEmails(pages.at(i)->emails);
            column->setPaging(load.board.slug == column_kind::kNew ? false : pages.at(i)->hasMore, 0);
        }
        rebuildColumns();
        Q_EMIT boardsChanged();
        Q_EMIT draftsCountChanged();

        Q_EMIT loadStep(QStringLiteral("tags"));
        const QStringList ids = loadedEmailIds();
        if (!ids.isEmpty()) {
            auto tags = co_await data->tags.fetchTagsForEmails(ids);
            if (!self)
                co_return;
            m_context.tagsByEmail = std::move(tags);
            contextChanged();
        }
        Q_EMIT loadStep(QStringLiteral("allTags"));
        auto allTags = co_await data->tags.fetchTags(userId());
        if (!self)
            co_return;
        m_allTags = std::move(allTags);

        // Shared boards join the row here once they exist on the page.
        Q_EMIT loadStep(QStringLiteral("shared"));
        Q_EMIT loadStep(QStringLiteral("subscribe"));
        Q_EMIT notificationsWanted();
        Q_EMIT loadStep(QStringLiteral("draftThreads"));
        co_await loadDraftThreads();
        if (!self)
            co_return;
        Q_EMIT loadStep(QStringLiteral("threadMeta"));
        co_await loadThreadMeta();
        if (!self)
            co_return;
        Q_EMIT loadStep(QStringLiteral("suggestions"));
        co_await loadSuggestionCount();
        if (!self)
            co_return;
        Q_EMIT loadStep(QStringLiteral("autopilot"));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_loadError = failureText(error);
    }
    setLoading(false);
}

QCoro::Task<void> BoardPage::loadDraftThreads()
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    QSet<QString> drafts;
    try {
        drafts = co_await readDraftThreads(data->tables, userId());
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error loading draft threads:" << error.what();
    }
    if (!self)
        co_return;
    m_context.draftThreads = std::move(drafts);
    contextChanged();
}

QCoro::Task<void> BoardPage::loadThreadMeta()
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    QStringList threads;
    for (BoardColumn *column : std::as_const(m_columnById)) {
        for (const data::Email &email : column->cards()->rows()) {
            if (!email.threadId.isEmpty())
                threads.append(email.threadId);
        }
    }
    if (threads.isEmpty())
        co_return;
    try {
        ThreadMeta meta = co_await readThreadMeta(data->tables, userId(), threads);
        if (!self)
            co_return;
        m_context.threadCounts = std::move(meta.counts);
        m_context.repliedThreads = std::move(meta.replied);
        contextChanged();
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error loading thread info:" << error.what();
    }
}

QCoro::Task<void> BoardPage::loadSuggestionCount()
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    try {
        const int count = co_await countPendingSuggestions(data->tables, userId());
        if (self && count != m_pendingSuggestionCount) {
            m_pendingSuggestionCount = count;
            Q_EMIT pendingSuggestionCountChanged();
        }
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error counting pending suggestions:" << error.what();
    }
}

BoardColumn *BoardPage::ensureColumn(const data::Board &board)
{
    if (BoardColumn *column = m_columnById.value(board.id)) {
        column->setBoard(board);
        return column;
    }
    auto *column = new BoardColumn(board, &m_context, this);
    connect(column, &BoardColumn::nearEnd, this, &BoardPage::loadMoreEmails);
    if (board.slug == column_kind::kDrafts)
        connect(column->cards(), &BoardColumnModel::countChanged, this, &BoardPage::draftsCountChanged);
    m_columnById.insert(board.id, column);
    return column;
}

BoardColumn *BoardPage::column(const QString &boardId) const
{
    return m_columnById.value(boardId);
}

BoardColumn *BoardPage::columnBySlug(const QString &slug) const
{
    for (const data::Board &board : m_boards) {
        if (board.slug == slug && !column_kind::isShared(board))
            return m_columnById.value(board.id);
    }
    return nullptr;
}

void BoardPage::rebuildColumns()
{
    const VisibleColumns visible = visibleColumns(m_boards, m_toggles, m_narrow);
    for (const data::Board &repeat : visible.duplicates)
        qCWarning(lcInbox) << "Duplicate board detected:" << repeat.slug << repeat.id;
    QList<BoardColumn *> shown;
    for (const data::Board &board : visible.boards)
        shown.append(ensureColumn(board));
    m_columns->setColumns(shown);
    if (!m_initialTabChosen && !shown.isEmpty()) {
        m_initialTabChosen = true;
        const int newTab = m_columns->indexOfSlug(column_kind::kNew);
        setMobileTabIndex(newTab >= 0 ? newTab : 0);
    } else if (m_mobileTabIndex >= shown.size()) {
        setMobileTabIndex(0);
    }
    relayout();
}

void BoardPage::relayout()
{
    BoardSituation situation;
    situation.rowWidth = m_rowWidth;
    situation.detailOpen = !m_context.openedEmailId.isEmpty() || m_composingNew;
    situation.systemShown = m_toggles.spam || m_toggles.trash || m_toggles.drafts
                            || m_toggles.complete || m_toggles.sent;
    situation.chatOpen = m_chatOpen;

    const bool editingDraft = false;
    QList<ColumnSlot> slotList;
    const auto &shown = m_columns->rows();
    for (BoardColumn *column : shown) {
        ColumnSlot slot;
        const QString &slug = column->slug();
        if (!m_context.openedEmailId.isEmpty())
            slot.active = column->boardId() == m_openedEmailBoardId;
        else if (m_composingNew)
            slot.active = slug == (editingDraft ? column_kind::kDrafts : column_kind::kNew);
        slot.shownSystem = column_kind::isSystem(slug) && toggled(slug);
        slotList.append(slot);
    }
    if (m_narrow) {
        for (BoardColumn *column : shown)
            column->setLayout(m_rowWidth, false, false, m_context.markingMode && column->slug() != column_kind::kNew);
        m_detailWidth = 0;
        m_rowRightPadding = 0;
        Q_EMIT layoutChanged();
        return;
    }
    const BoardLayout layout = layoutBoard(situation, slotList);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        BoardColumn *column = shown.at(i);
        column->setLayout(layout.widths.at(i), layout.minimised.at(i), slotList.at(i).active,
                          m_context.markingMode && column->slug() != column_kind::kNew);
    }
    m_detailWidth = layout.detailWidth;
    m_rowRightPadding = layout.rightPadding;
    Q_EMIT layoutChanged();
}

void BoardPage::setLoading(bool loading)
{
    m_loadingBoards = loading;
    Q_EMIT stateChanged();
}

bool BoardPage::toggled(const QString &slug) const
{
    if (slug == column_kind::kSpam)
        return m_toggles.spam;
    if (slug == column_kind::kTrash)
        return m_toggles.trash;
    if (slug == column_kind::kDrafts)
        return m_toggles.drafts;
    if (slug == column_kind::kComplete)
        return m_toggles.complete;
    if (slug == column_kind::kSent)
        return m_toggles.sent;
    return false;
}

void BoardPage::setToggle(const QString &slug, bool shown)
{
    if (slug == column_kind::kSpam)
        m_toggles.spam = shown;
    else if (slug == column_kind::kTrash)
        m_toggles.trash = shown;
    else if (slug == column_kind::kDrafts)
        m_toggles.drafts = shown;
    else if (slug == column_kind::kComplete)
        m_toggles.complete = shown;
    else if (slug == column_kind::kSent)
        m_toggles.sent = shown;
}

QCoro::Task<void> BoardPage::loadSystemBoard(QString slug)
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    BoardColumn *column = columnBySlug(slug);
    if (!data || !column || column->pageIndex() != -1)
        co_return;
    const QString boardId = column->boardId();
    const data::ColumnOptions options = column_kind::options(slug, true);
    data::ColumnPage page = co_await data->emails.fetchEmailsByBoard(boardId, 0, options);
    if (!self)
        co_return;
    column = m_columnById.value(boardId);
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
            mergeTags(tags);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error loading tags:" << error.what();
    }
}

void BoardPage::toggleSystemBoard(const QString &slug)
{
    toggleSystemBoardTask(slug);
}

QCoro::Task<void> BoardPage::toggleSystemBoardTask(QString slug)
{
    QPointer<BoardPage> self(this);
    if (!column_kind::isSystem(slug))
        co_return;
    if (toggled(slug)) {
        const BoardColumn *shown = columnBySlug(slug);
        if (shown && !m_context.openedEmailId.isEmpty() && m_openedEmailBoardId == shown->boardId())
            closeEmail();
        setToggle(slug, false);
        Q_EMIT togglesChanged();
        rebuildColumns();
        co_return;
    }
    closeSystemBoards();
    try {
        co_await loadSystemBoard(slug);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load system board:" << slug << error.what();
        co_return;
    }
    if (!self)
        co_return;
    setToggle(slug, true);
    Q_EMIT togglesChanged();
    rebuildColumns();
    scrollBoardIntoView(slug, column_kind::side(slug));
}

void BoardPage::closeSystemBoards()
{
    if (!m_context.openedEmailId.isEmpty()) {
        for (const QString &slug : {column_kind::kSpam, column_kind::kTrash, column_kind::kDrafts,
                                    column_kind::kComplete, column_kind::kSent}) {
            const BoardColumn *system = columnBySlug(slug);
            if (system && system->boardId() == m_openedEmailBoardId) {
                closeEmail();
                break;
            }
        }
    }
    m_toggles = {};
    Q_EMIT togglesChanged();
    rebuildColumns();
}

void BoardPage::scrollBoardIntoView(const QString &slug, const QString &side)
{
    QTimer::singleShot(0, this, [this, slug, side] {
        const int index = m_columns->indexOfSlug(slug);
        if (index >= 0)
            Q_EMIT scrollRequested(index, side);
    });
}

void BoardPage::loadMoreEmails(const QString &boardId)
{
    loadMoreEmailsTask(boardId);
}

QCoro::Task<void> BoardPage::loadMoreEmailsTask(QString boardId)
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    BoardColumn *column = m_columnById.value(boardId);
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
        column->setPaging(next.hasMore, page);
        QStringList ids;
        for (const data::Email &email : std::as_const(next.emails))
            ids.append(email.id);
        if (!ids.isEmpty()) {
            auto tags = co_await data->tags.fetchTagsForEmails(ids);
            if (self)
                mergeTags(tags);
        }
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load more emails:" << error.what();
    }
    if (guard)
        guard->setLoadingMore(false);
}

void BoardPage::refreshBoards()
{
    refreshBoardsTask();
}

QCoro::Task<void> BoardPage::refreshBoardsTask()
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data || userId().isEmpty() || m_boards.isEmpty())
        co_return;
    // A change announced while a refresh runs may be newer than that refresh's reads, and
    // one held back by a drag must not be lost either: one more refresh follows.
    if (m_refreshing || m_refreshHolds > 0) {
        m_refreshWanted = true;
        co_return;
    }
    m_refreshing = true;
    qCInfo(lcInbox) << "[Refresh] Refreshing email data...";

    QList<QPointer<BoardColumn>> targets;
    std::vector<QCoro::Task<data::ColumnPage>> reads;
    for (const data::Board &board : std::as_const(m_boards)) {
        BoardColumn *column = m_columnById.value(board.id);
        if (!column || column->pageIndex() < 0 || column_kind::isShared(board))
            continue;
        targets.append(column);
        reads.push_back(data->emails.fetchEmailsByBoard(board.id, 0, column_kind::options(board.slug, true)));
    }
    QList<std::optional<data::ColumnPage>> pages;
    bool failed = false;
    for (auto &read : reads) {
        try {
            pages.append(co_await std::move(read));
        } catch (const std::exception &error) {
            pages.append(std::nullopt);
            if (!failed)
                qCWarning(lcInbox) << "[Refresh] Error refreshing email data:" << error.what();
            failed = true;
        }
    }
    if (!self)
        co_return;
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
    }
    if (!failed) {
        co_await loadThreadMeta();
        if (!self)
            co_return;
        resyncGridsLater();
        qCInfo(lcInbox) << "[Refresh] Email data refreshed for" << targets.size();
    }
    m_refreshing = false;
    if (m_refreshHolds == 0 && std::exchange(m_refreshWanted, false))
        refreshBoards();
}

const data::Email *BoardPage::findEmail(const QString &emailId) const
{
    for (const data::Board &board : m_boards) {
        const BoardColumn *column = m_columnById.value(board.id);
        if (!column)
            continue;
        const int row = column->cards()->rowOf(emailId);
        if (row >= 0)
            return &column->cards()->rows().at(row);
    }
    return nullptr;
}

void BoardPage::removeEverywhere(const QSet<QString> &ids)
{
    for (BoardColumn *column : std::as_const(m_columnById))
        column->cards()->removeEmails(ids);
    resyncGridsLater();
}

void BoardPage::resyncGridsLater()
{
    QTimer::singleShot(0, this, [this] {
        for (const QString &boardId : m_columnById.keys())
            resyncBoardGrid(boardId);
    });
}

void BoardPage::resyncBoardGrid(const QString &boardId)
{
    // The grid is the column's list view over its model, so it already holds exactly the
    // column's cards in the column's order; what is left is laying them out at once.
    if (m_columnById.contains(boardId))
        m_drag->relayoutGrid(boardId);
}

void BoardPage::refreshBoardLayouts()
{
    for (const int delay : {0, 100, 400})
        QTimer::singleShot(delay, m_drag, &BoardDrag::relayoutGrids);
}

void BoardPage::holdRefresh()
{
    ++m_refreshHolds;
}

void BoardPage::releaseRefresh()
{
    if (m_refreshHolds > 0 && --m_refreshHolds == 0 && std::exchange(m_refreshWanted, false))
        refreshBoards();
}

QCoro::Task<QStringList> BoardPage::moveThreadToBoard(QString emailId, QString boardId)
{
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        throw std::runtime_error("Not signed in");
    co_return co_await data->emails.moveEmailToBoard(std::move(emailId), std::move(boardId), 0);
}

void BoardPage::saveBoardPositions(const QString &boardId)
{
    saveBoardPositionsTask(boardId);
}

QCoro::Task<void> BoardPage::saveBoardPositionsTask(QString boardId)
{
    co_await m_positionSaves->save(std::move(boardId));
}

void BoardPage::trashFromCard(const QString &emailId)
{
    trashFromCardTask(emailId);
}

QCoro::Task<void> BoardPage::trashFromCardTask(QString emailId)
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    const data::Email *found = data ? findEmail(emailId) : nullptr;
    if (!found)
        co_return;
    if (found->isDraft) {
        const QString threadId = found->threadId;
        try {
            co_await data->emails.deleteEmail(emailId);
        } catch (const std::exception &error) {
            qCWarning(lcInbox) << "Failed to delete draft:" << error.what();
            co_return;
        }
        if (!self)
            co_return;
        const QSet<QString> gone{emailId};
        removeEverywhere(gone);
        if (m_context.draftThreads.remove(threadId))
            contextChanged();
        co_return;
    }
    const BoardColumn *trash = columnBySlug(column_kind::kTrash);
    if (!trash) {
        qCWarning(lcInbox) << "Trash board not found";
        co_return;
    }
    try {
        const QStringList moved = co_await data->emails.moveEmailToBoard(emailId, trash->boardId(), 0);
        if (!self)
            co_return;
        tellBackendTrashed(m_app ? m_app->backend : nullptr, moved);
        removeEverywhere(QSet<QString>(moved.cbegin(), moved.cend()));
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to move email to trash:" << error.what();
    }
}

void BoardPage::completeFromCard(const QString &emailId)
{
    completeFromCardTask(emailId);
}

QCoro::Task<void> BoardPage::completeFromCardTask(QString emailId)
{
    QPointer<BoardPage> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    const BoardColumn *complete = columnBySlug(column_kind::kComplete);
    if (!complete) {
        qCWarning(lcInbox) << "Complete board not found";
        co_return;
    }
    try {
        const QStringList moved = co_await data->emails.moveEmailToBoard(emailId, complete->boardId(), 0);
        if (self)
            removeEverywhere(QSet<QString>(moved.cbegin(), moved.cend()));
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to move email to complete:" << error.what();
    }
}

void BoardPage::mergeTags(const QHash<QString, QList<data::Tag>> &tags)
{
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        m_context.tagsByEmail.insert(it.key(), it.value());
    contextChanged();
}

void BoardPage::contextChanged()
{
    for (BoardColumn *column : std::as_const(m_columnById)) {
        column->cards()->contextChanged();
        column->recountMarked();
    }
    Q_EMIT cardContextChanged();
}

QStringList BoardPage::loadedEmailIds() const
{
    QStringList ids;
    for (const data::Board &board : m_boards) {
        if (const BoardColumn *column = m_columnById.value(board.id))
            ids.append(column->cards()->emailIds());
    }
    return ids;
}

void BoardPage::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    Q_EMIT narrowChanged();
    rebuildColumns();
}

void BoardPage::setMobileTabIndex(int index)
{
    if (m_mobileTabIndex == index)
        return;
    m_mobileTabIndex = index;
    Q_EMIT mobileTabIndexChanged();
}

void BoardPage::setRowWidth(qreal width)
{
    if (qFuzzyCompare(m_rowWidth + 1, width + 1))
        return;
    m_rowWidth = width;
    relayout();
}

bool BoardPage::backVisible() const
{
    return m_filterOpen || m_searchActive || (m_composingNew && m_context.openedEmailId.isEmpty())
           || !m_context.openedEmailId.isEmpty();
}

void BoardPage::openEmail(const QString &emailId, const QString &boardId)
{
    m_context.openedEmailId = emailId;
    m_openedEmailBoardId = boardId;
    Q_EMIT openedEmailChanged();
    Q_EMIT panelsChanged();
    contextChanged();
    relayout();
    refreshBoardLayouts();
}

void BoardPage::closeEmail()
{
    if (m_context.openedEmailId.isEmpty())
        return;
    m_context.openedEmailId.clear();
    m_openedEmailBoardId.clear();
    Q_EMIT openedEmailChanged();
    Q_EMIT panelsChanged();
    contextChanged();
    relayout();
    refreshBoardLayouts();
}

void BoardPage::toggleChat()
{
    if (m_narrow && m_chatOpen && m_chatMinimized) {
        m_chatMinimized = false;
    } else {
        m_autoGreet = true;
        m_chatOpen = !m_chatOpen;
        if (!m_chatOpen)
            m_chatMinimized = false;
    }
    Q_EMIT panelsChanged();
    relayout();
}

void BoardPage::greetSent()
{
    m_autoGreet = false;
    Q_EMIT panelsChanged();
}

void BoardPage::toggleFilter()
{
    m_filterOpen = !m_filterOpen;
    if (!m_filterOpen)
        m_searchActive = false;
    Q_EMIT panelsChanged();
}

void BoardPage::toggleActivity()
{
    m_activityOpen = !m_activityOpen;
    Q_EMIT panelsChanged();
}

void BoardPage::startNewEmail()
{
    m_composingNew = true;
    Q_EMIT panelsChanged();
    Q_EMIT newEmailRequested();
    relayout();
    refreshBoardLayouts();
}

void BoardPage::goBack()
{
    if (m_filterOpen) {
        m_filterOpen = false;
        m_searchActive = false;
    } else if (m_searchActive) {
        m_searchActive = false;
    } else if (!m_context.openedEmailId.isEmpty()) {
        closeEmail();
    } else if (m_composingNew) {
        m_composingNew = false;
        relayout();
        refreshBoardLayouts();
    }
    Q_EMIT panelsChanged();
}

void BoardPage::openSettings()
{
    if (m_app && m_app->router)
        m_app->router->navigate(QStringLiteral("/settings"));
}

void BoardPage::toggleMarkedCard(const QString &emailId)
{
    if (m_context.markingMode)
        Q_EMIT markToggleRequested(emailId);
}

void BoardPage::setMarkedCards(bool markingMode, const QStringList &emailIds,
                               const QStringList &threadIds, const QColor &color)
{
    m_context.markingMode = markingMode;
    m_context.markedEmailIds = QSet<QString>(emailIds.cbegin(), emailIds.cend());
    m_context.markedThreadIds = QSet<QString>(threadIds.cbegin(), threadIds.cend());
    m_levitateColor = color.isValid() ? color : QColor(QStringLiteral("#f44336"));
    Q_EMIT markingChanged();
    relayout();
    // The cards settle into their raised place before the off-screen counts are taken.
    QTimer::singleShot(50, this, &BoardPage::contextChanged);
    for (BoardColumn *column : std::as_const(m_columnById))
        column->cards()->contextChanged();
}

QString BoardPage::formatEmailDate(const QString &text, bool withTime) const
{
    return tarvexa::formatEmailDate(text, withTime, m_context.timeFormat);
}

} // namespace tarvexa
