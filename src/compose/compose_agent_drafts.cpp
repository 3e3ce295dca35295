/*
 * Brings content into the compose form from outside it: a shortcut that opens a reply or a new
 * message for extending, and drafts from the chat agent. The two setters for the agent only store
 * their value and queue one reactToAgent call for the next event loop pass, so a draft and an open
 * request are handled together in either order. reactToAgent takes both, then updates the shown
 * form or opens one, going through openAgentReply for replies. Both coroutines check a QPointer
 * after a wait before they touch the session again.
 */
#include "compose/compose_session.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "compose/compose_form.h"
#include "compose/conversation_access.h"
#include "core/logging.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

// The keyboard's way in (Shift+F, Ctrl/Cmd+Shift+F) and the chat agent's drafts.
namespace tarvexa {

using compose::AgentDraft;

namespace {

// The keys are the ones AttachedRefs::fromVariant reads, so a renamed key has to change in both
// places.
QVariantList refsToVariant(const QList<compose::AttachmentRef> &refs)
{
    QVariantList list;
    for (const compose::AttachmentRef &ref : refs)
        list.append(QVariantMap{{QStringLiteral("provider_message_id"), ref.providerMessageId},
                                {QStringLiteral("attachment_id"), ref.attachmentId},
                                {QStringLiteral("filename"), ref.filename},
                                {QStringLiteral("mime_type"), ref.mimeType},
                                {QStringLiteral("size"), ref.size}});
    return list;
}

} // namespace

void ComposeSession::onShortcut()
{
    if (m_shown)
        return;
    if (!m_conversation.openedEmail()) {
        openNewCompose(true);
        return;
    }
    openReply(QStringLiteral("reply-all"));
    m_form->setExtendMode(true);
    m_form->insertExtendSpan();
}

void ComposeSession::setPendingComposeContent(AgentDraft draft)
{
    // A second draft that arrives before the queued reaction runs replaces the first one whole;
    // the two are not merged.
    m_pendingAgentDraft = std::move(draft);
    if (!m_agentReactionQueued) {
        m_agentReactionQueued = true;
        QTimer::singleShot(0, this, [this] { reactToAgent(); });
    }
}

void ComposeSession::setShouldOpenCompose(bool open)
{
    m_shouldOpen = open;
    // Passing false withdraws a request not yet handled, and a reaction already queued then finds
    // nothing to open.
    if (open && !m_agentReactionQueued) {
        m_agentReactionQueued = true;
        QTimer::singleShot(0, this, [this] { reactToAgent(); });
    }
}

// A full fill passes its whole set of fields, empty ones included; an update leaves out the
// subject, body and attachments the draft does not give. The body is plain text going into an HTML
// field, so it is escaped: a typed < arrives as text and not as the start of a tag.
void ComposeSession::populateFromAgent(const AgentDraft &draft, bool full)
{
    QVariantMap values;
    if (full) {
        values = {{QStringLiteral("to"), draft.to},
                  {QStringLiteral("cc"), draft.cc},
                  {QStringLiteral("bcc"), draft.bcc},
                  {QStringLiteral("subject"), draft.subject},
                  {QStringLiteral("body"), draft.body.toHtmlEscaped()},
                  {QStringLiteral("showBcc"), false}};
    } else {
        values = {{QStringLiteral("to"), draft.to}, {QStringLiteral("cc"), draft.cc}, {QStringLiteral("bcc"), draft.bcc}};
        if (!draft.subject.isEmpty())
            values.insert(QStringLiteral("subject"), draft.subject);
        if (!draft.body.isEmpty())
            values.insert(QStringLiteral("body"), draft.body.toHtmlEscaped());
        // Tests the flag and not the list, so a list given as empty is still passed on.
        if (draft.hasAttachments)
            values.insert(QStringLiteral("attachmentRefs"), refsToVariant(draft.attachments));
        if (!draft.bcc.isEmpty())
            values.insert(QStringLiteral("showBcc"), true);
    }
    m_form->populate(values);
}

// Both stores in one update: a draft fills the form that is there, then a request to open
// shows one (a reply in its conversation, or a new message) and fills that.
QCoro::Task<void> ComposeSession::reactToAgent()
{
    QPointer<ComposeSession> self(this);
    // Cleared before the first wait, so that a draft arriving while this coroutine is suspended
    // queues a reaction of its own.
    m_agentReactionQueued = false;
    std::optional<AgentDraft> draft = std::move(m_pendingAgentDraft);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    m_pendingAgentDraft.reset();
    const bool open = m_shouldOpen;
    m_shouldOpen = false;
    const bool formWasShown = m_shown;
    if (draft && !draft->isEmpty() && formWasShown) {
        populateFromAgent(*draft, false);
        qCInfo(lcInbox) << "Updated compose form with agent content";
        qCDebug(lcInbox) << "Updated compose form with agent content:" << draft->subject;
    }
    // The draft has left the member by now: without an open request and with no form shown, it is
    // dropped. The two must therefore arrive before the same queued call.
    if (!open || formWasShown)
        co_return;
    const AgentDraft content = draft.value_or(AgentDraft{});
    if (content.isReply && !content.replyToEmailId.isEmpty()) {
        co_await openAgentReply(content);
        co_return;
    }
    m_mode = QStringLiteral("new");
    if (m_conversation.openedEmail()) {
        // Closing stores the time read first; the board may be gone by then.
        co_await m_conversation.closeEmail();
        if (!self)
            co_return;
    }
    m_editingDraft.reset();
    setShown(true);
    populateFromAgent(content, true);
    m_form->focusBody();
}

// Takes the draft by value, so the coroutine keeps its own copy across the waits.
QCoro::Task<void> ComposeSession::openAgentReply(AgentDraft draft)
{
    QPointer<ComposeSession> self(this);
    const auto &opened = m_conversation.openedEmail();
    // When the email to answer is already open, lookup and opening are skipped and only the form
    // is filled.
    if (!opened || opened->id != draft.replyToEmailId) {
        std::optional<data::Email> email;
        if (const std::optional<data::Email> loaded = m_board.findEmail(draft.replyToEmailId))
            email = *loaded;
        else if (const std::shared_ptr<BoardData> data = m_board.data())
            email = co_await data->emails.fetchEmailById(draft.replyToEmailId);
        if (!self)
            co_return;
        // With no email to attach the reply to, the agent's text still reaches the user, as a new
        // message.
        if (!email || email->boardId.isEmpty()) {
            qCWarning(lcInbox) << "Could not find email with ID:" << draft.replyToEmailId;
            m_mode = QStringLiteral("new");
            m_editingDraft.reset();
            setShown(true);
            populateFromAgent(draft, true);
            m_form->focusBody();
            co_return;
        }
        const QList<data::Board> shown = m_board.shownColumns();
        QString column;
        for (const data::Board &candidate : shown) {
            if (candidate.id == email->boardId)
                column = candidate.id;
        }
        // An email whose board is not among the shown columns opens in the first one: with A and B
        // shown, an email on C opens in A. With no columns shown, the name stays empty.
        if (column.isEmpty() && !shown.isEmpty())
            column = shown.first().id;
        co_await m_conversation.openEmail(*email, column, true);
        if (!self)
            co_return;
    }
    m_mode = QStringLiteral("reply");
    m_editingDraft.reset();
    setShown(true);
    populateFromAgent(draft, true);
    m_form->focusBody();
}

} // namespace tarvexa
