#pragma once

#include "compose/compose_autosave.h"
#include "services/data/email.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

namespace tarvexa {

class BoardAccess;

// A message an earlier run left unsent (after a crash or a kill): the autosave keeps the open
// form on disk while it shows, and the next start offers it back, restores it or drops it.
class UnsentRecovery : public QObject
{
    Q_OBJECT
public:
    // An offered message with what it came from, read again for the form to go back into.
    struct Recovered
    {
        compose::ComposeSnapshot snapshot;
        // The e-mail it answered, when that is still there.
        std::optional<data::Email> answered;
        // Whether it edited a stored draft; `draft` is that draft when it is still there.
        bool editedDraft = false;
        std::optional<data::Email> draft;
    };

    explicit UnsentRecovery(BoardAccess &board, QObject *parent = nullptr);

    ComposeAutosave *autosave() const { return m_autosave; }
    bool offered() const { return m_offer.has_value(); }
    QString subject() const { return m_offer ? m_offer->subject : QString(); }

    // While the form shows, what is typed in it is kept on disk; the snapshot knows what the
    // form answers.
    void watch(ComposeForm *form, const compose::ComposeContext &context);
    // The form hides: what it holds is written one last time and kept.
    void unwatch();
    // The message was sent, saved as a draft or discarded: nothing of it is kept.
    void clear();

    // Looks for what an earlier run of the signed-in user left.
    void find();
    // The offer is declined: the message is gone for good.
    void drop();
    // Takes the offer and reads what it answered and the draft it edited; none without an
    // offer, or when this object went away meanwhile.
    QCoro::Task<std::optional<Recovered>> take();

Q_SIGNALS:
    void offerChanged();

private:
    BoardAccess &m_board;
    ComposeAutosave *m_autosave;
    std::optional<compose::ComposeSnapshot> m_offer;
};

} // namespace tarvexa
