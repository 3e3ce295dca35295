#pragma once

#include "services/data/column_options.h"
#include "services/data/email.h"

#include <QList>

class QByteArray;

namespace tarvexa::data {

// Which rows of a de-duplicated, sorted column a page shows.
struct PageWindow
{
    qsizetype offset = 0;
    qsizetype size = -1;            // -1: everything from offset
    bool hasMore = false;
};

// One page of a column as the board shows it.
struct ColumnPage
{
    QList<Email> emails;
    bool hasMore = false;
    qsizetype rowCount = 0;         // rows received, before any dropping
};

PageWindow pageWindow(qsizetype rowCount, int page, const ColumnOptions &options);

// Everything the client does to a column after the rows arrive: drop drafts, one message per
// conversation, sort, slice. Pure, so that it can be measured and tested without a network.
ColumnPage shapeColumn(QList<Email> rows, int page, const ColumnOptions &options);

// The same from the response bytes (an array of rows); throws DataError on a malformed body.
// Only the rows that make the page become full records: a column can hold ten thousand rows
// of which a page shows a hundred.
ColumnPage processColumn(const QByteArray &body, int page, const ColumnOptions &options);

} // namespace tarvexa::data
