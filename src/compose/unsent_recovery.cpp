/*
 * Turns a snapshot kept by the autosave into an offer that is either taken or dropped. find loads
 * it for the current user, drop also clears that user's stored copy, and take only empties the
 * offer before reading the related e-mails.
 */
#include "compose/unsent_recovery.h"

#include "board/board_access.h"
#include "board/board_data.h"

#include <QPointer>

namespace tarvexa {

UnsentRecovery::UnsentRecovery(BoardAccess &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_autosave(new ComposeAutosave({}, this))
{
}

void UnsentRecovery::watch(ComposeForm *form, const compose::ComposeContext &context)
{
    m_autosave->start(form, context);
}

void UnsentRecovery::unwatch()
{
    m_autosave->stop();
}

void UnsentRecovery::clear()
{
    m_autosave->clear();
}

void UnsentRecovery::find()
{
    const QString userId = m_board.userId();
    // With no user known, the current offer stays as it was and no signal is sent.
    if (userId.isEmpty())
        return;
    m_offer = m_autosave->pending(userId);
    Q_EMIT offerChanged();
}

void UnsentRecovery::drop()
{
    m_offer.reset();
    m_autosave->clear(m_board.userId());
    Q_EMIT offerChanged();
}

QCoro::Task<std::optional<UnsentRecovery::Recovered>> UnsentRecovery::take()
{
    QPointer<UnsentRecovery> self(this);
    if (!m_offer)
        co_return std::nullopt;
    Recovered recovered;
    recovered.snapshot = *m_offer;
    // Emptied before the first co_await, so a second take during the reads gets nothing.
    m_offer.reset();
    Q_EMIT offerChanged();
    const compose::ComposeSnapshot &snapshot = recovered.snapshot;
    const std::shared_ptr<BoardData> data = m_board.data();
    if (!snapshot.inReplyToEmailId.isEmpty() && data) {
        if (const std::optional<data::Email> loaded = m_board.findEmail(snapshot.inReplyToEmailId))
            recovered.answered = *loaded;
        else
            recovered.answered = co_await data->emails.fetchEmailById(snapshot.inReplyToEmailId);
        // This object may be destroyed during the read, so self is tested before going on.
        if (!self)
            co_return std::nullopt;
    }
    if (!snapshot.editingDraftId.isEmpty() && data) {
        // Set before the read, so a draft that is not found still shows as edited, with draft left
        // empty.
        recovered.editedDraft = true;
        recovered.draft = co_await data->emails.fetchEmailById(snapshot.editingDraftId);
        if (!self)
            co_return std::nullopt;
    }
    co_return recovered;
}

} // namespace tarvexa
