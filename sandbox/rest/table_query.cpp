/*
 * Collects the query parameters of a table request and its Range header into one TableQuery. Each
 * parameter is sorted by its key: reserved words first, then logic groups, then dotted keys for
 * embedded resources, and what is left is a column filter. The nested syntax is handed to the
 * SelectList, OrderTerm and RowFilter parsers, whose errors pass straight through. The range is
 * applied last because it narrows the limit and offset found before.
 */
#include "rest/table_query.h"

#include "rest/rest_error.h"

namespace tarvexa::sandbox {

namespace {

qint64 nonNegative(const QString &key, const QString &text)
{
    bool ok = false;
    // toLongLong also reports failure for empty text and for numbers too large for 64 bits, so
    // these are refused as well.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw RestError::parseFailure(QStringLiteral("failed to parse %1 parameter (%2)").arg(key, text));
    return value;
}

bool isGroupKey(const QString &key)
{
    return key == QStringLiteral("or") || key == QStringLiteral("and") || key == QStringLiteral("not.or")
           || key == QStringLiteral("not.and");
}

// `Range: first-last` or `first-`; items beyond it are not served. Malformed headers are
// ignored, as PostgREST does.
void applyRangeHeader(TableQuery &query, const QByteArray &header)
{
    const QByteArray text = header.trimmed();
    const qsizetype dash = text.indexOf('-');
    if (text.isEmpty() || dash <= 0)
        return;
    bool ok = false;
    const qint64 first = text.left(dash).toLongLong(&ok);
    if (!ok || first < 0)
        return;
    std::optional<qint64> count;
    if (dash + 1 < text.size()) {
        const qint64 last = text.mid(dash + 1).toLongLong(&ok);
        if (!ok || last < first)
            return;
        // Both ends are included, so `0-9` is 10 rows; for `5-` count stays unset and the range
        // has no end.
        count = last - first + 1;
    }
    // Intersect [offset, offset+limit) with [first, first+count).
    const qint64 start = std::max(query.offset, first);
    // With offset 5, limit 20 and range `10-14`, start is 10 and end is min(25, 15) = 15, so the
    // limit becomes 5.
    std::optional<qint64> end;
    if (query.limit)
        end = query.offset + *query.limit;
    if (count)
        end = end ? std::min(*end, first + *count) : first + *count;
    query.offset = start;
    // If the two windows do not meet, the limit is 0: offset 20 with `0-9` gives 10 - 20, which is
    // raised to 0.
    if (end)
        query.limit = std::max<qint64>(0, *end - start);
}

} // namespace

TableQuery TableQuery::parse(const QList<QPair<QString, QString>> &parameters, const QByteArray &rangeHeader)
{
    TableQuery query;
    bool selectSeen = false;
    // A repeated select, order, limit or offset replaces the earlier one, while filters and
    // conflict columns add up.
    for (const auto &[key, value] : parameters) {
        if (key == QStringLiteral("select")) {
            query.select = SelectList::parse(value);
            selectSeen = true;
        } else if (key == QStringLiteral("order")) {
            query.order = OrderTerm::parseList(value);
        } else if (key == QStringLiteral("limit")) {
            query.limit = nonNegative(key, value);
        } else if (key == QStringLiteral("offset")) {
            query.offset = nonNegative(key, value);
        } else if (key == QStringLiteral("on_conflict")) {
            for (const QString &column : value.split(u','))
                query.onConflict.append(column.trimmed());
        } else if (key == QStringLiteral("columns") || key == QStringLiteral("apikey")) {
            // postgrest-js names the keys of bulk inserts, which the body already holds; the
            // gateway takes its key from the URL too and does not pass it on as a filter.
            continue;
        } else if (isGroupKey(key)) {
            // Tested before the dotted keys, or `not.or` would be taken for an embed called `not`.
            query.filters.append(RowFilter::parseGroup(key, value));
        } else if (key.contains(u'.')) {
            const qsizetype dot = key.lastIndexOf(u'.');
            QString embed = key.left(dot);
            const QString leaf = key.mid(dot + 1);
            if (leaf == QStringLiteral("order")) {
                query.embedOrder[embed] = OrderTerm::parseList(value);
            } else if (leaf == QStringLiteral("limit") || leaf == QStringLiteral("offset")) {
                throw RestError::parseFailure(QStringLiteral("embedded %1 is not supported").arg(leaf));
            } else if (isGroupKey(leaf)) {
                // The last dot splits `posts.not.or` into `posts.not` and `or`; the `.not` is then
                // moved over, giving embed `posts` and key `not.or`.
                const bool negatedGroup = embed.endsWith(QStringLiteral(".not"));
                if (negatedGroup)
                    embed.chop(4);
                query.embedFilters[embed].append(
                    RowFilter::parseGroup(negatedGroup ? QStringLiteral("not.") + leaf : leaf, value));
            } else {
                query.embedFilters[embed].append(RowFilter::parseParameter(leaf, value));
            }
        } else {
            query.filters.append(RowFilter::parseParameter(key, value));
        }
    }
    if (!selectSeen)
        query.select = SelectList::parse({});
    applyRangeHeader(query, rangeHeader);
    return query;
}

} // namespace tarvexa::sandbox
