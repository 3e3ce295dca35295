#pragma once

#include "services/data/board.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tarvexa {

// Which system columns the user has asked to see.
struct SystemToggles
{
    bool spam = false;
    bool trash = false;
    bool drafts = false;
    bool complete = false;
    bool sent = false;
};

struct VisibleColumns
{
    QList<data::Board> boards;
    QList<data::Board> duplicates;    // repeats that were dropped, in the order met
};

// The columns of the row, left to right: the left-side system columns, the user's own shown
// boards, the shared columns, then the right-side system columns. The narrow layout offers
// every system column as a tab. A board met twice keeps its first place.
VisibleColumns visibleColumns(const QList<data::Board> &boards, const SystemToggles &toggles, bool narrow);

} // namespace tarvexa
