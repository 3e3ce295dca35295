/*
 * Stores and removes drafts through the backend and brings the board in line afterwards. The
 * operations are coroutines: they catch backend errors, log them and, apart from reloadColumn(),
 * report failure as false. This object can be destroyed while one is suspended, so those that use
 * the board after a co_await check a QPointer to themselves first.
 */
#include "compose/compose_drafts.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/column_kind.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"

#include <QPointer>
#include <QCoro/QCoroTimer>

#include <exception>

namespace tarvexa {

namespace {

constexpr int kDraftsReloadDelayMs = 500;

} // namespace

ComposeDrafts::ComposeDrafts(BoardAccess &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
}

bool ComposeDrafts::available() const
{
    const AppServices *app = m_board.app();
    return app && app->backend;
}

// The draft is taken by value so that it lives in the coroutine while suspended. No member is
// touched after the co_await, so no guard is needed here.
QCoro::Task<bool> ComposeDrafts::save(DraftFields draft)
{
    AppServices *app = m_board.app();
    if (!app || !app->backend)
        co_return false;
    try {
        EmailsApi emails(*app->backend);
        co_await emails.saveDraft(std::move(draft));
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to save draft:" << error.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ComposeDrafts::remove(QString draftId, QString threadId, QString draftBoardId)
{
    QPointer<ComposeDrafts> self(this);
    // Held as a shared pointer so that the data outlives the suspensions below.
    const std::shared_ptr<BoardData> data = m_board.data();
    if (!data)
        co_return false;
    try {
        co_await data->emails.deleteEmail(draftId);
        if (!self)
            co_return false;
        // Only after the backend has deleted the row; if that throws, the card stays.
        m_board.removeDraft(draftId, threadId);
        const std::optional<data::Board> drafts = m_board.columnBySlug(column_kind::kDrafts);
        const std::optional<data::Board> fresh = m_board.columnBySlug(column_kind::kNew);
        // The conversation moves only when the draft lay in the Drafts column and belongs to a
        // thread.
        if (!threadId.isEmpty() && drafts && fresh && draftBoardId == drafts->id) {
            // A copy, so changes to the column during the awaits below do not disturb the loop.
            const QList<data::Email> waiting = m_board.columnEmails(drafts->id);
            const QString newId = fresh->id;
            for (const data::Email &email : waiting) {
                // Other drafts of the same thread stay in Drafts.
                if (email.threadId != threadId || email.id == draftId || email.isDraft)
                    continue;
                try {
                    co_await data->emails.moveEmailToBoard(email.id, newId, 0);
                } catch (const std::exception &error) {
                    qCWarning(lcInbox) << "Failed to move thread email to new:" << error.what();
                }
                if (!self)
                    co_return false;
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to delete draft:" << error.what();
        co_return false;
    }
    co_return !self.isNull();
}

QCoro::Task<void> ComposeDrafts::reloadColumn()
{
    QPointer<ComposeDrafts> self(this);
    const std::optional<data::Board> drafts = m_board.columnBySlug(column_kind::kDrafts);
    const std::shared_ptr<BoardData> data = m_board.data();
    if (!drafts || !data)
        co_return;
    // Copied before the wait; the fetch and the display below use the same column.
    const QString boardId = drafts->id;
    co_await QCoro::sleepFor(std::chrono::milliseconds(kDraftsReloadDelayMs));
    if (!self)
        co_return;
    try {
        const data::ColumnPage page =
            co_await data->emails.fetchEmailsByBoard(boardId, 0, column_kind::options(column_kind::kDrafts, true));
        if (!self)
            co_return;
        m_board.showColumnPage(boardId, page.emails, page.hasMore);
        m_board.refreshBoardLayouts();
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to reload drafts:" << error.what();
    }
}

} // namespace tarvexa
