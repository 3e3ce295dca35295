/*
 * Carries a card from press to stored drop. press() lifts it and holds board refreshes, move() and
 * boardScrolled() let sortCheck() shift the real row through the column models, and release() lets
 * the copy glide into place before endRelease() passes the result to handleDrop(). That coroutine
 * opens the card if the pointer never left the click slop, and otherwise stores the move and the
 * column orders. m_active covers the drag and the glide, m_dropsPending the storing after it, and
 * press() refuses while either is set. m_recentlyMoved keeps the ids whose change events are this
 * drag's own echo.
 */
#include "inbox/drag/board_drag.h"

#include "core/logging.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_operations.h"
#include "inbox/drag/drop_column.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QCoro/QCoroTimer>

#include <exception>

namespace tarvexa {

using drag_geometry::DropSlot;

namespace {

QCoro::Task<void> pause(int ms)
{
    // The timer lives in the coroutine's frame and so survives the suspension; a pause of 0 ends
    // on a later turn of the event loop.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

BoardDrag::BoardDrag(BoardOperations &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
    m_clock.start();
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(kReleaseMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &BoardDrag::endRelease);
}

BoardDrag::~BoardDrag() = default;

void BoardDrag::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

QQuickItem *BoardDrag::layer() const
{
    return m_layer;
}

void BoardDrag::setLayer(QQuickItem *layer)
{
    if (m_layer == layer)
        return;
    m_layer = layer;
    Q_EMIT layerChanged();
}

void BoardDrag::registerGrid(const QString &boardId, DropColumn *grid)
{
    m_grids.insert(boardId, grid);
}

void BoardDrag::unregisterGrid(const QString &boardId, DropColumn *grid)
{
    // A column's new grid may register before its old one goes; the old one's call must then leave
    // the new entry in place.
    if (m_grids.value(boardId) == grid)
        m_grids.remove(boardId);
}

QList<drag_geometry::ColumnArea> BoardDrag::areas() const
{
    QList<drag_geometry::ColumnArea> areas;
    for (DropColumn *grid : m_grids)
        areas.append(grid->dropArea());
    return areas;
}

void BoardDrag::relayoutGrids()
{
    for (DropColumn *grid : std::as_const(m_grids))
        grid->relayout();
}

void BoardDrag::relayoutGrid(const QString &boardId)
{
    if (DropColumn *grid = m_grids.value(boardId))
        grid->relayout();
}

bool BoardDrag::press(const QString &emailId, const QString &boardId, QPointF point, QRectF cardRect)
{
    const BoardColumn *column = m_board.column(boardId);
    // While an earlier drop is still being stored, its columns' orders must not change under it.
    if (m_active || m_dropsPending > 0 || !column || !acceptsDrags(*column) || !m_board.dragsAllowed()
        || !hasGrid(boardId))
        return false;
    // Without the layer holding the pointer the release would reach a card that may be gone
    // by then, and the drag would never end.
    if (m_layer && m_layer->window()) {
        m_layer->grabMouse();
        if (m_layer->window()->mouseGrabberItem() != m_layer)
            return false;
    }
    const int row = column->cards()->rowOf(emailId);
    if (row < 0)
        return false;

    // The card is lifted with everything it shows, so the copy that follows the pointer
    // looks like it while the column's own row serves as the placeholder.
    const BoardColumnModel *cards = column->cards();
    const QModelIndex index = cards->index(row);
    QVariantMap card;
    const auto roles = cards->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        card.insert(QString::fromUtf8(it.value()), cards->data(index, it.key()));

    m_active = true;
    m_releasing = false;
    m_didMove = false;
    m_emailId = emailId;
    m_startBoardId = boardId;
    m_slot = DropSlot{boardId, row};
    m_card = card;
    m_start = point;
    // A press at (130, 250) on a card whose corner is at (100, 200) gives (30, 50); moving the
    // pointer to (300, 400) then puts the corner at (270, 350).
    m_grabOffset = point - cardRect.topLeft();
    m_pacer.start(point, m_clock.elapsed());
    // The matching releaseRefresh() is in finish() in handleDrop(), so the hold also spans the
    // glide and the storing of the drop.
    m_board.holdRefresh();
    setCardRect(cardRect);
    Q_EMIT activeChanged();
    Q_EMIT movedChanged();
    return true;
}

bool BoardDrag::acceptsDrags(const BoardColumn &column) const
{
    return !column.sent() && (!column.shared() || handlesSharedMoves());
}

void BoardDrag::move(QPointF point)
{
    if (!m_active || m_releasing)
        return;
    // Latched until the next press: a pointer that returns to where it started does not turn the
    // drag back into a click.
    if (!m_didMove && drag_geometry::leftClickSlop(m_start, point)) {
        m_didMove = true;
        Q_EMIT movedChanged();
    }
    setCardRect(QRectF(point - m_grabOffset, m_cardRect.size()));
    // Until the pointer leaves the click slop nothing moves, so that a press near a window
    // edge stays a click.
    if (!m_didMove)
        return;
    setSpeed(drag_geometry::autoScrollSpeed(point.x(), m_windowWidth));
    if (m_pacer.due(point, m_clock.elapsed()))
        sortCheck();
}

void BoardDrag::boardScrolled()
{
    // Scrolling moves the columns under a pointer that may be still, so the target can change
    // without a call to move().
    if (m_active && !m_releasing && m_didMove && m_pacer.dueAfterScroll(m_clock.elapsed()))
        sortCheck();
}

void BoardDrag::sortCheck()
{
    const std::optional<DropSlot> next = drag_geometry::sortTarget(m_cardRect, m_slot, areas());
    if (!next || !m_pacer.allows(m_slot, *next))
        return;
    moveTo(*next);
}

void BoardDrag::moveTo(const DropSlot &slot)
{
    BoardColumn *from = m_board.column(m_slot.boardId);
    BoardColumn *to = m_board.column(slot.boardId);
    if (!from || !to)
        return;
    if (from == to) {
        const int row = from->cards()->rowOf(m_emailId);
        if (row < 0)
            return;
        // Within one column the count stays the same, so the last valid row is count - 1: index 5
        // in a column of 5 cards becomes 4. An insert into another column adds a row and is not
        // capped here.
        from->cards()->moveEmail(row, std::min(slot.index, from->cards()->count() - 1));
    } else {
        const std::optional<data::Email> email = from->cards()->takeEmail(m_emailId);
        if (!email)
            return;
        // From the moment it leaves its column, change events about it are stale.
        m_recentlyMoved.insert(m_emailId);
        to->cards()->insertEmail(slot.index, *email);
    }
    // The pacer is given the slot being left, so this comes before m_slot is overwritten. The new
    // row is then read back from the model, because the card may not stand at slot.index after the
    // capping above.
    m_pacer.moved(m_slot);
    m_slot = DropSlot{slot.boardId, to->cards()->rowOf(m_emailId)};
}

QRectF BoardDrag::slotRect(const DropSlot &slot) const
{
    const DropColumn *grid = m_grids.value(slot.boardId);
    if (!grid)
        return m_cardRect;
    const drag_geometry::ColumnArea area = grid->dropArea();
    // Slot 3 in a column scrolled by 50 begins three slot heights below the column's top edge,
    // less 50.
    return QRectF(area.area.left(), area.area.top() - area.scroll + slot.index * drag_geometry::kSlot,
                  m_cardRect.width(), m_cardRect.height());
}

void BoardDrag::release()
{
    if (!m_active || m_releasing)
        return;
    setSpeed(0);
    // m_active stays true during the glide, so press() refuses and move() ignores the pointer
    // until endRelease().
    m_releasing = true;
    Q_EMIT activeChanged();
    // A click has nothing to animate back; a dragged card glides into its placeholder first.
    if (!m_didMove) {
        endRelease();
        return;
    }
    setCardRect(slotRect(m_slot));
    m_releaseTimer.start();
}

void BoardDrag::endRelease()
{
    if (!m_active)
        return;
    const QString emailId = m_emailId;
    const QString from = m_startBoardId;
    const DropSlot slot = m_slot;
    const bool moved = m_didMove;
    m_active = false;
    m_releasing = false;
    m_card.clear();
    // Counted before the signal: m_active is already false, so this count is what makes press()
    // refuse a drag begun from a handler or while the drop is being stored.
    ++m_dropsPending;
    Q_EMIT activeChanged();
    handleDrop(emailId, from, slot, moved);
}

bool BoardDrag::storesOrder(const QString &boardId) const
{
    const BoardColumn *column = m_board.column(boardId);
    return column && !column->sent() && !column->shared();
}

QCoro::Task<void> BoardDrag::handleDrop(QString emailId, QString fromBoardId, DropSlot slot, bool moved)
{
    QPointer<BoardDrag> self(this);
    // Every return that leaves this object alive has to call this first; without it m_dropsPending
    // would stay above zero and press() would refuse later drags.
    const auto finish = [&] {
        if (!self)
            return;
        if (m_startBoardId == fromBoardId && !m_active)
            m_startBoardId.clear();
        --m_dropsPending;
        m_board.releaseRefresh();
        Q_EMIT dropFinished();
    };

    if (!moved && slot.boardId == fromBoardId) {
        m_board.openCard(emailId, slot.boardId);
        finish();
        co_return;
    }

    // A card dragged to another column and back ends in the else branch below; its id is in
    // touched all the same, so the mark set by moveTo() is removed too.
    QStringList touched{emailId};
    if (slot.boardId != fromBoardId) {
        m_recentlyMoved.insert(emailId);
        co_await pause(kCrossColumnDelayMs);
        // This object can be destroyed during a wait, so the test is repeated after each one
        // before members are used.
        if (!self)
            co_return;
        const BoardColumn *target = m_board.column(slot.boardId);
        const BoardColumn *source = m_board.column(fromBoardId);
        if ((target && target->shared()) || (source && source->shared())) {
            // Every id the share touched is this drop's own echo until the window closes, and
            // leaves the set with the dragged one.
            const SharedMove move = m_sharedMove;
            QStringList ids;
            if (move) {
                try {
                    ids = co_await move(emailId, fromBoardId, slot.boardId);
                } catch (const std::exception &error) {
                    qCWarning(lcInbox) << "Failed to move email through the shared board:" << error.what();
                }
            }
            if (!self)
                co_return;
            for (const QString &id : std::as_const(ids))
                m_recentlyMoved.insert(id);
            touched.append(ids);
            // An own column that gave or took the card stores its order; a shared one never.
            if (storesOrder(fromBoardId))
                co_await m_board.saveBoardPositions(fromBoardId);
            if (!self)
                co_return;
            if (storesOrder(slot.boardId))
                co_await m_board.saveBoardPositions(slot.boardId);
            if (!self)
                co_return;
            forgetLater(touched);
            finish();
            co_return;
        }
        bool moveFailed = false;
        try {
            const QStringList ids = co_await m_board.moveThreadToBoard(emailId, slot.boardId);
            if (!self)
                co_return;
            for (const QString &id : ids)
                m_recentlyMoved.insert(id);
            touched.append(ids);
        } catch (const std::exception &error) {
            // The card stays where it was dropped until the next refresh re-reads both columns.
            qCWarning(lcInbox) << "Failed to move email:" << error.what();
            moveFailed = true;
        } catch (...) {
            qCWarning(lcInbox) << "Failed to move email: unknown error";
            moveFailed = true;
        }
        if (!self)
            co_return;
        // No order is stored after a failed move, since it would record the card in a column that
        // the backend did not move it to.
        if (moveFailed) {
            forgetLater(touched);
            finish();
            co_return;
        }
        if (storesOrder(fromBoardId))
            co_await m_board.saveBoardPositions(fromBoardId);
        if (!self)
            co_return;
        if (storesOrder(slot.boardId))
            co_await m_board.saveBoardPositions(slot.boardId);
    } else {
        // The column already stands in the order the drag left it; store it once the lists
        // have been drawn.
        co_await pause(0);
        if (!self)
            co_return;
        if (storesOrder(slot.boardId))
            co_await m_board.saveBoardPositions(slot.boardId);
    }
    if (!self)
        co_return;
    forgetLater(touched);
    finish();
}

QCoro::Task<QStringList> BoardDrag::moveThroughShare(QString emailId, QString fromBoardId, QString toBoardId)
{
    // A local copy, so the function stays alive in this coroutine's frame while its task runs,
    // even if m_sharedMove is replaced.
    const SharedMove move = m_sharedMove;
    if (!move)
        co_return QStringList();
    co_return co_await move(std::move(emailId), std::move(fromBoardId), std::move(toBoardId));
}

void BoardDrag::forgetLater(const QStringList &ids)
{
    // With this as its context the timer is dropped if the object is destroyed, so the lambda
    // cannot run on a dead pointer.
    QTimer::singleShot(kRecentlyMovedMs, this, [this, ids] {
        for (const QString &id : ids)
            m_recentlyMoved.remove(id);
    });
}

void BoardDrag::setSpeed(qreal speed)
{
    // qFuzzyCompare() compares relative to its operands and is of no use against 0, the resting
    // speed; adding 1 to both compares 0 with 0 as 1 with 1.
    if (qFuzzyCompare(m_speed + 1, speed + 1))
        return;
    m_speed = speed;
    Q_EMIT autoScrollSpeedChanged();
}

void BoardDrag::setCardRect(const QRectF &rect)
{
    if (m_cardRect == rect)
        return;
    m_cardRect = rect;
    Q_EMIT cardRectChanged();
}

} // namespace tarvexa
