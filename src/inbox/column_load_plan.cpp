#include "inbox/column_load_plan.h"

#include "board/column_kind.h"

namespace tarvexa {

namespace {

constexpr int kReviewCompleteLimit = 50;

bool isDeferred(const QString &slug, bool forReview)
{
    return slug == column_kind::kSpam || slug == column_kind::kTrash || slug == column_kind::kSent
           || slug == column_kind::kDrafts || (slug == column_kind::kComplete && !forReview);
}

} // namespace

QList<ColumnLoad> planColumnLoads(const QList<data::Board> &boards, bool forReview)
{
    QList<ColumnLoad> plan;
    plan.reserve(boards.size());
    for (const data::Board &board : boards) {
        ColumnLoad load;
        load.board = board;
        load.deferred = isDeferred(board.slug, forReview);
        if (!load.deferred) {
            load.options = column_kind::options(board.slug, true);
            // The page's first read never takes the sent list or keeps drafts: those two
            // columns are always deferred and read by their own first show.
            load.options.isSentBoard = false;
            load.options.isDraftsBoard = false;
            if (forReview && board.slug == column_kind::kComplete)
                load.options.loadLimit = kReviewCompleteLimit;
        }
        plan.append(load);
    }
    return plan;
}

} // namespace tarvexa
