#pragma once

#include "services/data/board.h"
#include "services/data/column_options.h"

#include <QList>

namespace tarvexa {

// How one column takes part in the page's load: read now with these options, or left
// unloaded until the user first shows it.
struct ColumnLoad
{
    data::Board board;
    bool deferred = false;
    data::ColumnOptions options;
};

// Every board in the order given. System columns wait for their first show, except Complete
// in the onboarding review, which reads its newest 50 cards with the rest.
QList<ColumnLoad> planColumnLoads(const QList<data::Board> &boards, bool forReview);

} // namespace tarvexa
