#pragma once

#include "services/data/column_options.h"

#include <QString>

#include <vector>

namespace tarvexa::data {

struct PageWindow;

// What de-duplication, sorting and paging need of a message, and nothing more.
struct ColumnRow
{
    QString threadKey;
    qint64 time = 0;            // message time rule
    qint64 internalDate = 0;    // absent counts as 0
    qint64 position = 0;        // absent counts as 0
    bool isDraft = false;
};

// Indices of the rows that survive one-per-conversation, in first-seen group order.
std::vector<qsizetype> onePerThreadIndices(const std::vector<ColumnRow> &rows,
                                           const std::vector<qsizetype> &candidates, bool latestWins);

// Indices of the rows a page shows, in display order, and the page window behind them.
std::vector<qsizetype> selectColumnRows(const std::vector<ColumnRow> &rows, int page,
                                        const ColumnOptions &options, PageWindow *window);

} // namespace tarvexa::data
