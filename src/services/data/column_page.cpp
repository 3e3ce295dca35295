#include "services/data/column_page.h"

#include "services/data/conversation_dedup.h"
#include "services/data/row_parsing.h"

#include <QByteArray>

#include <algorithm>
#include <numeric>
#include <vector>

namespace tarvexa::data {

namespace {

PageWindow window(qsizetype rowCount, qsizetype offset, qsizetype size)
{
    return {offset, size, offset + size < rowCount};
}

// Sorts by a precomputed key, stable, and moves each record once: records are large and a
// column can hold tens of thousands of them.
template<typename Key>
QList<Email> sortedBy(QList<Email> rows, Key key, bool descending)
{
    struct Entry
    {
        qint64 key;
        qsizetype index;
    };
    std::vector<Entry> order(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[i] = {key(rows.at(i)), i};
    std::stable_sort(order.begin(), order.end(), [descending](const Entry &a, const Entry &b) {
        return descending ? a.key > b.key : a.key < b.key;
    });
    QList<Email> out;
    out.reserve(rows.size());
    for (const Entry &entry : order)
        out.append(std::move(rows[entry.index]));
    return out;
}

QList<Email> slice(QList<Email> rows, const PageWindow &w)
{
    if (w.offset >= rows.size())
        return {};
    if (w.offset == 0 && (w.size < 0 || w.size >= rows.size()))
        return rows;
    const qsizetype end = w.size < 0 ? rows.size() : std::min(rows.size(), w.offset + w.size);
    QList<Email> out;
    out.reserve(end - w.offset);
    for (qsizetype i = w.offset; i < end; ++i)
        out.append(std::move(rows[i]));
    return out;
}

} // namespace

PageWindow pageWindow(qsizetype rowCount, int page, const ColumnOptions &options)
{
    if (options.isSentBoard)
        return window(rowCount, qsizetype(page) * ColumnPaging::kSentPage, ColumnPaging::kSentPage);
    if (options.loadAll)
        return {0, -1, false};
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
    return window(rowCount,
                  ColumnPaging::kFirstOrderedPage + qsizetype(page - 1) * ColumnPaging::kFurtherOrderedPage,
                  ColumnPaging::kFurtherOrderedPage);
}

ColumnPage shapeColumn(QList<Email> rows, int page, const ColumnOptions &options)
{
    if (options.isSentBoard) {
        rows = onePerThread(std::move(rows), true);
        rows = sortedBy(std::move(rows), [](const Email &e) { return e.time; }, true);
    } else {
        if (!options.isDraftsBoard)
            rows.removeIf([](const Email &e) { return e.isDraft; });
        rows = onePerThread(std::move(rows), options.chronological);
        if (options.chronological) {
            rows = sortedBy(std::move(rows), [](const Email &e) { return e.internalDate.value_or(0); },
                            true);
        } else {
            rows = sortedBy(std::move(rows), [](const Email &e) { return e.boardPosition; }, false);
        }
    }
    const PageWindow w = pageWindow(rows.size(), page, options);
    return {slice(std::move(rows), w), w.hasMore};
}

ColumnPage processColumn(const QByteArray &body, int page, const ColumnOptions &options)
{
    return shapeColumn(recordsFrom<Email>(parseRowArray(body)), page, options);
}

} // namespace tarvexa::data
