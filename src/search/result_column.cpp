/*
 * Picks the column for an opened search result, asking `holds` only when the result names no
 * board, and falls back to the first shown column.
 */
#include "search/result_column.h"

namespace tarvexa {

QString resultColumn(const QString &resultBoardId, const QString &emailId, const QStringList &shownBoardIds,
                     const QStringList &allBoardIds, const std::function<bool(const QString &, const QString &)> &holds)
{
    if (shownBoardIds.isEmpty())
        return {};
    QString column = resultBoardId;
    if (column.isEmpty()) {
        // Loaded columns include those not shown now (a system column closed again).
        for (const QString &boardId : allBoardIds) {
            if (holds(boardId, emailId)) {
                column = boardId;
                break;
            }
        }
    }
    // With shown [A, B], a result found only in the hidden C gives A.
    if (column.isEmpty() || !shownBoardIds.contains(column))
        return shownBoardIds.first();
    return column;
}

} // namespace tarvexa
