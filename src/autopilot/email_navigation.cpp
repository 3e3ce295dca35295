#include "autopilot/email_navigation.h"

#include "autopilot/autopilot_log.h"
#include "board/board_access.h"
#include "board/board_data.h"
#include "board/column_kind.h"
#include "frame/panel_state.h"

#include <QPointer>

namespace tarvexa {

QCoro::Task<void> navigateToEmail(BoardAccess &board, QString emailId)
{
    QPointer<BoardAccess> guard(&board);
    if (emailId.isEmpty())
        co_return;
    if (const std::optional<data::Email> shown = board.findEmail(emailId)) {
        board.panels()->openEmail(emailId, shown->boardId);
        co_return;
    }
    const std::shared_ptr<BoardData> data = board.data();
    if (!data)
        co_return;
    std::optional<data::Email> email;
    try {
        email = co_await data->emails.fetchEmailById(emailId);
    } catch (const std::exception &error) {
        qCWarning(lcAutopilot) << "Failed to read the e-mail of an autopilot entry:" << error.what();
        co_return;
    }
    if (!guard || !email)
        co_return;
    QString boardId = email->boardId;
    if (boardId.isEmpty()) {
        const QList<data::Board> shown = board.shownColumns();
        if (!shown.isEmpty())
            boardId = shown.first().id;
    }
    std::optional<data::Board> column;
    for (const data::Board &candidate : board.boards()) {
        if (candidate.id == boardId)
            column = candidate;
    }
    if (column && column_kind::isSystem(column->slug)) {
        board.closeSystemColumns();
        co_await board.showOnlySystemColumn(column->slug);
        if (!guard)
            co_return;
    }
    board.panels()->openEmail(emailId, boardId);
}

} // namespace tarvexa
