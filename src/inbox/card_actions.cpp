/*
 * Takes a conversation off the board from one of its cards. trashTask() and completeTask() ask the
 * mail store first and remove cards from BoardContents only after it has answered, so a failed
 * call leaves the board as it was. For a move, the ids it returns decide which cards go, not the
 * clicked card alone. trash() and complete() start the same tasks and drop the result, which suits
 * callers that cannot await.
 */
#include "inbox/card_actions.h"

#include "board/board_data.h"
#include "board/column_kind.h"
#include "core/logging.h"
#include "inbox/board_column.h"
#include "inbox/board_contents.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"

#include <exception>

namespace tarvexa {

namespace {

// The backend drops the moved messages from pending suggestions; the move itself has
// already happened, so nobody waits for this and a failure is only logged.
QCoro::Task<void> tellBackendTrashed(QPointer<BackendClient> backend, QStringList ids)
{
    if (!backend)
        co_return;
    try {
        EmailsApi emails(*backend);
        co_await emails.trash(std::move(ids));
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to remove emails from suggestions:" << error.what();
    }
}

} // namespace

CardActions::CardActions(BoardContents &contents, QObject *parent)
    : QObject(parent)
    , m_contents(contents)
{
}

void CardActions::setServices(std::shared_ptr<BoardData> data, BackendClient *backend)
{
    m_data = std::move(data);
    m_backend = backend;
}

void CardActions::trash(const QString &emailId)
{
    trashTask(emailId);
}

QCoro::Task<bool> CardActions::trashTask(QString emailId)
{
    QPointer<CardActions> self(this);
    // The local copy keeps the BoardData alive through the awaits, even if setServices() puts
    // another one in m_data meanwhile.
    const std::shared_ptr<BoardData> data = m_data;
    const data::Email *found = data ? m_contents.findEmail(emailId) : nullptr;
    if (!found)
        co_return false;
    if (found->isDraft) {
        // Copied before the await, because found points into the board's contents and may not
        // outlive a change to them.
        const QString threadId = found->threadId;
        try {
            co_await data->emails.deleteEmail(emailId);
        } catch (const std::exception &error) {
            qCWarning(lcInbox) << "Failed to delete draft:" << error.what();
            co_return false;
        }
        if (!self)
            co_return false;
        const QSet<QString> gone{emailId};
        m_contents.removeEverywhere(gone);
        // remove() is true only if the thread was in the set, so the cards are told of a change
        // only when there was one.
        if (m_contents.editContext().draftThreads.remove(threadId))
            m_contents.contextChanged();
        co_return true;
    }
    const BoardColumn *trash = m_contents.columnBySlug(column_kind::kTrash);
    if (!trash) {
        qCWarning(lcInbox) << "Trash board not found";
        co_return false;
    }
    try {
        const QStringList moved = co_await data->emails.moveEmailToBoard(emailId, trash->boardId(), 0);
        if (!self)
            co_return false;
        // Started without waiting, and given its own copy of the list, which the next line still
        // needs.
        tellBackendTrashed(m_backend, moved);
        m_contents.removeEverywhere(QSet<QString>(moved.cbegin(), moved.cend()));
        co_return true;
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to move email to trash:" << error.what();
    }
    co_return false;
}

void CardActions::complete(const QString &emailId)
{
    completeTask(emailId);
}

QCoro::Task<bool> CardActions::completeTask(QString emailId)
{
    QPointer<CardActions> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return false;
    const BoardColumn *complete = m_contents.columnBySlug(column_kind::kComplete);
    if (!complete) {
        qCWarning(lcInbox) << "Complete board not found";
        co_return false;
    }
    try {
        const QStringList moved = co_await data->emails.moveEmailToBoard(emailId, complete->boardId(), 0);
        // The move is already stored, so the result is true even when this object is gone; only
        // the board update depends on it.
        if (self)
            m_contents.removeEverywhere(QSet<QString>(moved.cbegin(), moved.cend()));
        co_return true;
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to move email to complete:" << error.what();
    }
    co_return false;
}

} // namespace tarvexa
