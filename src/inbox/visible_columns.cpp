/*
 * Builds the row of columns in two passes: candidates are gathered in display order, then repeats
 * are split off by board id. The result depends only on the arguments.
 */
#include "inbox/visible_columns.h"

#include "board/column_kind.h"

namespace tarvexa {

namespace {

// Takes the first unshared board with the slug; without a match nothing is added.
void appendSlug(QList<data::Board> &out, const QList<data::Board> &boards, const QString &slug)
{
    for (const data::Board &board : boards) {
        if (board.slug == slug && !column_kind::isShared(board)) {
            out.append(board);
            return;
        }
    }
}

} // namespace

VisibleColumns visibleColumns(const QList<data::Board> &boards, const SystemToggles &toggles, bool narrow)
{
    QList<data::Board> ordered;
    if (narrow || toggles.spam)
        appendSlug(ordered, boards, column_kind::kSpam);
    if (narrow || toggles.trash)
        appendSlug(ordered, boards, column_kind::kTrash);
    if (narrow || toggles.drafts)
        appendSlug(ordered, boards, column_kind::kDrafts);
    for (const data::Board &board : boards) {
        if (!board.isHidden && !column_kind::isShared(board))
            ordered.append(board);
    }
    for (const data::Board &board : boards) {
        if (column_kind::isShared(board))
            ordered.append(board);
    }
    if (narrow || toggles.complete)
        appendSlug(ordered, boards, column_kind::kComplete);
    if (narrow || toggles.sent)
        appendSlug(ordered, boards, column_kind::kSent);

    VisibleColumns result;
    QSet<QString> seen;
    for (const data::Board &board : std::as_const(ordered)) {
        // A Spam board that is not hidden and has its toggle on is gathered twice: the left-side
        // entry stays and the later one goes to duplicates.
        if (seen.contains(board.id)) {
            result.duplicates.append(board);
            continue;
        }
        seen.insert(board.id);
        result.boards.append(board);
    }
    return result;
}

} // namespace tarvexa
