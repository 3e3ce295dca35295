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

struct BoardLayout
{
    QList<qreal> widths;          // per slot; 0 for a minimised column
    QList<bool> minimised;
    qreal detailWidth = 0;        // the viewer or compose pane after the active column
    qreal rightPadding = 0;       // room for the chat panel fixed at the window's right edge
};

// Column widths as shares of the row: four columns fill it, a fifth peeks in; a system
// column or the chat narrows every column to a fifth; an open e-mail collapses every column
// but its own and the shown system column and gives the rest to the detail pane.
BoardLayout layoutBoard(const BoardSituation &situation, const QList<ColumnSlot> &slotList);

} // namespace tarvexa
