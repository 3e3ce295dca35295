/*
 * Cuts one page out of a mail column, starting from parsed messages or from raw response bytes.
 * Every route first reduces the rows to small keys, lets selectColumnRows choose and order
 * indices, and then fills the page from those indices. For raw bytes a streaming reader is tried
 * first, and whatever it cannot read goes through a full JSON document instead. Page numbers count
 * from 0.
 */
#include "services/data/column_page.h"

#include "services/data/column_row.h"
#include "services/data/email_row_reader.h"
#include "services/data/lenient_json.h"
#include "services/data/row_parsing.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace tarvexa::data {

namespace {

PageWindow window(qsizetype rowCount, qsizetype offset, qsizetype size)
{
    // The comparison is strict, so a page that ends exactly on the last row reports nothing more:
    // 100 rows with offset 0 and size 100 give false, 101 rows give true.
    return {offset, size, offset + size < rowCount};
}

ColumnRow rowOf(const Email &e)
{
    return {e.threadKey(), e.time, e.internalDate.value_or(0), e.boardPosition, e.isDraft};
}

// Reads only what the column's rules look at: each lookup costs about as much as the
// record's share of the parse.
ColumnRow rowOf(const QJsonObject &row, const ColumnOptions &options)
{
    using namespace lenient;
    ColumnRow out;
    out.threadKey = text(row, "thread_id");
    // A row without a thread id becomes a conversation of its own, keyed by its message id;
    // otherwise all such rows would collapse into one.
    if (out.threadKey.isEmpty())
        out.threadKey = text(row, "id");
    const std::optional<qint64> internalDate = optionalInteger(row, "internal_date");
    out.internalDate = internalDate.value_or(0);
    // Time falls back to the date text when the internal date is absent, while internalDate stays
    // 0, so the two can differ for the same row.
    out.time = internalDate ? *internalDate : messageTime(std::nullopt, text(row, "date"));
    // These two conditions must match the sort key and the draft rule in selectColumnRows; a field
    // skipped here keeps its default of 0 or false.
    if (!options.chronological && !options.isSentBoard)
        out.position = integer(row, "board_position");
    if (!options.isDraftsBoard && !options.isSentBoard)
        out.isDraft = flag(row, "is_draft");
    return out;
}

// The same from a document: the reading for bytes the streaming reader leaves, which names
// what is wrong with them.
ColumnPage processDocument(const QByteArray &body, int page, const ColumnOptions &options)
{
    const QJsonArray rows = parseRowArray(body);
    std::vector<ColumnRow> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonValue row = rows.at(i);
        if (!row.isObject())
            throwNotAnObject(i);
        keys.push_back(rowOf(row.toObject(), options));
    }
    PageWindow w;
    const std::vector<qsizetype> shown = selectColumnRows(keys, page, options, &w);
    // The count is taken from the array as received, not from the rows left after dropping and
    // grouping.
    ColumnPage out{{}, w.hasMore, rows.size()};
    out.emails.reserve(qsizetype(shown.size()));
    for (const qsizetype i : shown)
        out.emails.append(Email::fromJson(rows.at(i).toObject()));
    return out;
}

} // namespace

PageWindow pageWindow(qsizetype rowCount, int page, const ColumnOptions &options)
{
    // The order of these checks is the precedence: the sent board wins over loadAll, which wins
    // over loadLimit, and so on down.
    if (options.isSentBoard)
        return window(rowCount, qsizetype(page) * ColumnPaging::kSentPage, ColumnPaging::kSentPage);
    if (options.loadAll)
        return {0, -1, false};
    // The window starts at 0 whatever the page. A negative limit becomes 0, since a size of -1
    // would mean everything.
    if (options.loadLimit)
        return window(rowCount, 0, std::max(0, *options.loadLimit));
    if (options.chronological)
        return window(rowCount, qsizetype(page) * ColumnPaging::kChronologicalPage,
                      ColumnPaging::kChronologicalPage);
    if (page <= 0) {
        return window(rowCount, 0,
                      options.initialLoad ? ColumnPaging::kFirstOrderedPage
                                          : ColumnPaging::kFurtherOrderedPage);
    }
    // Later pages count from the large first page: page 1 covers rows 100 to 149 and page 2 rows
    // 150 to 199.
    return window(rowCount,
                  ColumnPaging::kFirstOrderedPage + qsizetype(page - 1) * ColumnPaging::kFurtherOrderedPage,
                  ColumnPaging::kFurtherOrderedPage);
}

ColumnPage shapeColumn(QList<Email> rows, int page, const ColumnOptions &options)
{
    std::vector<ColumnRow> keys;
    keys.reserve(rows.size());
    for (const Email &e : std::as_const(rows))
        keys.push_back(rowOf(e));
    PageWindow w;
    const std::vector<qsizetype> shown = selectColumnRows(keys, page, options, &w);
    ColumnPage out{{}, w.hasMore, rows.size()};
    out.emails.reserve(qsizetype(shown.size()));
    // Moving is possible because the list is this function's own and no index occurs twice in the
    // selection.
    for (const qsizetype i : shown)
        out.emails.append(std::move(rows[i]));
    return out;
}

ColumnPage processColumn(const QByteArray &body, int page, const ColumnOptions &options)
{
    // First only what orders and groups the rows, then whole records of the rows shown.
    std::vector<ColumnRow> keys;
    // Filled in step with the keys, so one index finds both a row's key and its bytes.
    std::vector<RowSpan> spans;
    const bool read = readEmailRows(body.constData(), body.size(), true, [&](Email &&e, RowSpan span) {
        keys.push_back(rowOf(e));
        spans.push_back(span);
    });
    // Keys gathered before the reader gave up are discarded, and the body is read again from the
    // start.
    if (!read)
        return processDocument(body, page, options);
    PageWindow w;
    const std::vector<qsizetype> shown = selectColumnRows(keys, page, options, &w);
    ColumnPage out{{}, w.hasMore, qsizetype(keys.size())};
    out.emails.reserve(qsizetype(shown.size()));
    for (const qsizetype i : shown) {
        const RowSpan span = spans[size_t(i)];
        // Span positions count from the start of the body, with the end exclusive.
        std::optional<Email> row = readEmailRow(body.constData() + span.begin, span.end - span.begin);
        // One unreadable row sends the whole page to the document route, so a page never mixes
        // records from both readings.
        if (!row)
            return processDocument(body, page, options);
        out.emails.append(std::move(*row));
    }
    return out;
}

} // namespace tarvexa::data
