#include "inbox/board_layout.h"

#include <algorithm>

namespace tarvexa {

namespace {

constexpr qreal kPeek = 16;
constexpr qreal kMinActive = 200;
constexpr qreal kChatShare = 80;         // taken from the active column while the chat is open
constexpr qreal kChatDetailShare = 320;  // and from the detail pane's minimum
constexpr qreal kFixedChatRoom = 332;
constexpr qreal kFixedChatWidth = 320;
constexpr qreal kChatRowShare = 0.2;
constexpr qreal kMinChatWidth = 280;
constexpr qreal kMaxChatWidth = 400;
// The narrowest detail pane whose header, actions and answer form still fit on their lines.
// Narrower, the columns beside it fold; a row that cannot keep this beside the chat gets the
// chat as a sheet over the window's bottom half instead.
constexpr qreal kMinDetail = 420;
constexpr int kColumnsBeforePeek = 4;
// Shares of the row that meet exactly must not fold a column by a rounding error.
constexpr qreal kRounding = 0.01;

} // namespace

BoardLayout layoutBoard(const BoardSituation &s, const QList<ColumnSlot> &slotList)
{
    BoardLayout layout;
    const qreal row = s.rowWidth;
    const auto count = slotList.size();

    // Where the chat would go is known before it opens, so that its button can say so.
    qreal chatRoom = 0;
    if (count > kColumnsBeforePeek) {
        layout.chatPlacement = ChatPlacement::Fixed;
        layout.chatWidth = kFixedChatWidth;
        chatRoom = kFixedChatRoom;
    } else {
        layout.chatPlacement = ChatPlacement::Column;
        layout.chatWidth = std::clamp(row * kChatRowShare, kMinChatWidth, kMaxChatWidth);
        chatRoom = layout.chatWidth;
    }
    if (row - chatRoom < kMinDetail) {
        layout.chatPlacement = ChatPlacement::Sheet;
        layout.chatWidth = 0;
        chatRoom = 0;
    }
    if (!s.chatOpen)
        chatRoom = 0;
    layout.rightPadding = chatRoom;
    // What the columns and the detail pane share.
    const qreal usable = row - chatRoom;

    if (!s.detailOpen) {
        qreal width = row * 0.25;
        if (s.systemShown || s.chatOpen)
            width = row * kChatRowShare;
        else if (count > kColumnsBeforePeek)
            width -= kPeek;
        // Beside the chat at the row's end, the few columns shrink to keep it in view.
        if (layout.chatPlacement == ChatPlacement::Column && s.chatOpen && count > 0)
            width = std::min(width, usable / qreal(count));
        for (qsizetype i = 0; i < count; ++i) {
            layout.widths.append(width);
            layout.minimised.append(false);
        }
        return layout;
    }

    qreal activeWidth = 0;
    qreal detailMinimum = 0;
    if (chatRoom > 0) {
        activeWidth = std::max(row * kChatRowShare - kChatShare, kMinActive);
        detailMinimum = row * 0.6 - kChatDetailShare;
    } else if (s.systemShown) {
        activeWidth = std::max(row * kChatRowShare, kMinActive);
        detailMinimum = row * 0.6;
    } else {
        activeWidth = std::max(row * 0.25, kMinActive);
    }
    const qreal systemWidth = row * kChatRowShare;
    // A row too narrow for the pane beside its columns folds the shown system column first,
    // then the active one, so that the pane always fits the row instead of running past it.
    const qreal needed = std::max(kMinDetail, detailMinimum) - kRounding;
    const bool keepActive = usable - activeWidth >= needed;
    const bool keepSystem = keepActive && usable - activeWidth - systemWidth >= needed;
    qreal used = 0;
    for (const ColumnSlot &slot : slotList) {
        const qreal width = slot.active ? (keepActive ? activeWidth : 0)
                            : slot.shownSystem ? (keepSystem ? systemWidth : 0)
                                               : 0;
        layout.widths.append(width);
        layout.minimised.append(width == 0);
        used += width;
    }
    layout.detailWidth = usable - used;
    return layout;
}

} // namespace tarvexa
