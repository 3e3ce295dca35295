#pragma once

#include "inbox/column_load_plan.h"
#include "services/data/column_page.h"

#include <QList>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarvexa {

struct BoardData;

// The board's first two round trips: the list of boards, then every column shown at start,
// read side by side. Plain values, so that the reads can start before the page that shows
// them exists.
struct FirstColumns
{
    QList<data::Board> boards;
    QList<ColumnLoad> plan;
    // One per column of the plan that is not deferred, in plan order; empty where it failed.
    QList<std::optional<data::ColumnPage>> pages;
    // The first column read that failed, reported once all of them have ended.
    std::exception_ptr failure;
};

// Throws when the boards cannot be read. Holds the board data for as long as the reads run,
// even when nobody waits for them any more. `sent` is called once the column reads are on
// their way, or once it is clear they never will be.
QCoro::Task<FirstColumns> readFirstColumns(std::shared_ptr<BoardData> data, bool forReview,
                                           std::function<void()> sent = {});

} // namespace tarvexa
