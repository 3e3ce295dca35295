/*
 * Finds the e-mail on the board or reads it from the data service, settles which column it belongs
 * to, brings that column up if it is a hidden system column, and then opens the e-mail there. The
 * board can disappear during either wait, so it is checked through a QPointer after each one.
 */
#include "autopilot/email_navigation.h"

#include "autopilot/autopilot_log.h"
#include "board/board_access.h"
#include "board/board_data.h"
#include "board/column_kind.h"
#include "frame/panel_state.h"

#include <QPointer>

#include <algorithm>

namespace tarvexa {

QCoro::Task<void> navigateToEmail(BoardAccess &board, QString emailId)
{
    QPointer<BoardAccess> guard(&board);
    if (emailId.isEmpty())
        co_return;
    // A card the page holds may still sit in a closed system column (read earlier, then
    // closed): where it is shown decides, not whether it was read.
    std::optional<data::Email> email = board.findEmail(emailId);
    if (!email) {
        // This local shared pointer keeps the data client alive until the read ends, even if the
        // page goes away meanwhile.
        const std::shared_ptr<BoardData> data = board.data();
        if (!data)
            co_return;
        try {
            email = co_await data->emails.fetchEmailById(emailId);
        } catch (const std::exception &error) {
            qCWarning(lcAutopilot) << "Failed to read the e-mail of an autopilot entry:" << error.what();
            co_return;
        }
        if (!guard || !email)
            co_return;
    }
    const QList<data::Board> shown = board.shownColumns();
    QString boardId = email->boardId;
    // An e-mail without a column opens beside the first one shown. If none is shown either, the id
    // stays empty.
    if (boardId.isEmpty() && !shown.isEmpty())
        boardId = shown.first().id;
    const bool onScreen = std::any_of(shown.cbegin(), shown.cend(),
                                      [&](const data::Board &column) { return column.id == boardId; });
    std::optional<data::Board> column;
    for (const data::Board &candidate : board.boards()) {
        if (candidate.id == boardId)
            column = candidate;
    }
    // Only a system column that is not laid out needs this step. It has to finish before
    // openEmail(), so that the column is there for the e-mail to open beside.
    if (!onScreen && column && column_kind::isSystem(column->slug)) {
        board.closeSystemColumns();
        co_await board.showOnlySystemColumn(column->slug);
        if (!guard)
            co_return;
    }
    board.panels()->openEmail(emailId, boardId);
}

} // namespace tarvexa
