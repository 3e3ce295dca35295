/*
 * Holds the one conversation shown in the detail pane: the open e-mail, its board, its thread, its
 * autopilot executions and its loading state. Control comes mostly from the panel state: a change
 * of the opened id reaches followPanels, which finds the e-mail and calls openEmail or closeEmail.
 * openEmail shows the e-mail at once, then fetches the thread, its tags and its executions in turn
 * and hands them to the entry model. Another open or close can overtake these waits, so
 * m_generation is bumped on such changes and compared after a wait, while a QPointer tells whether
 * the object still exists.
 */
#include "viewer/open_conversation.h"

#include "board/board_access.h"
#include "board/board_data.h"
#include "board/card_context.h"
#include "board/column_kind.h"
#include "compose/compose_session.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "frame/panel_state.h"
#include "services/backend/autopilot_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"
#include "services/backend/shared_boards_api.h"
#include "viewer/attachment_downloads.h"
#include "viewer/autopilot_executions.h"
#include "viewer/conversation_tags.h"
#include "viewer/reading_time.h"
#include "viewer/thread_entry_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace tarvexa {

namespace {

// Milliseconds a copied address stays in m_copied.
constexpr int kCopyMarkMs = 2000;

// Reading time is stored without waiting: the user has moved on already.
QCoro::Task<void> storeReadingTime(QPointer<BackendClient> backend, QString emailId, int seconds)
{
    // The backend may have gone, hence the QPointer; a reading of 0 seconds writes nothing.
    if (!backend || seconds <= 0)
        co_return;
    // Failures end in the log: closeEmail waits for this task and must go on to close even when
    // the time could not be stored.
    try {
        EmailsApi emails(*backend);
        co_await emails.recordReadingTime(emailId, seconds);
        qCInfo(lcInbox).noquote() << QStringLiteral("Saved reading time: %1s for email %2").arg(seconds).arg(emailId);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to save reading time:" << error.what();
    }
}

// The coroutine holds the shared pointer, so the board data lives until the request is answered.
// The failure text is a bare pointer read after the wait, so callers must pass text that lasts,
// such as a string literal.
QCoro::Task<void> writeRead(std::shared_ptr<BoardData> data, QString emailId, const char *failure)
{
    if (!data)
        co_return;
    try {
        co_await data->emails.markRead(emailId);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << failure << error.what();
    }
}

} // namespace

// The parts receive a reference to an object still being built: m_opened, m_thread and the other
// state are declared after them and do not exist yet, so a part may keep the reference but not
// read the conversation in its constructor. m_entries must stay declared before m_tags, which is
// given the model.
OpenConversation::OpenConversation(BoardAccess &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_compose(new ComposeSession(board, *this, this))
    , m_entries(new ThreadEntryModel(this))
    , m_reading(new ReadingTime(this))
    , m_tags(new ConversationTags(board, *this, *m_entries, this))
    , m_downloads(new AttachmentDownloads(board, *this, this))
{
    connect(m_board.panels(), &PanelState::openedEmailChanged, this, &OpenConversation::followPanels);
    connect(m_tags, &ConversationTags::changed, this, &OpenConversation::tagsChanged);
    connect(m_downloads, &AttachmentDownloads::finished, this, &OpenConversation::downloadFinished);
    connect(m_downloads, &AttachmentDownloads::failed, this, &OpenConversation::downloadFailed);
    // With an e-mail open, closing goes through requestClose, which protects an answer being
    // written; without one the request goes to the compose form.
    m_board.panels()->setDetailCloser([this] {
        if (m_opened)
            requestClose();
        else
            m_compose->requestCloseCompose();
    });
}

OpenConversation::~OpenConversation()
{
    // The page goes away: nothing is sent for the time read.
    m_reading->cancel();
    // The closer captures this object, so it has to be taken out before the object is gone.
    m_board.panels()->setDetailCloser({});
}

// Nothing open gives an empty string, while an open e-mail with an empty subject gives the board's
// text for that case.
QString OpenConversation::subject() const
{
    if (!m_opened)
        return {};
    return m_opened->subject.isEmpty() ? m_board.cardContext().noSubject : m_opened->subject;
}

QVariantList OpenConversation::allTags() const
{
    return m_tags->allTags();
}

void OpenConversation::followPanels()
{
    const PanelState *panels = m_board.panels();
    const QString id = panels->openedEmailId();
    // openEmail and clearState change m_opened before they touch the panel, so the signal they
    // cause arrives here with equal ids and stops. Without this test an open would start itself
    // again.
    if (id == emailId())
        return;
    if (id.isEmpty()) {
        if (m_opened)
            closeEmail();
        return;
    }
    const QString boardId = panels->openedEmailBoardId();
    if (const std::optional<data::Email> found = m_board.findEmail(id)) {
        openEmail(*found, boardId, false);
        return;
    }
    // Not on the board (a search result, an agent's pick): read it first.
    [](QPointer<OpenConversation> self, QString id, QString boardId) -> QCoro::Task<void> {
        // The lambda captures nothing on purpose: its arguments are copied into the coroutine,
        // whereas captures would die with the temporary lambda at the first wait.
        const std::shared_ptr<BoardData> data = self->m_board.data();
        if (!data)
            co_return;
        const std::optional<data::Email> email = co_await data->emails.fetchEmailById(id);
        // The user may have picked another e-mail during the fetch; the answer counts only while
        // the panel still asks for this id.
        if (self && email && self->m_board.panels()->openedEmailId() == id)
            co_await self->openEmail(*email, boardId, false);
    }(this, id, boardId);
}

void OpenConversation::retryThread()
{
    if (!m_opened || m_loading || !m_threadFailed)
        return;
    // An answer being written stays, as keepCompose is true. openEmail takes the e-mail by value,
    // so it can reset m_opened while it works on its own copy.
    openEmail(*m_opened, m_boardId, true);
}

QCoro::Task<void> OpenConversation::openEmail(data::Email email, QString boardId, bool keepCompose)
{
    QPointer<OpenConversation> self(this);
    // A draft goes to the compose session before anything here changes: the generation, the open
    // e-mail and the reading time stay as they are.
    if (email.isDraft) {
        co_await m_compose->openDraft(email);
        co_return;
    }
    if (m_compose->shown() && !keepCompose)
        m_compose->hideForm();
    endReadingNow();

    // Opening A may give 5 and opening B then 6; when A's thread arrives, its 5 no longer equals
    // m_generation and the answer is dropped.
    const quint64 generation = ++m_generation;
    const QString threadId = email.threadId;
    // Taken before the flag is set below; afterwards the e-mail would look read and the change
    // would not be written.
    const bool wasUnread = !email.isReadInternal;
    email.isReadInternal = true;
    m_opened = email;
    m_boardId = boardId;
    m_thread.clear();
    m_executions.clear();
    m_entries->clear();
    m_entries->setDisplay(m_board.cardContext().display);
    m_entries->setOwners(m_board.cardContext().emailOwners);
    m_loading = true;
    m_threadFailed = false;
    m_board.panels()->openEmail(email.id, boardId);
    Q_EMIT openedChanged();
    Q_EMIT loadingChanged();
    Q_EMIT executionsChanged();

    const std::shared_ptr<BoardData> data = m_board.data();
    if (wasUnread) {
        // The card turns read at once; the row follows without anyone waiting for it.
        m_board.markEmailRead(email.id);
        writeRead(data, email.id, "Failed to mark email as read:");
    }
    m_reading->start(email.id);
    m_board.refreshBoardLayouts();

    QList<data::Email> thread;
    try {
        // Thrown inside the try so that a missing sign-in ends like a failed fetch, with the open
        // e-mail shown alone.
        if (!data)
            throw std::runtime_error("Not signed in");
        const std::optional<data::Board> column = m_board.column(boardId);
        // Threads of a shared column are asked for by board and thread id from the shared boards
        // API; other threads come through the board data.
        if (!threadId.isEmpty() && column && column_kind::isShared(*column)) {
            AppServices *app = m_board.app();
            if (!app || !app->backend)
                throw std::runtime_error("No backend");
            SharedBoardsApi shared(*app->backend);
            const QJsonValue answer = co_await shared.thread(boardId, threadId);
            // The object is tested first, since m_generation may not be read once it is gone.
            if (!self || generation != m_generation)
                co_return;
            for (const QJsonValue &row : answer.toObject().value(QStringLiteral("emails")).toArray())
                thread.append(data::Email::fromJson(row.toObject()));
            // The entry model relies on newest first. The stable sort keeps the answer's order for
            // messages with equal times.
            std::stable_sort(thread.begin(), thread.end(),
                             [](const data::Email &a, const data::Email &b) { return a.time > b.time; });
            for (const data::Email &entry : std::as_const(thread)) {
                if (entry.id != email.id)
                    continue;
                // The fetched row wins field by field and the card fills what the row lacks: a
                // card {a: 1, b: 2} under a row {b: 3} gives {a: 1, b: 3}.
                QJsonObject overlaid = email.toJson();
                for (auto it = entry.raw.begin(); it != entry.raw.end(); ++it)
                    overlaid.insert(it.key(), it.value());
                m_opened = data::Email::fromJson(overlaid);
                // The row may still say unread, because the write started above was not waited
                // for.
                m_opened->isReadInternal = true;
                Q_EMIT openedChanged();
            }
        } else if (!threadId.isEmpty()) {
            thread = co_await data->emails.fetchEmailThread(threadId);
            if (!self || generation != m_generation)
                co_return;
        } else {
            // Cards are read without their bodies: the message is read whole.
            const std::optional<data::Email> whole = co_await data->emails.fetchEmailById(email.id);
            if (!self || generation != m_generation)
                co_return;
            thread = {whole.value_or(email)};
        }
        QStringList ids;
        for (const data::Email &entry : std::as_const(thread))
            ids.append(entry.id);
        const auto tags = co_await data->tags.fetchTagsForEmails(ids);
        if (!self || generation != m_generation)
            co_return;
        m_board.mergeTags(tags);
        // With keepCompose a form is already in use and a saved draft must not replace its
        // content. Otherwise the first draft in the thread is opened.
        if (!keepCompose && !threadId.isEmpty()) {
            const auto draft = std::find_if(thread.cbegin(), thread.cend(), [](const data::Email &e) { return e.isDraft; });
            if (draft != thread.cend()) {
                // A reply saved as a draft opens again with its conversation.
                QTimer::singleShot(0, this, [this, generation, saved = *draft] {
                    // This runs from the event loop, once the thread below is in place; by then
                    // another e-mail may be open or this one closed.
                    if (generation == m_generation)
                        m_compose->openDraft(saved);
                });
            }
        }
    } catch (const std::exception &error) {
        if (!self || generation != m_generation)
            co_return;
        // A missing sign-in, a failed message fetch and a failed tag fetch all end here, and the
        // thread shrinks to the open e-mail.
        qCWarning(lcInbox) << "Failed to load thread:" << error.what();
        thread = {*m_opened};
        m_threadFailed = true;
    }
    // An answer without messages is no failure, but the pane still needs the open e-mail as its
    // entry.
    if (thread.isEmpty())
        thread = {*m_opened};
    m_thread = thread;
    // The open e-mail was marked read before the thread arrived.
    for (data::Email &entry : m_thread) {
        if (entry.id == email.id)
            entry.isReadInternal = true;
    }
    // The rows must exist before the tags are put on them, and loading ends when both are there.
    // The executions come later and do not hold up the thread.
    m_entries->setThread(m_thread, email.id);
    m_tags->publish();
    m_loading = false;
    Q_EMIT loadingChanged();
    co_await loadAutopilotExecutions(email.id);
}

QCoro::Task<void> OpenConversation::loadAutopilotExecutions(QString emailId)
{
    QPointer<OpenConversation> self(this);
    AppServices *app = m_board.app();
    if (!app || !app->backend)
        co_return;
    const quint64 generation = m_generation;
    // The given id is added by itself, so its executions are found even if the thread lacks it;
    // the set absorbs the duplicate.
    QSet<QString> ids{emailId};
    for (const data::Email &entry : std::as_const(m_thread))
        ids.insert(entry.id);
    try {
        AutopilotApi autopilot(*app->backend);
        const JsonReply reply = co_await autopilot.activity(100, QStringLiteral("executed"));
        // A reply that is not ok leaves the executions as they were, while an exception clears
        // them.
        if (!self || generation != m_generation || !reply.ok())
            co_return;
        m_executions = executionsForThread(reply.body.toObject().value(QStringLiteral("groups")).toArray(), ids);
    } catch (const std::exception &error) {
        if (!self || generation != m_generation)
            co_return;
        qCWarning(lcInbox) << "Failed to fetch autopilot executions for email:" << error.what();
        m_executions.clear();
    }
    m_entries->setExecutions(m_executions);
    Q_EMIT executionsChanged();
}

// Stores the time without waiting, unlike closeEmail, since the callers replace the open
// conversation at once. With nothing tracked it does nothing, so it may be called when no e-mail
// is open.
void OpenConversation::endReadingNow()
{
    if (!m_reading->tracking())
        return;
    const ReadingTime::Result read = m_reading->end();
    AppServices *app = m_board.app();
    storeReadingTime(app ? app->backend : nullptr, read.emailId, read.seconds);
}

QCoro::Task<void> OpenConversation::closeEmail()
{
    QPointer<OpenConversation> self(this);
    if (m_reading->tracking()) {
        const quint64 generation = m_generation;
        const ReadingTime::Result read = m_reading->end();
        AppServices *app = m_board.app();
        co_await storeReadingTime(app ? app->backend : nullptr, read.emailId, read.seconds);
        // Another e-mail opened while the time was stored: that one stays open.
        if (!self || generation != m_generation)
            co_return;
    }
    // The state goes before the panel: followPanels then finds both ids empty and does not close a
    // second time.
    clearState();
    m_compose->hideForm();
    m_board.panels()->closeEmail();
    m_board.refreshBoardLayouts();
}

void OpenConversation::clearState()
{
    // Loads still under way now carry an old number, so their answers are dropped.
    ++m_generation;
    m_opened.reset();
    m_boardId.clear();
    m_thread.clear();
    m_executions.clear();
    m_entries->clear();
    m_loading = false;
    m_copied.clear();
    // The signals wait until the fields are reset, so a view reading several properties on one
    // signal sees no half-closed conversation.
    Q_EMIT openedChanged();
    Q_EMIT loadingChanged();
    Q_EMIT executionsChanged();
    Q_EMIT copiedChanged();
}

// Puts the conversation around a draft in place from what the caller passes, without fetching. An
// empty repliedTo leaves no e-mail open and closes the panel. Reading time is ended here but not
// started.
void OpenConversation::showForDraft(std::optional<data::Email> repliedTo, QString boardId, QList<data::Email> thread)
{
    endReadingNow();
    ++m_generation;
    m_opened = std::move(repliedTo);
    m_boardId = boardId;
    m_thread = std::move(thread);
    m_executions.clear();
    m_loading = false;
    if (m_opened) {
        m_board.panels()->openEmail(m_opened->id, boardId);
        m_entries->setThread(m_thread, m_opened->id);
        m_tags->publish();
    } else {
        m_entries->clear();
        m_board.panels()->closeEmail();
    }
    Q_EMIT openedChanged();
    Q_EMIT loadingChanged();
    Q_EMIT executionsChanged();
}

// Leaves the compose form alone, unlike closeEmail, which hides it.
void OpenConversation::leaveForNewMessage()
{
    endReadingNow();
    clearState();
    m_board.panels()->closeEmail();
}

void OpenConversation::requestClose()
{
    if (m_compose->shown() && m_compose->formHasContent()) {
        m_compose->askToClose(QStringLiteral("email"));
        return;
    }
    closeEmail();
}

void OpenConversation::markRead(const QString &emailId)
{
    // Works on the loaded thread only; an unknown id or an entry already read returns early, so
    // repeated calls while scrolling send one request. The flag is then set in m_thread, in the
    // model's own copy and on the board before the backend is told.
    const auto entry = std::find_if(m_thread.begin(), m_thread.end(), [&](const data::Email &e) { return e.id == emailId; });
    if (entry == m_thread.end() || entry->isReadInternal)
        return;
    entry->isReadInternal = true;
    m_entries->markRead(emailId);
    m_board.markEmailRead(emailId);
    writeRead(m_board.data(), emailId, "Failed to mark thread email as read:");
}

void OpenConversation::trash()
{
    trashTask();
}

void OpenConversation::complete()
{
    completeTask();
}

QCoro::Task<void> OpenConversation::trashTask()
{
    QPointer<OpenConversation> self(this);
    if (!m_opened)
        co_return;
    const QString id = m_opened->id;
    const bool moved = co_await m_board.trashThread(id);
    // Closes only if the move succeeded and the same e-mail is still open; the user may have gone
    // on to another during the wait.
    if (self && moved && emailId() == id)
        co_await closeEmail();
}

QCoro::Task<void> OpenConversation::completeTask()
{
    QPointer<OpenConversation> self(this);
    if (!m_opened)
        co_return;
    const QString id = m_opened->id;
    const bool moved = co_await m_board.completeThread(id);
    if (self && moved && emailId() == id)
        co_await closeEmail();
}

void OpenConversation::addTag(const QString &tagId, const QString &emailId)
{
    m_tags->add(tagId, emailId);
}

void OpenConversation::removeTag(const QString &tagId, const QString &emailId)
{
    m_tags->remove(tagId, emailId);
}

QVariantList OpenConversation::tagSuggestions(const QString &emailId, const QString &query) const
{
    return m_tags->suggestions(emailId, query);
}

void OpenConversation::copyAddress(const QString &address)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(address);
    // An address is listed once, however often it is copied.
    if (!m_copied.contains(address)) {
        m_copied.append(address);
        Q_EMIT copiedChanged();
    }
    // Each copy starts its own timer. If an earlier timer or clearState has already removed the
    // address, removeAll returns 0 and no signal goes out.
    QTimer::singleShot(kCopyMarkMs, this, [this, address] {
        if (m_copied.removeAll(address) > 0)
            Q_EMIT copiedChanged();
    });
}

void OpenConversation::saveAttachment(const QString &emailId, const QString &attachmentId)
{
    m_downloads->save(emailId, attachmentId);
}

void OpenConversation::openNeighbour(int step)
{
    if (!m_opened)
        return;
    // Moves by asking the panel for the neighbour's id; followPanels then does the opening. With
    // three ids and the last one open, at is 2 and a step of +1 gives 3, which is out of range, so
    // nothing happens.
    const QStringList ids = m_board.columnEmailIds(m_boardId);
    const qsizetype at = ids.indexOf(m_opened->id);
    if (at < 0)
        return;
    const qsizetype next = at + step;
    if (next >= 0 && next < ids.size())
        m_board.panels()->openEmail(ids.at(next), m_boardId);
}

} // namespace tarvexa
