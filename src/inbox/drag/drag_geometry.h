#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace tarvexa::drag_geometry {

// A press turns into a drag once the pointer leaves this square around the press point.
inline constexpr qreal kClickSlop = 5;
// The sort is re-checked at most this often, and only after the card moved this far.
inline constexpr int kSortIntervalMs = 50;
inline constexpr qreal kSortDistance = 10;
// A card takes a slot once it covers this share of the most the two could overlap.
inline constexpr qreal kOverlapThreshold = 0.4;
// Turning back to the slot just left needs a change of direction of more than this (radians).
inline constexpr qreal kTurnBackAngle = 1.0;

// Whether the pointer moved more than the click slop along either axis.
bool leftClickSlop(QPointF start, QPointF now);

// Sideways auto-scroll in px per frame while a card is held near a window edge: 0 outside the
// outer eighths, 2 at the inner edge of a zone rising to 12 at the window edge, negative on
// the left.
qreal autoScrollSpeed(qreal x, qreal windowWidth);

// Area of the intersection divided by the largest intersection the two could have.
qreal overlapScore(const QRectF &a, const QRectF &b);

// One column's card area as it stands on screen. Cards sit at slot * index from the top of
// the content; the area shows the content from `scroll` down.
struct ColumnArea
{
    QString boardId;
    QRectF area;          // window coordinates of the visible card area
    qreal scroll = 0;     // content offset at the top of the area
    int count = 0;        // cards in the column, the dragged one included when it is there
    bool acceptsDrops = true;
};

inline constexpr qreal kSlot = 120;       // card height plus the gap below it
inline constexpr qreal kCardHeight = 112;

// Where a held card would go: a column and an index in it.
struct DropSlot
{
    QString boardId;
    int index = 0;
    bool operator==(const DropSlot &) const = default;
};

// The slot the held card takes, given where it is (`card`, window coordinates) and where its
// placeholder stands now. Another column wins when the card covers its area by the
// threshold and more than any other column; then the card goes to the index of the card it
// covers most there (the end when it covers none, 0 in an empty column). Within its own
// column it takes the index of the card it covers most once that reaches the threshold.
// Nothing when the slot stays as it is.
std::optional<DropSlot> sortTarget(const QRectF &card, const DropSlot &current, const QList<ColumnArea> &columns);

// Rate and direction limits on sorting while a card moves: a check at most every 50 ms and
// only after 10 px of travel, and no return to the slot just left unless the pointer turned
// by more than a radian.
class SortPacer
{
public:
    void start(QPointF point, qint64 nowMs);
    // Whether a sort check is due now; when it is, the point becomes the last checked one.
    bool due(QPointF point, qint64 nowMs);
    // Whether a check is due after the content scrolled under a card that did not move.
    bool dueAfterScroll(qint64 nowMs);
    // Whether moving to `next` is allowed, leaving `current`.
    bool allows(const DropSlot &current, const DropSlot &next) const;
    // Records a move that was made.
    void moved(const DropSlot &from);

private:
    QPointF m_lastPoint;
    qint64 m_lastCheck = 0;
    qreal m_direction = 0;          // radians, of the travel up to the last check
    qreal m_directionAtMove = 0;    // radians, when the last move was made
    bool m_hasDirection = false;
    std::optional<DropSlot> m_left;
};

} // namespace tarvexa::drag_geometry
