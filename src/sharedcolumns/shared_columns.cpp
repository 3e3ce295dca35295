/*
 * Shows the shared boards as columns beside the user's own and keeps them current. Once the board
 * has its own columns, loadSharedBoards reads the list of shares, puts up empty columns, fills
 * them through reload and then opens the realtime channel. Channel events pass applyChange and a
 * short delay before they reach reload, while drops arrive at moveShared through the handler given
 * to the board. A wait can outlast this object or be overtaken by a newer read, so a QPointer, and
 * for reads a turn number, is checked before an answer is used.
 */
#include "sharedcolumns/shared_columns.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/column_kind.h"
#include "board/shared_column.h"
#include "frame/app_services.h"
#include "services/auth/auth_client.h"
#include "services/backend/backend_client.h"
#include "services/backend/shared_boards_api.h"
#include "services/data/change_binding.h"
#include "services/data/postgres_change.h"
#include "services/data/realtime_client.h"
#include "sharedcolumns/shared_columns_log.h"

#include <QJsonArray>
#include <QTimer>

#include <stdexcept>
#include <vector>

namespace tarvexa {

namespace {

const QString kChannel = QStringLiteral("shared-board-emails");

// The move handler has to return a task even when there is nothing to do; this one finishes at
// once with no ids.
QCoro::Task<QStringList> nothingMoved()
{
    co_return QStringList();
}

QCoro::Task<QJsonArray> readBoardEmails(QPointer<AppServices> app, QString boardId)
{
    // Thrown inside the coroutine, so the caller meets it at its co_await, in the same place as a
    // failed request.
    if (!app || !app->backend)
        throw std::runtime_error("not connected");
    const QJsonValue answer = co_await SharedBoardsApi(*app->backend).emails(boardId);
    co_return answer.toObject().value(QLatin1String("emails")).toArray();
}

} // namespace

SharedColumns::SharedColumns(BoardAccess &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
    // The returned tasks are not awaited; the coroutines run on by themselves and log their failed
    // reads.
    connect(&m_board, &BoardAccess::ownColumnsLoaded, this, [this] { loadSharedBoards(); });
    connect(&m_board, &BoardAccess::columnsRefreshed, this, [this] { reloadAll(); });
    QPointer<SharedColumns> self(this);
    m_board.handleSharedMoves([self](QString emailId, QString fromBoardId, QString toBoardId) {
        // The lambda is no coroutine itself but passes on a task, so its captured pointer is
        // needed only during the call.
        if (!self)
            return nothingMoved();
        return self->moveShared(std::move(emailId), std::move(fromBoardId), std::move(toBoardId));
    });
}

SharedColumns::~SharedColumns() = default;

QSet<QString> SharedColumns::sharedBoardIds() const
{
    QSet<QString> ids;
    for (auto it = m_boards.cbegin(); it != m_boards.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

QCoro::Task<void> SharedColumns::loadSharedBoards()
{
    QPointer<SharedColumns> self(this);
    QPointer<AppServices> app = m_board.app();
    // Numbers this load. If load 2 starts while load 1 waits for the list, load 1 wakes with turn
    // 1 against m_loadTurn 2 and stops before it touches the boards.
    const quint64 turn = ++m_loadTurn;
    QList<QJsonObject> boards;
    try {
        if (!app || !app->backend)
            throw std::runtime_error("not connected");
        const QJsonValue answer = co_await SharedBoardsApi(*app->backend).list();
        for (const QJsonValue &entry : answer.toObject().value(QLatin1String("shared_boards")).toArray())
            boards.append(entry.toObject());
    } catch (const std::exception &error) {
        qCWarning(lcSharedBoard) << "Failed to load shared boards:" << error.what();
        // After a failure the known columns and the channel stay as they were, and
        // sharedBoardsLoaded is not emitted.
        co_return;
    }
    // A later load of the board has started its own read.
    if (!self || turn != m_loadTurn)
        co_return;
    // m_boards must be filled again before the reads start, because reload drops an answer for a
    // board that is not in it.
    m_boards.clear();
    QList<data::Board> columns;
    for (const QJsonObject &board : std::as_const(boards)) {
        const data::Board column = shared_column::columnOf(board);
        m_boards.insert(column.id, board);
        columns.append(column);
    }
    // Each column shows at once, empty, and fills as its own read answers.
    m_board.setSharedColumns(columns);
    if (columns.isEmpty()) {
        unsubscribe();
        Q_EMIT sharedBoardsLoaded();
        co_return;
    }
    // A QCoro task starts running when it is called, so the first loop sends the reads side by
    // side and the second only waits for them. reload turns a failed request into false, so one
    // failing board does not keep the others from filling.
    std::vector<QCoro::Task<bool>> reads;
    for (const data::Board &column : std::as_const(columns))
        reads.push_back(reload(column.id, ReadCause::Load));
    for (QCoro::Task<bool> &read : reads)
        co_await std::move(read);
    // The reads took time as well; a load begun meanwhile takes over the subscription and the
    // signal.
    if (!self || turn != m_loadTurn)
        co_return;
    subscribeSharedBoardEmails();
    Q_EMIT sharedBoardsLoaded();
}

QCoro::Task<bool> SharedColumns::reload(QString boardId, ReadCause cause)
{
    QPointer<SharedColumns> self(this);
    QPointer<AppServices> app = m_board.app();
    // Counted per board, so reads of different boards do not cancel each other. If reads 4 and 5
    // of one board overlap and 5 answers first, 5 sets the column and 4 is dropped when it
    // arrives, since 4 is no longer the stored turn.
    const quint64 turn = ++m_readTurn[boardId];
    QJsonArray rows;
    try {
        rows = co_await readBoardEmails(app, boardId);
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        // The column keeps what it showed (a new one stays empty).
        switch (cause) {
        case ReadCause::Load:
            qCWarning(lcSharedBoard).noquote()
                << "Failed to load emails for shared board"
                << m_boards.value(boardId).value(QLatin1String("name")).toString() << error.what();
            break;
        case ReadCause::Refresh:
            qCWarning(lcSharedBoard).noquote() << "[Refresh] Failed to refresh shared board" << boardId << error.what();
            break;
        case ReadCause::Change:
            qCWarning(lcSharedBoard) << "[SharedBoard] Failed to reload emails:" << error.what();
            break;
        }
        co_return false;
    }
    // The board may also have left the list during the wait. self must be tested first, as the
    // other two conditions read members.
    if (!self || !m_boards.contains(boardId) || turn != m_readTurn.value(boardId))
        co_return false;
    const shared_column::Cards cards = shared_column::normalizeSharedBoardEmails(rows, boardId);
    m_board.showSharedColumn(boardId, cards.emails, cards.owners);
    Q_EMIT columnRead(boardId);
    co_return true;
}

QCoro::Task<void> SharedColumns::reloadAll()
{
    const QStringList ids = sharedBoardIds().values();
    std::vector<QCoro::Task<bool>> reads;
    for (const QString &id : ids)
        reads.push_back(reload(id, ReadCause::Refresh));
    // From here on only local values are used, so this loop needs no check that the object still
    // exists.
    for (QCoro::Task<bool> &read : reads)
        co_await std::move(read);
}

void SharedColumns::subscribeSharedBoardEmails()
{
    AppServices *app = m_board.app();
    if (!app || !app->auth)
        return;
    // Made on first need and kept by unsubscribe, so later loads use the same client.
    if (!m_realtime)
        m_realtime = std::make_unique<data::RealtimeClient>(*app->auth);
    // The new channel exists before the old one goes, so the socket stays open between them.
    data::RealtimeChannel *channel = m_realtime->channel(kChannel);
    unsubscribe();
    data::ChangeBinding binding;
    // Asks for every kind of change in the table without a filter by board; applyChange picks out
    // the rows that matter.
    binding.event = QStringLiteral("*");
    binding.schema = QStringLiteral("public");
    binding.table = QStringLiteral("shared_board_emails");
    channel->onPostgresChanges(binding);
    connect(channel, &data::RealtimeChannel::changeReceived, this,
            [this](const data::PostgresChange &change) { applyChange(change); });
    connect(channel, &data::RealtimeChannel::statusChanged, this,
            [](data::RealtimeChannel::Status status, const QString &) {
                qCInfo(lcSharedBoard).noquote()
                    << "[SharedBoard] Subscription status:" << data::RealtimeChannel::statusText(status);
            });
    m_channel = channel;
    // Comes last, when both handlers are connected and m_channel is set, so that an early status
    // or change is not missed.
    channel->subscribe();
}

void SharedColumns::unsubscribe()
{
    if (!m_channel || !m_realtime)
        return;
    data::RealtimeChannel *channel = m_channel;
    // Cleared and disconnected before the removal, so subscribed() is already false and a status
    // sent while closing no longer arrives here.
    m_channel = nullptr;
    disconnect(channel, nullptr, this, nullptr);
    m_realtime->removeChannel(channel);
}

bool SharedColumns::applyChange(const data::PostgresChange &change)
{
    // A removal carries the row it removed.
    const QJsonObject row = change.record.isEmpty() ? change.oldRecord : change.record;
    const QString boardId = row.value(QLatin1String("shared_board_id")).toString();
    if (!m_boards.contains(boardId))
        return false;
    // moveShared reads the board itself after a drop, so the echo of that drop needs no second
    // read.
    if (m_board.recentlyMoved(row.value(QLatin1String("email_id")).toString()))
        return false;
    qCInfo(lcSharedBoard) << "[SharedBoard] Change on board" << boardId << change.type;
    scheduleReload(boardId);
    return true;
}

void SharedColumns::scheduleReload(const QString &boardId)
{
    // The first event starts the timer and later ones do not restart it: events at 0, 20 and 40 ms
    // lead to one read at about 50 ms.
    if (m_reloadPending.contains(boardId))
        return;
    m_reloadPending.insert(boardId);
    QTimer::singleShot(kCoalesceMs, this, [this, boardId] {
        // Must come before the test below: with the mark still set, the nested scheduleReload
        // would return at once and the read would be lost. While a card is held, this repeats
        // every kCoalesceMs.
        m_reloadPending.remove(boardId);
        // Like the board's own refresh, the read waits while a card is held.
        if (m_board.cardHeld()) {
            scheduleReload(boardId);
            return;
        }
        reload(boardId);
    });
}

QCoro::Task<void> SharedColumns::rereadOwnColumn(QString boardId)
{
    QPointer<SharedColumns> self(this);
    // The shared pointer keeps the data alive over the wait, and the column is held as a copy, so
    // its slug stays valid if the board's columns change meanwhile.
    const std::shared_ptr<BoardData> data = m_board.data();
    const std::optional<data::Board> column = m_board.column(boardId);
    if (!data || !column)
        co_return;
    try {
        // The column's usual first read: New whole and newest first, the others as they stand.
        data::ColumnPage page = co_await data->emails.fetchEmailsByBoard(boardId, 0, column_kind::options(column->slug, true));
        if (!self)
            co_return;
        // New was asked for whole, so it is shown as having no further page, whatever the answer
        // says.
        m_board.showColumnPage(boardId, page.emails, column->slug == column_kind::kNew ? false : page.hasMore);
    } catch (const std::exception &error) {
        qCWarning(lcSharedBoard) << "Failed to read the column again:" << error.what();
    }
}

// Carries out a drop on the server first and then reads the columns again, so that they show what
// the server holds. A shared target means adding to that share; otherwise the e-mail leaves the
// share it came from. The ids are taken by value because the coroutine uses them after its waits.
QCoro::Task<QStringList> SharedColumns::moveShared(QString emailId, QString fromBoardId, QString toBoardId)
{
    QPointer<SharedColumns> self(this);
    QPointer<AppServices> app = m_board.app();
    const std::shared_ptr<BoardData> data = m_board.data();
    if (m_boards.contains(toBoardId)) {
        qCInfo(lcSharedBoard) << "Moving email" << emailId << "to shared board" << toBoardId;
        QStringList placed;
        // C++ allows no co_await inside a catch block, so the failure is only noted here and the
        // columns are read after it.
        bool failed = false;
        try {
            if (!app || !app->backend)
                throw std::runtime_error("not connected");
            const QJsonValue answer = co_await SharedBoardsApi(*app->backend).addEmail(toBoardId, emailId);
            for (const QJsonValue &id : answer.toObject().value(QLatin1String("email_ids")).toArray())
                placed.append(id.toString());
        } catch (const std::exception &error) {
            qCWarning(lcSharedBoard) << "Failed to add email to shared board:" << error.what();
            failed = true;
        }
        if (!self)
            co_return QStringList();
        if (failed) {
            // The drop's placeholder goes: both columns show what they hold.
            co_await reload(toBoardId);
            // Only an own column is read here, because rereadOwnColumn asks for the board's own
            // e-mails. self is tested again since the reload before it was another wait.
            if (self && !m_boards.contains(fromBoardId))
                co_await rereadOwnColumn(fromBoardId);
            co_return QStringList();
        }
        // When the answer names no ids, the dropped e-mail alone counts as placed.
        if (placed.isEmpty())
            placed.append(emailId);
        if (!self)
            co_return placed;
        // The shared column is read first and the cards leave their old column after it. The
        // dropped id is added to the removed set even when the answer names only other ids.
        co_await reload(toBoardId);
        if (!self)
            co_return placed;
        // The e-mail keeps its own column; the board shows it only in the share until the next
        // read of that column.
        m_board.removeColumnCards(fromBoardId, QSet<QString>(placed.cbegin(), placed.cend()) << emailId);
        co_return placed;
    }

    qCInfo(lcSharedBoard) << "Moving email" << emailId << "out of shared board" << fromBoardId;
    // Starts with the dropped e-mail, so the caller gets at least this id even when the server
    // calls fail.
    QStringList touched{emailId};
    try {
        if (!app || !app->backend || !data)
            throw std::runtime_error("not connected");
        // The order matters: if leaving the share fails, the exception skips the move, and the
        // e-mail is not moved while still shared.
        co_await SharedBoardsApi(*app->backend).removeEmail(fromBoardId, emailId);
        // The user's own mail goes where it was dropped; another member's only leaves the share.
        touched.append(co_await data->emails.moveEmailToBoard(emailId, toBoardId, 0));
    } catch (const std::exception &error) {
        qCWarning(lcSharedBoard) << "Failed to remove email from shared board:" << error.what();
    }
    if (!self)
        co_return touched;
    // Both columns are read after success and failure alike, which also puts a card back where it
    // was if the server refused the drop.
    co_await reload(fromBoardId);
    if (!self)
        co_return touched;
    co_await rereadOwnColumn(toBoardId);
    co_return touched;
}

} // namespace tarvexa
