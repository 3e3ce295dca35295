#pragma once

#include <optional>

namespace tarvexa::data {

// How one column of the board is read and paged.
struct ColumnOptions
{
    bool chronological = false;     // newest first by internal date, else by board position
    bool loadAll = false;           // the whole column in one page
    bool isSentBoard = false;       // every sent message of the user, whatever its board
    bool isDraftsBoard = false;     // keeps drafts, which every other column drops
    std::optional<int> loadLimit;   // the first N rows only
    bool initialLoad = false;       // first page of an ordered column is the large one
};

// Page sizes of the board. The first page of an ordered column is larger so that a column
// opens full; date-ordered columns are browsed more than scrolled, hence the small pages.
struct ColumnPaging
{
    static constexpr int kFirstOrderedPage = 100;
    static constexpr int kFurtherOrderedPage = 50;
    static constexpr int kChronologicalPage = 20;
    static constexpr int kSentPage = 20;
};

} // namespace tarvexa::data
