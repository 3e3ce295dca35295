#pragma once

#include "compose/agent_draft.h"
#include "services/data/email.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

Q_MOC_INCLUDE("compose/compose_form.h")

namespace tarvexa {

class BoardAccess;
class ComposeAutosave;
class ComposeDrafts;
class ComposeForm;
class UnsentRecovery;

namespace compose {
class ComposeShortcuts;
class ConversationAccess;
struct ComposeFormData;
}

// The board's one compose state: whether the form shows and as what (a new message, a reply,
// a reply to all, a forward, a stored draft), and everything done with it: drafts stored
// (`ComposeDrafts` holds the storage), sending (plain, with files, on behalf of a shared
// board's owner), the agent's drafts poured into it, and a message an earlier run left unsent
// (`UnsentRecovery`). The form itself outlives its views, so moving the detail pane to another
// column loses nothing typed.
class ComposeSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board for its detail pane")
    Q_PROPERTY(tarvexa::ComposeForm *form READ form CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool isReplyMode READ isReplyMode NOTIFY changed)
    Q_PROPERTY(QString sendAsUser READ sendAsUser NOTIFY changed)
    Q_PROPERTY(QString editingDraftId READ editingDraftId NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString closeConfirmLocation READ closeConfirmLocation NOTIFY changed)
    // The blocking alert of a failed send; empty while there is none.
    Q_PROPERTY(QString sendFailure READ sendFailure NOTIFY sendFailureChanged)
    // The failure was the network's: the alert offers to send again.
    Q_PROPERTY(bool sendRetryable READ sendRetryable NOTIFY sendFailureChanged)
    // A message an earlier run left unsent (after a crash or a kill), offered back; its subject.
    Q_PROPERTY(bool unsentOffered READ unsentOffered NOTIFY unsentChanged)
    Q_PROPERTY(QString unsentSubject READ unsentSubject NOTIFY unsentChanged)
public:
    ComposeSession(BoardAccess &board, compose::ConversationAccess &conversation, QObject *parent = nullptr);
    ~ComposeSession() override;

    ComposeForm *form() const { return m_form; }
    bool shown() const { return m_shown; }
    QString mode() const { return m_mode; }
    bool isReplyMode() const;
    QString sendAsUser() const;
    QString editingDraftId() const { return m_editingDraft ? m_editingDraft->id : QString(); }
    const std::optional<data::Email> &editingDraft() const { return m_editingDraft; }
    bool sending() const { return m_sending; }
    bool saving() const { return m_saving; }
    QString closeConfirmLocation() const { return m_closeConfirmLocation; }
    QString sendFailure() const { return m_sendFailure; }
    bool sendRetryable() const { return m_sendRetryable; }
    bool formHasContent() const;
    bool unsentOffered() const;
    QString unsentSubject() const;
    ComposeAutosave *autosave() const;

    Q_INVOKABLE void openReply(const QString &mode);
    Q_INVOKABLE void openForward();
    Q_INVOKABLE void openNewCompose(bool withAgent);
    QCoro::Task<void> openDraft(data::Email draft);
    Q_INVOKABLE void closeCompose();
    Q_INVOKABLE void requestCloseCompose();
    Q_INVOKABLE void discardCompose();
    Q_INVOKABLE void saveDraft();
    QCoro::Task<void> saveDraftTask();
    Q_INVOKABLE void deleteDraft(const QString &draftId);
    QCoro::Task<void> deleteDraftTask(QString draftId);
    Q_INVOKABLE void sendEmail(bool complete);
    QCoro::Task<void> sendEmailTask(bool complete);
    // Looks for what an earlier run left unsent; the board calls it once the user is known.
    Q_INVOKABLE void findUnsent();
    Q_INVOKABLE void restoreUnsent();
    QCoro::Task<void> restoreUnsentTask();
    Q_INVOKABLE void dropUnsent();
    // The alert was read; "send again" runs the same send once more.
    Q_INVOKABLE void dismissSendFailure();
    Q_INVOKABLE void retrySend();

    // Another e-mail opens: the form hides, keeps what it holds and leaves agent mode.
    void hideForm();
    // The viewer's ✕ while an answer holds text: the question moves into the viewer.
    void askToClose(const QString &location);

    // The two stores the chat agent sets; the board reacts to both in one update.
    void setPendingComposeContent(compose::AgentDraft draft);
    void setShouldOpenCompose(bool open);

Q_SIGNALS:
    void changed();
    void sendFailureChanged();
    void unsentChanged();
    // The agent's instructions from the form, for the chat to post.
    void agentRequest(const QString &message);

private:
    void setShown(bool shown);
    void setMode(const QString &mode);
    void syncForm();
    void onShortcut();
    QCoro::Task<void> reactToAgent();
    QCoro::Task<void> openAgentReply(compose::AgentDraft draft);
    void populateFromAgent(const compose::AgentDraft &draft, bool full);
    QCoro::Task<void> moveThreadToComplete(QString threadId);
    QCoro::Task<void> reloadSharedBoard(QString boardId);

    BoardAccess &m_board;
    compose::ConversationAccess &m_conversation;
    ComposeForm *m_form;
    compose::ComposeShortcuts *m_shortcuts;
    ComposeDrafts *m_drafts;
    UnsentRecovery *m_unsent;
    bool m_shown = false;
    QString m_mode = QStringLiteral("reply");
    std::optional<data::Email> m_editingDraft;
    bool m_sending = false;
    bool m_saving = false;
    bool m_lastSendComplete = false;
    QString m_closeConfirmLocation;
    QString m_sendFailure;
    bool m_sendRetryable = false;
    std::optional<compose::AgentDraft> m_pendingAgentDraft;
    bool m_shouldOpen = false;
    bool m_agentReactionQueued = false;
};

} // namespace tarvexa
