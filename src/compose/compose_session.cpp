/*
 * Opens the compose form as a reply, forward, new message, stored draft or recovered text, and
 * ends it by closing, discarding, saving or deleting. The openers set m_mode and the opened
 * conversation first, then call setShown(true), which derives the recovery context from them, and
 * fill the fields last. The form's request signals arrive in the slots connected in the
 * constructor, while syncForm pushes the session's state back to the form, the shortcuts and the
 * panel. closeCompose empties everything, whereas hideForm keeps the text for later. The
 * coroutines guard the session with a QPointer, since it may be gone after a wait.
 */
#include "compose/compose_session.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/card_context.h"
#include "board/column_kind.h"
#include "compose/compose_bodies.h"
#include "compose/compose_drafts.h"
#include "compose/compose_form.h"
#include "compose/compose_shortcuts.h"
#include "compose/conversation_access.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "frame/panel_state.h"
#include "compose/unsent_recovery.h"

#include <QVariantMap>

#include <exception>

namespace tarvexa {

using compose::ComposeFormData;

namespace {

// Ignores case, so "Fwd: Plan" and "FWD: Plan" both match "fwd:".
bool startsWithCaseless(const QString &text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

// The form, shortcuts, drafts and recovery objects are children of the session and are deleted
// with it. The board and the conversation are held by reference and must outlive it.
ComposeSession::ComposeSession(BoardAccess &board, compose::ConversationAccess &conversation, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_conversation(conversation)
    , m_form(new ComposeForm(this))
    , m_shortcuts(new compose::ComposeShortcuts(this))
    , m_drafts(new ComposeDrafts(board, this))
    , m_unsent(new UnsentRecovery(board, this))
{
    if (AppServices *app = m_board.app())
        m_form->setCatalog(app->catalog);
    connect(m_form, &ComposeForm::sendRequested, this, &ComposeSession::sendEmail);
    connect(m_form, &ComposeForm::saveDraftRequested, this, &ComposeSession::saveDraft);
    connect(m_form, &ComposeForm::discardRequested, this, &ComposeSession::discardCompose);
    connect(m_form, &ComposeForm::closeRequested, this, &ComposeSession::closeCompose);
    connect(m_form, &ComposeForm::deleteDraftRequested, this, &ComposeSession::deleteDraft);
    connect(m_shortcuts, &compose::ComposeShortcuts::triggered, this, &ComposeSession::onShortcut);
    connect(m_unsent, &UnsentRecovery::offerChanged, this, &ComposeSession::unsentChanged);
    connect(m_board.panels(), &PanelState::newEmailRequested, this, [this] { openNewCompose(false); });
    // The stand-alone form closes with the panel (Back, Escape).
    connect(m_board.panels(), &PanelState::changed, this, [this] {
        // syncForm closes the panel itself when the form is hidden. By then m_shown is already
        // false, so a change arriving from there doesn't start a second close.
        if (m_shown && m_mode == QLatin1String("new") && !m_board.panels()->composingNew())
            closeCompose();
    });
}

ComposeSession::~ComposeSession() = default;

// True for forwards as well: anything but "new" counts as long as a message is open.
bool ComposeSession::isReplyMode() const
{
    return m_mode != QLatin1String("new") && m_conversation.openedEmail().has_value();
}

// Gives the owner on whose behalf a mail would go, or an empty string when the user sends as
// themselves. It takes an opened message in a shared column with "write" permission and a known
// owner other than the user. sendEmailTask picks its route by this value.
QString ComposeSession::sendAsUser() const
{
    const auto &opened = m_conversation.openedEmail();
    if (!opened)
        return {};
    const QString boardId = m_conversation.openedBoardId();
    const std::optional<data::Board> column = m_board.column(boardId);
    if (!column || !column_kind::isShared(*column))
        return {};
    if (column->raw.value(QStringLiteral("permission")).toString() != QLatin1String("write"))
        return {};
    // Owners are kept per message id, so one shared column can hold mails of different owners.
    const QString owner = m_board.cardContext().emailOwners.value(opened->id);
    return owner.isEmpty() || owner == m_board.userId() ? QString() : owner;
}

bool ComposeSession::formHasContent() const
{
    return m_form->hasContent();
}

// Call it after m_mode and the opened conversation are settled: the context handed to the watch is
// built here once and isn't updated by a later setMode.
void ComposeSession::setShown(bool shown)
{
    m_shown = shown;
    if (shown) {
        // What is typed from now on survives a crash; the snapshot knows what it answers.
        const auto &opened = m_conversation.openedEmail();
        // For a new message both ids stay empty, even if a conversation happens to be open.
        compose::ComposeContext context{m_board.userId(), {}, {}};
        if (opened && m_mode != QLatin1String("new")) {
            context.inReplyToEmailId = opened->id;
            context.threadId = opened->threadId;
        }
        m_unsent->watch(m_form, context);
    } else {
        m_unsent->unwatch();
    }
    syncForm();
}

void ComposeSession::setMode(const QString &mode)
{
    m_mode = mode;
    syncForm();
}

// The form shows what the session decided; one place keeps the two in step.
void ComposeSession::syncForm()
{
    // Reply mode, sender and draft id are worked out anew on each call, so a change to the mode,
    // conversation or draft reaches the form only once this has run.
    m_form->setMode(m_mode);
    m_form->setReplyMode(isReplyMode());
    m_form->setSendAsUser(sendAsUser());
    m_form->setEditingDraftId(editingDraftId());
    m_form->setSending(m_sending);
    m_form->setSaving(m_saving);
    // Shortcuts rest while the form is shown, so keys typed into it don't trigger them.
    m_shortcuts->setEnabled(!m_shown);
    PanelState *panels = m_board.panels();
    // The panel belongs to the stand-alone form alone. Going from "new" to "reply" takes the
    // second branch and closes it; with no such panel open, nothing is called.
    if (m_shown && m_mode == QLatin1String("new"))
        panels->showNewEmailForm(m_editingDraft.has_value());
    else if (panels->composingNew())
        panels->closeCompose();
    Q_EMIT changed();
}

// Puts the form away without emptying it: fields, m_mode and m_editingDraft stay, which lets
// openNewCompose bring an unfinished new message back.
void ComposeSession::hideForm()
{
    if (!m_shown)
        return;
    m_form->setExtendMode(false);
    m_closeConfirmLocation.clear();
    setShown(false);
}

// Remembers where the close question was asked. discardCompose acts on it: "email" also closes the
// conversation, other values close only the form.
void ComposeSession::askToClose(const QString &location)
{
    m_closeConfirmLocation = location;
    Q_EMIT changed();
}

void ComposeSession::openReply(const QString &mode)
{
    const auto &opened = m_conversation.openedEmail();
    if (!opened)
        return;
    // Anything other than "reply-all" becomes "reply", so m_mode can't take an unknown value from
    // the caller.
    m_mode = mode == QLatin1String("reply-all") ? QStringLiteral("reply-all") : QStringLiteral("reply");
    setShown(true);
    // Recipients, subject and quote are all taken from this message rather than from the opened
    // one, so that they agree with each other.
    const data::Email answered = compose::answeredMessage(*opened, m_conversation.threadEmails(), m_board.userId());
    const compose::ReplyRecipients recipients = compose::replyRecipients(answered, m_mode, m_board.userId());
    m_form->populate({{QStringLiteral("to"), recipients.to},
                      {QStringLiteral("cc"), recipients.cc},
                      {QStringLiteral("bcc"), QStringList()},
                      {QStringLiteral("subject"), compose::replySubject(answered.subject)},
                      {QStringLiteral("body"), compose::quotedReplyBody(answered, m_board.cardContext().display)},
                      {QStringLiteral("showBcc"), false}});
    m_board.refreshBoardLayouts();
}

void ComposeSession::openForward()
{
    const auto &opened = m_conversation.openedEmail();
    if (!opened)
        return;
    m_mode = QStringLiteral("forward");
    m_editingDraft.reset();
    m_closeConfirmLocation.clear();
    setShown(true);
    // The thread's messages as read with their bodies; a saved answer is no message of it.
    QList<data::Email> forwarded = m_conversation.threadEmails();
    // Drafts go before the count is taken: a thread of one mail and one saved answer is forwarded
    // as a single message.
    forwarded.removeIf([](const data::Email &email) { return email.isDraft; });
    if (forwarded.size() > 1) {
        // Oldest first; messages with the same time keep the thread's order.
        std::stable_sort(forwarded.begin(), forwarded.end(),
                         [](const data::Email &a, const data::Email &b) { return a.time < b.time; });
    } else if (forwarded.isEmpty() || forwarded.first().id != opened->id) {
        // Reached when the thread is empty or its single message isn't the opened one, so the
        // forward always contains something.
        forwarded = {*opened};
    }
    m_form->populate({{QStringLiteral("to"), QStringList()},
                      {QStringLiteral("cc"), QStringList()},
                      {QStringLiteral("bcc"), QStringList()},
                      {QStringLiteral("subject"), compose::forwardSubject(opened->subject)},
                      {QStringLiteral("body"), compose::forwardBody(forwarded, m_board.cardContext().display)},
                      {QStringLiteral("showBcc"), false}});
    m_form->refs()->setRefs(compose::forwardedAttachments(forwarded));
    m_board.refreshBoardLayouts();
}

// Whether to resume is decided first, because the steps below overwrite m_shown, m_mode and
// m_editingDraft, on which the answer depends.
void ComposeSession::openNewCompose(bool withAgent)
{
    // A new message put aside by opening an e-mail comes back as it was, not emptied.
    const bool resume = !m_shown && m_mode == QLatin1String("new") && !m_editingDraft && m_form->hasContent();
    if (m_conversation.openedEmail())
        m_conversation.leaveForNewMessage();
    m_editingDraft.reset();
    m_board.closeSystemColumns();
    m_mode = QStringLiteral("new");
    m_closeConfirmLocation.clear();
    setShown(true);
    // When resuming, the fields are left alone; otherwise leftovers of an earlier reply or forward
    // would show up in the new message.
    if (!resume)
        m_form->reset();
    if (withAgent) {
        m_form->setExtendMode(true);
        m_form->insertExtendSpan();
    } else {
        m_form->focusBody();
    }
    m_board.refreshBoardLayouts();
}

// Loads what the draft needs before changing the session, so nothing is half switched during the
// waits. The draft is taken by value as it may be replaced by the fully loaded message.
QCoro::Task<void> ComposeSession::openDraft(data::Email draft)
{
    QPointer<ComposeSession> self(this);
    const std::optional<data::Board> drafts = m_board.columnBySlug(column_kind::kDrafts);
    const QString draftsId = drafts ? drafts->id : QString();
    std::optional<data::Email> repliedTo;
    QList<data::Email> conversation;
    QString mode = QStringLiteral("new");
    const std::shared_ptr<BoardData> data = m_board.data();
    if (data && draft.bodyText.isEmpty() && draft.bodyHtml.isEmpty()) {
        // A card holds no body; the form gets the stored text.
        const std::optional<data::Email> whole = co_await data->emails.fetchEmailById(draft.id);
        if (!self)
            co_return;
        // If the message isn't found, the form opens with what the card holds.
        if (whole)
            draft = *whole;
    }
    if (!draft.inReplyTo.isEmpty() && !draft.threadId.isEmpty()) {
        try {
            // Thrown only to reach the catch below, which lets the draft open as a new message.
            if (!data)
                throw std::runtime_error("Not signed in");
            const QList<data::Email> thread = co_await data->emails.fetchEmailThread(draft.threadId);
            if (!self)
                co_return;
            // The viewer shows the whole conversation, the answered message with it; the draft
            // stays in the list unshown, so that the positions count it.
            for (const data::Email &entry : thread) {
                // saveDraftTask stores the opened message's id as inReplyTo, hence the comparison
                // with id and not with the provider's id.
                if (entry.id == draft.inReplyTo)
                    repliedTo = entry;
            }
            conversation = thread;
        } catch (const std::exception &error) {
            // The draft still opens, as a new message.
            qCWarning(lcInbox) << "Failed to load thread:" << error.what();
        }
        // The mode isn't stored with the draft, so it is inferred, subject first: "Fwd: Plan" with
        // a Cc is a forward, "Re: Plan" with a Cc is a reply-all, and without one a reply.
        if (repliedTo) {
            if (startsWithCaseless(draft.subject, QLatin1String("fwd:")))
                mode = QStringLiteral("forward");
            else if (!draft.ccEmails.isEmpty())
                mode = QStringLiteral("reply-all");
            else
                mode = QStringLiteral("reply");
        } else {
            // The answered message is no longer in the thread: the mode stays "new", and the
            // loaded messages are dropped to match.
            conversation.clear();
        }
    }
    m_board.showOnlySystemColumn(column_kind::kDrafts);
    m_editingDraft = draft;
    m_mode = mode;
    m_closeConfirmLocation.clear();
    // Must precede setShown, which reads the opened message for reply mode and the recovery
    // context. Without an answered message the board is the drafts column, or an empty id if there
    // is none.
    m_conversation.showForDraft(repliedTo, repliedTo ? repliedTo->boardId : draftsId, conversation);
    setShown(true);
    m_form->populate({{QStringLiteral("to"), draft.toEmails},
                      {QStringLiteral("cc"), draft.ccEmails},
                      {QStringLiteral("bcc"), draft.bccEmails},
                      {QStringLiteral("subject"), draft.subject},
                      {QStringLiteral("body"), compose::draftBody(draft.bodyText)},
                      {QStringLiteral("showBcc"), !draft.bccEmails.isEmpty()}});
    m_form->focusBody();
    m_board.refreshBoardLayouts();
}

// The common end after sending, saving, deleting and discarding. It lowers m_saving but not
// m_sending, which sendEmailTask resets itself. m_mode is kept; as the form is now empty, a later
// openNewCompose has nothing to resume.
void ComposeSession::closeCompose()
{
    m_unsent->clear();
    m_form->reset();
    m_editingDraft.reset();
    m_closeConfirmLocation.clear();
    m_saving = false;
    setShown(false);
    m_board.refreshBoardLayouts();
}

void ComposeSession::requestCloseCompose()
{
    if (m_form->hasContent()) {
        // Marks the question as the form's own, so a discard that follows goes through
        // closeCompose and leaves the conversation open.
        m_closeConfirmLocation = QStringLiteral("compose");
        m_form->triggerCloseConfirm();
        Q_EMIT changed();
        return;
    }
    closeCompose();
}

void ComposeSession::discardCompose()
{
    // Read before the location is cleared on the next line, or the viewer's case would never be
    // recognised.
    const bool askedByViewer = m_closeConfirmLocation == QLatin1String("email");
    m_closeConfirmLocation.clear();
    if (askedByViewer) {
        // The answer is dropped with the conversation; its text stays out of the next reply.
        m_unsent->clear();
        m_form->reset();
        m_editingDraft.reset();
        m_conversation.closeEmail();
    } else {
        closeCompose();
    }
}

void ComposeSession::saveDraft()
{
    saveDraftTask();
}

QCoro::Task<void> ComposeSession::saveDraftTask()
{
    QPointer<ComposeSession> self(this);
    // A second save while one is running is ignored; m_saving is set before the first wait, so the
    // test holds.
    if (m_saving || !m_drafts->available())
        co_return;
    m_saving = true;
    syncForm();
    const ComposeFormData form = m_form->formData();
    DraftFields draft;
    draft.userId = m_board.userId();
    draft.subject = form.subject;
    draft.bodyText = form.bodyText;
    draft.to = form.to;
    draft.cc = form.cc;
    draft.bcc = form.bcc;
    if (m_editingDraft)
        draft.draftId = m_editingDraft->id;
    const auto &opened = m_conversation.openedEmail();
    // Replies and forwards keep their link to the conversation, which openDraft needs to show it
    // again; it requires both ids.
    if (m_mode != QLatin1String("new") && opened) {
        draft.inReplyTo = opened->id;
        draft.threadId = opened->threadId;
    }
    const bool saved = co_await m_drafts->save(std::move(draft));
    if (!self)
        co_return;
    // After a failure only the saving flag is lowered; the form stays open with its text.
    if (!saved) {
        m_saving = false;
        syncForm();
        co_return;
    }
    // Also lowers m_saving and forgets the edited draft. The column is reloaded afterwards, so the
    // form doesn't stay open during that request.
    closeCompose();
    co_await m_drafts->reloadColumn();
}

void ComposeSession::deleteDraft(const QString &draftId)
{
    deleteDraftTask(draftId);
}

QCoro::Task<void> ComposeSession::deleteDraftTask(QString draftId)
{
    QPointer<ComposeSession> self(this);
    // Copied before the wait, since m_editingDraft may change meanwhile. Both are empty when no
    // draft is being edited.
    const QString threadId = m_editingDraft ? m_editingDraft->threadId : QString();
    const QString draftBoardId = m_editingDraft ? m_editingDraft->boardId : QString();
    const bool removed = co_await m_drafts->remove(draftId, threadId, draftBoardId);
    // If the removal fails, the form and its conversation stay as they are.
    if (!self || !removed)
        co_return;
    closeCompose();
    co_await m_conversation.closeEmail();
}

ComposeAutosave *ComposeSession::autosave() const
{
    return m_unsent->autosave();
}

bool ComposeSession::unsentOffered() const
{
    return m_unsent->offered();
}

QString ComposeSession::unsentSubject() const
{
    return m_unsent->subject();
}

void ComposeSession::findUnsent()
{
    // Doesn't look for unsent text while the form is in use.
    if (m_shown)
        return;
    m_unsent->find();
}

void ComposeSession::dropUnsent()
{
    m_unsent->drop();
}

void ComposeSession::restoreUnsent()
{
    restoreUnsentTask();
}

// The form comes back as it stood: in its conversation when that is still there, else as a
// new message, with its files when they are still on disk.
QCoro::Task<void> ComposeSession::restoreUnsentTask()
{
    QPointer<ComposeSession> self(this);
    const std::optional<UnsentRecovery::Recovered> recovered = co_await m_unsent->take();
    if (!self || !recovered)
        co_return;
    if (recovered->editedDraft)
        m_editingDraft = recovered->draft;
    if (const std::optional<data::Email> &answered = recovered->answered) {
        // Waits for the conversation to open, so that setShown below finds the answered message
        // and ties the new watch to it.
        co_await m_conversation.openEmail(*answered, answered->boardId, true);
        if (!self)
            co_return;
        const QString &mode = recovered->snapshot.mode;
        // A snapshot marked "new" that still has an answered message becomes a reply, because
        // "new" would cut its link to the conversation.
        m_mode = mode == QLatin1String("new") ? QStringLiteral("reply") : mode;
    } else {
        if (m_conversation.openedEmail())
            m_conversation.leaveForNewMessage();
        m_mode = QStringLiteral("new");
    }
    // Old fields are emptied before the watch starts in setShown, and the snapshot goes in after
    // it, so the restored text is written into a form already being watched.
    m_form->reset();
    setShown(true);
    compose::restoreSnapshot(*m_form, recovered->snapshot);
    m_form->focusBody();
    m_board.refreshBoardLayouts();
}

} // namespace tarvexa
