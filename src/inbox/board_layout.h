#pragma once

#include <QList>

namespace tarvexa {

// What the wide layout depends on.
struct BoardSituation
{
    qreal rowWidth = 0;
    bool detailOpen = false;      // an e-mail is open or a new message is being written
    bool systemShown = false;     // one system column is shown
    bool chatOpen = false;
};

// One visible column's part in the layout.
struct ColumnSlot
{
    bool active = false;          // holds the open e-mail, or is the compose column
    bool shownSystem = false;     // the one system column being shown
};

// Where the chat goes: at the row's end, over the row's right edge, or over the bottom half
// of the window when the row cannot spare it a side.
enum class ChatPlacement { Column, Fixed, Sheet };

struct BoardLayout
{
    QList<qreal> widths;          // per slot; 0 for a minimised column
    QList<bool> minimised;
    qreal detailWidth = 0;        // the viewer or compose pane after the active column
    qreal rightPadding = 0;       // room kept at the row's end for the chat beside it
    ChatPlacement chatPlacement = ChatPlacement::Column;
    qreal chatWidth = 0;          // beside the row; 0 for the sheet
};

// Column widths as shares of the row: four columns fill it, a fifth peeks in; a system
// column or the chat narrows every column to a fifth; an open e-mail collapses every column
// but its own and the shown system column and gives the rest to the detail pane. The chat
// beside the row takes its width from the row, and a row too narrow for a readable detail
// pane folds the columns beside it as well.
BoardLayout layoutBoard(const BoardSituation &situation, const QList<ColumnSlot> &slotList);

} // namespace tarvexa
