/*
 * Decides which messages of a column appear on a page and in what order, working on indices so
 * that no full record is touched. Drafts are dropped first, then each conversation is reduced to
 * one message, the survivors are sorted, and the page window is cut last.
 */
#include "services/data/column_row.h"

#include "services/data/column_page.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace tarvexa::data {

std::vector<qsizetype> onePerThreadIndices(const std::vector<ColumnRow> &rows,
                                           const std::vector<qsizetype> &candidates, bool latestWins)
{
    // Maps a thread key to its slot in chosen, not to a row index, so a better message can replace
    // the kept one in place.
    QHash<QString, qsizetype> groupOf;
    groupOf.reserve(qsizetype(candidates.size()));
    std::vector<qsizetype> chosen;
    chosen.reserve(candidates.size());
    for (const qsizetype i : candidates) {
        const auto it = groupOf.constFind(rows[i].threadKey);
        if (it == groupOf.cend()) {
            groupOf.insert(rows[i].threadKey, qsizetype(chosen.size()));
            chosen.push_back(i);
            continue;
        }
        qsizetype &kept = chosen[it.value()];
        // With latestWins, times 5, 9, 9 keep the second message: 9 beats 5, but the equal third
        // does not replace it.
        if (latestWins ? rows[i].time > rows[kept].time : rows[i].time < rows[kept].time)
            kept = i;
    }
    return chosen;
}

std::vector<qsizetype> selectColumnRows(const std::vector<ColumnRow> &rows, int page,
                                        const ColumnOptions &options, PageWindow *window)
{
    std::vector<qsizetype> candidates;
    candidates.reserve(rows.size());
    // Drafts go before grouping; otherwise a draft could win its conversation and hide the real
    // message.
    const bool dropDrafts = !options.isSentBoard && !options.isDraftsBoard;
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        if (!(dropDrafts && rows[i].isDraft))
            candidates.push_back(i);
    }

    const bool latestWins = options.isSentBoard || options.chronological;
    std::vector<qsizetype> kept = onePerThreadIndices(rows, candidates, latestWins);

    // Dates are negated so that an ascending sort puts the newest first: 300 and 100 become -300
    // and -100. A missing internal date counts as 0 and so follows positive ones.
    auto sortKey = [&](qsizetype i) {
        if (options.isSentBoard)
            return -rows[i].time;
        return options.chronological ? -rows[i].internalDate : rows[i].position;
    };
    // Stable, so rows with equal keys keep their first-seen order from call to call.
    std::stable_sort(kept.begin(), kept.end(), [&](qsizetype a, qsizetype b) { return sortKey(a) < sortKey(b); });

    // The window counts conversations left after grouping, not rows received.
    const PageWindow w = pageWindow(qsizetype(kept.size()), page, options);
    if (window)
        *window = w;
    // Both ends are clamped to the rows there are: 45 rows at offset 40 and size 20 give five, and
    // an offset past the end gives an empty page.
    const qsizetype begin = std::min<qsizetype>(w.offset, qsizetype(kept.size()));
    const qsizetype end = w.size < 0 ? qsizetype(kept.size()) : std::min<qsizetype>(qsizetype(kept.size()), w.offset + w.size);
    return std::vector<qsizetype>(kept.begin() + begin, kept.begin() + std::max(begin, end));
}

} // namespace tarvexa::data
