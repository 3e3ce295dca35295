/*
 * Offers the boards a conversation can be filed on and carries out the choice. show() stores the
 * card with its column and builds the options; choose() starts chooseTask(), which closes the
 * picker first and then awaits the move from BoardOperations. Being open means nothing more than a
 * non-empty e-mail id, so the stored fields change together and one openChanged() announces them.
 */
#include "inbox/move_picker.h"

#include "inbox/board_column.h"

#include "board/column_kind.h"
#include "core/logging.h"
#include "inbox/board_operations.h"

#include <QPointer>
#include <QVariantMap>

#include <exception>

namespace tarvexa {

MovePicker::MovePicker(BoardOperations &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
}

void MovePicker::show(const QString &emailId, const QString &sourceBoardId)
{
    if (emailId.isEmpty())
        return;
    // The list is built in a local and stored together with the ids, so whoever reacts to
    // openChanged() finds all three in step.
    QVariantList options;
    for (const data::Board &board : m_board.boards()) {
        if (board.id == sourceBoardId)
            continue;
        QVariantMap option;
        option.insert(QStringLiteral("boardId"), board.id);
        option.insert(QStringLiteral("name"), board.name);
        option.insert(QStringLiteral("titleKey"), column_kind::titleKey(board.slug));
        option.insert(QStringLiteral("color"), board.color.isEmpty() ? QStringLiteral("#666") : board.color);
        options.append(option);
    }
    m_emailId = emailId;
    m_sourceBoardId = sourceBoardId;
    m_options = options;
    Q_EMIT openChanged();
}

void MovePicker::close()
{
    if (!isOpen())
        return;
    m_emailId.clear();
    m_sourceBoardId.clear();
    m_options.clear();
    Q_EMIT openChanged();
}

void MovePicker::choose(const QString &boardId)
{
    chooseTask(boardId);
}

QCoro::Task<void> MovePicker::chooseTask(QString boardId)
{
    // The picker may be gone after an await, so this guard is checked before each signal. The ids
    // are copied because close() clears them.
    QPointer<MovePicker> self(this);
    const QString emailId = m_emailId;
    const QString fromBoardId = m_sourceBoardId;
    close();
    if (emailId.isEmpty() || boardId.isEmpty())
        co_return;
    // A shared column is no board of the user's: the e-mail is placed on it or taken off it,
    // never given its id as its own column.
    const BoardColumn *target = m_board.column(boardId);
    const BoardColumn *source = m_board.column(fromBoardId);
    // One shared end is enough: a move from a shared column to an own board also goes through
    // moveThroughShare(). An id without a column counts as not shared.
    const bool throughShare = (target && target->shared()) || (source && source->shared());
    try {
        QStringList ids;
        if (throughShare)
            ids = co_await m_board.moveThroughShare(emailId, fromBoardId, boardId);
        else
            ids = co_await m_board.moveThreadToBoard(emailId, boardId);
        if (self)
            Q_EMIT moved(ids);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to move email:" << error.what();
        if (self)
            Q_EMIT moveFailed();
    }
}

} // namespace tarvexa
