/*
 * Computes the column widths and the detail pane from the row width, with no state kept between
 * calls. Without an open detail every column gets the same share; with one, only the active column
 * and the shown system column keep a width and the others get zero.
 */
#include "inbox/board_layout.h"

#include <algorithm>

namespace tarvexa {

namespace {

constexpr qreal kPeek = 16;
constexpr qreal kMinActive = 200;
constexpr qreal kChatShare = 80;         // taken from the active column while the chat is open
constexpr qreal kChatDetailShare = 320;  // and from the detail pane's minimum
constexpr qreal kFixedChatRoom = 332;
constexpr int kColumnsBeforePeek = 4;

} // namespace

BoardLayout layoutBoard(const BoardSituation &s, const QList<ColumnSlot> &slotList)
{
    BoardLayout layout;
    const qreal row = s.rowWidth;
    const auto count = slotList.size();
    if (s.chatOpen && count > kColumnsBeforePeek)
        layout.rightPadding = kFixedChatRoom;

    if (!s.detailOpen) {
        // A row of 1000 with five columns and nothing else open gives 250 - 16 = 234 each, leaving
        // 64 for the fifth.
        qreal width = row * 0.25;
        if (s.systemShown || s.chatOpen)
            width = row * 0.2;
        else if (count > kColumnsBeforePeek)
            width -= kPeek;
        for (qsizetype i = 0; i < count; ++i) {
            layout.widths.append(width);
            layout.minimised.append(false);
        }
        return layout;
    }

    qreal activeWidth = 0;
    qreal detailMinimum = 0;
    if (s.chatOpen) {
        activeWidth = std::max(row * 0.2 - kChatShare, kMinActive);
        detailMinimum = row * 0.6 - kChatDetailShare;
    } else if (s.systemShown) {
        activeWidth = std::max(row * 0.2, kMinActive);
        detailMinimum = row * 0.6;
    } else {
        activeWidth = std::max(row * 0.25, kMinActive);
    }
    qreal used = 0;
    for (const ColumnSlot &slot : slotList) {
        const qreal width = slot.active ? activeWidth : slot.shownSystem ? row * 0.2 : 0;
        layout.widths.append(width);
        layout.minimised.append(!slot.active && !slot.shownSystem);
        used += width;
    }
    // The minimum can win: in a row of 800 with the system column shown, 200 + 160 are used and
    // 440 remain, yet the pane gets 480.
    layout.detailWidth = std::max(row - used, detailMinimum);
    return layout;
}

} // namespace tarvexa
