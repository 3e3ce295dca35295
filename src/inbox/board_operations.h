#pragma once

#include "services/data/board.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardColumn;

// What dragging and the move picker may do to the board. They depend on this and not on the
// page, so the page can change around them and a test can drive them through it.
class BoardOperations
{
public:
    virtual ~BoardOperations() = default;

    // Every board as last read, hidden ones included, then the shared columns.
    virtual const QList<data::Board> &boards() const = 0;
    virtual BoardColumn *column(const QString &boardId) const = 0;
    // Off in the narrow layout and while suggestion marking owns the clicks.
    virtual bool dragsAllowed() const = 0;
    virtual void openCard(const QString &emailId, const QString &boardId) = 0;
    // Every message of the e-mail's thread to the board at position 0; the ids moved.
    virtual QCoro::Task<QStringList> moveThreadToBoard(QString emailId, QString boardId) = 0;
    // A move into or out of a shared column goes through the share; the ids it touched (none
    // while nothing handles shares).
    virtual QCoro::Task<QStringList> moveThroughShare(QString emailId, QString fromBoardId, QString toBoardId) = 0;
    // Stores the column's order as sparse positions, 100 ms after the last request.
    virtual QCoro::Task<void> saveBoardPositions(QString boardId) = 0;
    // While held, refreshes wait and one runs when the last hold ends, so a re-read never
    // pulls a card from under the pointer.
    virtual void holdRefresh() = 0;
    virtual void releaseRefresh() = 0;
};

} // namespace tarvexa
