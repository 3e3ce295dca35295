/*
 * Keeps the state a view shows of one column and emits property signals only when a compared value
 * differs. Callers push board, paging and layout in; the view reports its scrolling, and that
 * stored viewport drives paging, the marked counts and scrollCardToMiddle. Cards share one fixed
 * height and gap, so a row number alone gives an offset.
 */
#include "inbox/board_column.h"

#include "board/card_context.h"
#include "board/column_kind.h"
#include "inbox/board_column_model.h"
#include "inbox/column_read_state.h"

#include <algorithm>

namespace tarvexa {

BoardColumn::BoardColumn(const data::Board &board, const CardContext *context, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_context(context)
    , m_cards(new BoardColumnModel(context, this))
    , m_readState(new ColumnReadState(this))
{
    // Cards that come or go shift the ones below them, so the counts cannot wait for the next
    // scroll.
    connect(m_cards, &BoardColumnModel::countChanged, this, &BoardColumn::recountMarked);
}

void BoardColumn::setBoard(const data::Board &board)
{
    const bool changed = board.name != m_board.name || board.slug != m_board.slug
                         || board.color != m_board.color || board.raw != m_board.raw;
    m_board = board;
    if (changed)
        Q_EMIT boardChanged();
}

QString BoardColumn::titleKey() const
{
    return column_kind::titleKey(m_board.slug);
}

QString BoardColumn::color() const
{
    return m_board.color.isEmpty() ? QStringLiteral("#666") : m_board.color;
}

bool BoardColumn::shared() const
{
    return column_kind::isShared(m_board);
}

bool BoardColumn::system() const
{
    return column_kind::isSystem(m_board.slug);
}

bool BoardColumn::sent() const
{
    return m_board.slug == column_kind::kSent;
}

void BoardColumn::setPaging(bool hasMore, int pageIndex)
{
    if (m_hasMore == hasMore && m_pageIndex == pageIndex)
        return;
    m_hasMore = hasMore;
    m_pageIndex = pageIndex;
    Q_EMIT pagingChanged();
}

void BoardColumn::setLoadingMore(bool loading)
{
    if (m_loadingMore == loading)
        return;
    m_loadingMore = loading;
    Q_EMIT pagingChanged();
}

void BoardColumn::setLayout(qreal width, bool minimised, bool active, bool disabled)
{
    // qFuzzyCompare scales its tolerance with its operands and fails near 0, the starting width,
    // so both sides are raised by 1.
    if (qFuzzyCompare(m_width + 1, width + 1) && m_minimised == minimised && m_active == active
        && m_disabled == disabled)
        return;
    m_width = width;
    m_minimised = minimised;
    m_active = active;
    m_disabled = disabled;
    Q_EMIT layoutChanged();
}

void BoardColumn::viewportChanged(qreal contentY, qreal viewHeight, qreal contentHeight)
{
    m_viewTop = contentY;
    m_viewHeight = viewHeight;
    m_contentHeight = contentHeight;
    // A view not laid out yet (no height, a content height of -1) is not at its end.
    const bool laidOut = viewHeight > 0 && contentHeight >= 0;
    // With content 1000 high and a view of 600, offset 320 leaves 80 and asks for more; offset 300
    // leaves exactly 100 and does not. Scrolling goes on during a read, so m_loadingMore holds
    // back repeats.
    if (laidOut && contentHeight - contentY - viewHeight < kPagingDistance && m_hasMore && !m_loadingMore
        && m_pageIndex >= 0)
        Q_EMIT nearEnd(m_board.id);
    recountMarked();
}

bool BoardColumn::scrollCardToMiddle(const QString &emailId)
{
    const int row = m_cards->rowOf(emailId);
    if (row < 0 || m_viewHeight <= 0)
        return false;
    // Row 10 is centred at 10 * 120 + 56 = 1256, so a view of 600 wants offset 956; row 1 would
    // give -124 and stops at 0. The max below keeps clamp's bounds in order when the cards do not
    // fill the view.
    const qreal centre = row * (kCardHeight + kCardGap) + kCardHeight / 2;
    const qreal most = std::max<qreal>(0, m_contentHeight - m_viewHeight);
    Q_EMIT scrollToRequested(std::clamp<qreal>(centre - m_viewHeight / 2, 0, most));
    return true;
}

void BoardColumn::recountMarked()
{
    int above = 0;
    int below = 0;
    const bool anyMarked = !m_context->markedEmailIds.isEmpty() || !m_context->markedThreadIds.isEmpty();
    if (m_context->markingMode && anyMarked && m_viewHeight > 0) {
        const auto &rows = m_cards->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (!m_context->isMarked(rows.at(i).id, rows.at(i).threadKey()))
                continue;
            const qreal top = i * (kCardHeight + kCardGap);
            // A card partly in view counts as neither: at offset 240, row 1 ends at 232 and is
            // above, while row 2 starts at 240 and is in view.
            if (top + kCardHeight < m_viewTop)
                ++above;
            else if (top > m_viewTop + m_viewHeight)
                ++below;
        }
    }
    if (above == m_markedAbove && below == m_markedBelow)
        return;
    m_markedAbove = above;
    m_markedBelow = below;
    Q_EMIT markedChanged();
}

} // namespace tarvexa
