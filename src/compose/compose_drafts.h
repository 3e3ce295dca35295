#pragma once

#include "services/backend/email_records.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardAccess;

// The user's stored drafts: a form's fields written as a draft row (a new one, or an update
// of the one being edited) through the backend, a draft row removed, and the Drafts column
// kept showing what is stored. The compose session decides when; this is only the storage.
class ComposeDrafts : public QObject
{
    Q_OBJECT
public:
    explicit ComposeDrafts(BoardAccess &board, QObject *parent = nullptr);

    // Whether there is a backend to store drafts with.
    bool available() const;
    // False when the backend refused it (the reason is logged).
    QCoro::Task<bool> save(DraftFields draft);
    // Removes the row and its card; the rest of its conversation, which waited in Drafts with
    // it (`draftBoardId`), goes back to New. False when the row could not be removed.
    QCoro::Task<bool> remove(QString draftId, QString threadId, QString draftBoardId);
    // Reads the Drafts column again, a moment after a save: the backend stores the draft
    // after it answered.
    QCoro::Task<void> reloadColumn();

private:
    BoardAccess &m_board;
};

} // namespace tarvexa
