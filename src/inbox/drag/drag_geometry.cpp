/*
 * Works out from plain rectangles, points and times where a held card belongs and when to look
 * again. sortTarget() chooses a column by overlapScore() and an index by mostCovered(). SortPacer
 * carries state between checks: start() resets it, due() stores the point and direction, and
 * allows() compares that direction with the one kept by moved(), which therefore has to follow
 * each move made.
 */
#include "inbox/drag/drag_geometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tarvexa::drag_geometry {

bool leftClickSlop(QPointF start, QPointF now)
{
    return std::abs(now.x() - start.x()) > kClickSlop || std::abs(now.y() - start.y()) > kClickSlop;
}

qreal autoScrollSpeed(qreal x, qreal windowWidth)
{
    if (windowWidth <= 0)
        return 0;
    const qreal zone = windowWidth / 8;
    // In a window 800 wide the zone is 100, so x = 50 gives -(2 + 0.5 * 10) = -7. The clamp holds
    // the speed at -12 once x is below 0.
    if (x < zone)
        return -(2 + (1 - std::max<qreal>(x, 0) / zone) * 10);
    if (x > windowWidth - zone)
        return 2 + (1 - std::max<qreal>(windowWidth - x, 0) / zone) * 10;
    return 0;
}

qreal overlapScore(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    if (common.isEmpty())
        return 0;
    // The smaller width times the smaller height, so a card lying wholly inside a tall column
    // scores 1 however large that column is.
    const qreal most = std::min(a.width(), b.width()) * std::min(a.height(), b.height());
    return most > 0 ? (common.width() * common.height()) / most : 0;
}

namespace {

// The index of the card in `column` that `card` covers most, with its score; -1 when none.
std::pair<int, qreal> mostCovered(const QRectF &card, const ColumnArea &column)
{
    if (column.count <= 0 || !card.intersects(column.area))
        return {-1, 0};
    const qreal top = card.top() - column.area.top() + column.scroll;
    // Only slots near the card are tried, with one spare on either side. A card 112 high whose top
    // is at 250 in the content gives floor(2.08) - 1 = 1 up to floor(3.02) + 1 = 4, then clamped
    // to the indexes that exist.
    const int first = std::clamp(int(std::floor(top / kSlot)) - 1, 0, column.count - 1);
    const int last = std::clamp(int(std::floor((top + card.height()) / kSlot)) + 1, 0, column.count - 1);
    const QRectF seen = card.intersected(column.area);
    int best = -1;
    qreal bestScore = 0;
    for (int i = first; i <= last; ++i) {
        const QRectF slot(column.area.left(), column.area.top() - column.scroll + i * kSlot, column.area.width(),
                          kCardHeight);
        // Only the part of a card that is on screen can be covered.
        const QRectF common = seen.intersected(slot);
        if (common.isEmpty())
            continue;
        const qreal most = std::min(card.width(), slot.width()) * std::min(card.height(), slot.height());
        const qreal score = common.width() * common.height() / most;
        // Strictly greater, so on a tie the lower index stays.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return {best, bestScore};
}

} // namespace

std::optional<DropSlot> sortTarget(const QRectF &card, const DropSlot &current, const QList<ColumnArea> &columns)
{
    const ColumnArea *best = nullptr;
    qreal bestScore = 0;
    for (const ColumnArea &column : columns) {
        // The column the card stands in competes even when it accepts no drops, so that it can
        // still outscore its neighbours and keep the card.
        if (column.boardId != current.boardId && !column.acceptsDrops)
            continue;
        const qreal score = overlapScore(card, column.area);
        if (score > bestScore) {
            bestScore = score;
            best = &column;
        }
    }
    if (best && bestScore >= kOverlapThreshold && best->boardId != current.boardId) {
        const auto [index, score] = mostCovered(card, *best);
        Q_UNUSED(score)
        return DropSlot{best->boardId, index >= 0 ? index : best->count};
    }
    const auto own = std::find_if(columns.cbegin(), columns.cend(),
                                  [&](const ColumnArea &column) { return column.boardId == current.boardId; });
    if (own == columns.cend())
        return std::nullopt;
    const auto [index, score] = mostCovered(card, *own);
    if (index < 0 || index == current.index || score < kOverlapThreshold)
        return std::nullopt;
    return DropSlot{current.boardId, index};
}

void SortPacer::start(QPointF point, qint64 nowMs)
{
    *this = SortPacer();
    m_lastPoint = point;
    m_lastCheck = nowMs;
}

bool SortPacer::due(QPointF point, qint64 nowMs)
{
    if (nowMs - m_lastCheck < kSortIntervalMs)
        return false;
    const QPointF travel = point - m_lastPoint;
    // A refused check leaves the stored point alone, so slow travel adds up over several calls
    // until it passes the distance.
    if (std::hypot(travel.x(), travel.y()) <= kSortDistance)
        return false;
    m_direction = std::atan2(travel.y(), travel.x());
    m_hasDirection = true;
    m_lastPoint = point;
    m_lastCheck = nowMs;
    return true;
}

bool SortPacer::dueAfterScroll(qint64 nowMs)
{
    if (nowMs - m_lastCheck < kSortIntervalMs)
        return false;
    m_lastCheck = nowMs;
    return true;
}

bool SortPacer::allows(const DropSlot &current, const DropSlot &next) const
{
    Q_UNUSED(current)
    if (!m_left || !(*m_left == next))
        return true;
    qreal turn = std::abs(m_direction - m_directionAtMove);
    // Angles from atan2 jump at pi: directions 3.0 and -3.0 differ by 6.0, yet the real turn is
    // about 0.28, too small to go back.
    if (turn > M_PI)
        turn = 2 * M_PI - turn;
    return turn > kTurnBackAngle;
}

void SortPacer::moved(const DropSlot &from)
{
    m_left = from;
    m_directionAtMove = m_hasDirection ? m_direction : 0;
}

} // namespace tarvexa::drag_geometry
