/*
 * Keeps the shown suggestion, its buttons and the board highlight in step with the user's focus
 * row. Opening the chat or setting the user runs initialCheck(), and later version changes run
 * poll(); both read the focus and pass a focused id to load(), which publishes the result through
 * setSuggestion(). Nothing is followed unless the chat is open and a user is set. The coroutines
 * can outlive the object, so after an await they test a QPointer before touching members, and
 * load() also tests its ticket. A press raises the busy flag, which a later poll or closing the
 * chat lowers.
 */
#include "suggestions/suggestion_manager.h"

#include "core/json_util.h"
#include "frame/pending_agent_message.h"
#include "services/backend/activity_api.h"
#include "services/data/table_client.h"
#include "suggestions/suggestion_highlight.h"
#include "suggestions/suggestion_tables.h"
#include "suggestions/suggestions_log.h"

#include <QPointer>

namespace tarvexa {

SuggestionManager::SuggestionManager(std::shared_ptr<data::TableClient> tables, BackendClient &backend,
                                     PendingAgentMessage &messages, SuggestionHighlight &highlight,
                                     QObject *parent)
    : QObject(parent)
    , m_tables(std::move(tables))
    , m_backend(backend)
    , m_messages(messages)
    , m_highlight(highlight)
{
}

SuggestionManager::~SuggestionManager()
{
    // The highlight is held by reference and must outlive the manager; clearing it here leaves no
    // suggestion published without an owner.
    m_highlight.clear();
}

void SuggestionManager::setUserId(const QString &userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    Q_EMIT userIdChanged();
    // Does nothing while the chat is closed or the id is empty; setChatOpen() makes the same call,
    // so the two may be set in either order.
    startFollowing();
}

void SuggestionManager::setUserLanguage(const QString &language)
{
    if (m_userLanguage == language)
        return;
    m_userLanguage = language;
    Q_EMIT userLanguageChanged();
}

void SuggestionManager::setChatOpen(bool open)
{
    if (m_chatOpen == open)
        return;
    m_chatOpen = open;
    Q_EMIT chatOpenChanged();
    if (open) {
        startFollowing();
    } else {
        // Outdates a load still in flight before the state is cleared, so its late answer can't
        // bring the suggestion back.
        ++m_loadTicket;
        // Forgetting the id makes a poll after reopening treat the same focus as new.
        m_lastFocusedId.clear();
        setButtons({});
        clearSuggestion();
        setBusy(false);
    }
    // buttonsShown also depends on m_chatOpen, so its notification is needed even when the button
    // list itself did not change.
    Q_EMIT buttonsChanged();
}

void SuggestionManager::setUserStateVersion(qint64 version)
{
    if (m_userStateVersion == version)
        return;
    m_userStateVersion = version;
    Q_EMIT userStateVersionChanged();
    // The version serves as a change signal and its value is not sent with the read; zero or less
    // is stored without polling.
    if (version > 0 && following())
        poll();
}

QVariantList SuggestionManager::buttons() const
{
    return m_buttons.toVariantList();
}

QString SuggestionManager::suggestionId() const
{
    return m_suggestion.value(QStringLiteral("id")).toString();
}

void SuggestionManager::startFollowing()
{
    if (following())
        initialCheck();
}

void SuggestionManager::refreshUserState()
{
    poll();
}

QCoro::Task<void> SuggestionManager::initialCheck()
{
    QPointer<SuggestionManager> self(this);
    const QString userId = m_userId;
    const std::shared_ptr<data::TableClient> tables = m_tables;
    try {
        const std::optional<suggestions::UserFocus> focus = co_await suggestions::readUserFocus(*tables, userId);
        if (!self || !following() || !focus)
            co_return;
        // The field may hold something other than a list, in which case the current buttons stay
        // as they are.
        if (focus->actionButtons.isArray()) {
            qCInfo(lcSuggestions) << "SuggestionManager: Found existing action buttons:" << focus->actionButtons.toArray().size();
            setButtons(focus->actionButtons.toArray());
        }
        if (!focus->suggestionId.isEmpty()) {
            qCInfo(lcSuggestions) << "SuggestionManager: Found existing focused suggestion:" << focus->suggestionId;
            // Set before the load, so a poll that finds the same focus in the meantime does not
            // start a second one.
            m_lastFocusedId = focus->suggestionId;
            co_await load(focus->suggestionId);
        }
    } catch (const std::exception &error) {
        if (self)
            qCWarning(lcSuggestions) << "SuggestionManager: Error checking existing focus:" << error.what();
    }
}

QCoro::Task<void> SuggestionManager::poll()
{
    QPointer<SuggestionManager> self(this);
    if (!following())
        co_return;
    std::optional<suggestions::UserFocus> focus;
    const std::shared_ptr<data::TableClient> tables = m_tables;
    try {
        focus = co_await suggestions::readUserFocus(*tables, m_userId);
    } catch (const std::exception &) {
        co_return; // a failed poll keeps what is shown; the next change polls again
    }
    if (!self || !following())
        co_return;
    const QString focused = focus ? focus->suggestionId : QString();
    // A missing row or a value that is not a list becomes an empty array, which takes the old
    // buttons away.
    const QJsonArray buttons = focus ? focus->actionButtons.toArray() : QJsonArray();
    if (json::compact(buttons) != json::compact(m_buttons)) {
        setButtons(buttons);
        // New buttons mean there is something to answer again, so the wait begun by a press ends
        // here. An empty list leaves the flag up.
        if (!buttons.isEmpty())
            setBusy(false);
        qCInfo(lcSuggestions) << "SuggestionManager [poll]: Action buttons updated:" << buttons.size();
    }
    if (focused == m_lastFocusedId)
        co_return;
    m_lastFocusedId = focused;
    if (!focused.isEmpty()) {
        co_await load(focused);
    } else {
        // With the focus gone, a load still running for the former suggestion must not set it
        // again.
        ++m_loadTicket;
        clearSuggestion();
        setBusy(false);
    }
}

QCoro::Task<void> SuggestionManager::load(QString suggestionId)
{
    QPointer<SuggestionManager> self(this);
    // If load A takes ticket 1 and load B takes ticket 2, an answer for A arriving last finds 1 !=
    // 2 and is dropped.
    const quint64 ticket = ++m_loadTicket;
    // Tests self first, because reading m_loadTicket goes through the object.
    auto current = [&] { return self && ticket == m_loadTicket; };
    const std::shared_ptr<data::TableClient> tables = m_tables;
    QJsonObject row;
    try {
        row = co_await suggestions::readSuggestion(*tables, suggestionId);
    } catch (const std::exception &error) {
        if (!current())
            co_return;
        qCWarning(lcSuggestions) << "SuggestionManager: Failed to load suggestion:" << error.what();
        clearSuggestion();
        co_return;
    }
    if (!current())
        co_return;
    // A focus can point at a suggestion that has already been dealt with; it is cleared instead of
    // being offered again.
    if (row.value(QStringLiteral("status")).toString() != QLatin1String("pending")) {
        qCInfo(lcSuggestions) << "SuggestionManager: Ignoring non-pending suggestion:" << suggestionId;
        clearSuggestion();
        co_return;
    }
    QList<data::Email> emails;
    try {
        emails = co_await suggestions::readIncludedEmails(*tables, suggestionId);
    } catch (const std::exception &error) {
        if (!current())
            co_return;
        // Carries on with an empty list: the suggestion is still shown, but setSuggestion() clears
        // the highlight.
        qCWarning(lcSuggestions) << "SuggestionManager: Failed to load suggestion emails:" << error.what();
    }
    if (!current())
        co_return;
    QStringList emailIds;
    QStringList threadIds;
    for (const data::Email &email : std::as_const(emails)) {
        emailIds.append(email.id);
        // Threads are listed once, in order of first appearance: e-mails with keys T1, T1, T2 give
        // three e-mail ids and two thread ids.
        if (!threadIds.contains(email.threadKey()))
            threadIds.append(email.threadKey());
    }
    // Without tool calls, at(0) yields an undefined value and the tool name is logged as an empty
    // string.
    qCInfo(lcSuggestions) << "SuggestionManager: Loaded suggestion:" << suggestionId
                          << row.value(QStringLiteral("tool_calls")).toArray().at(0).toObject().value(QStringLiteral("tool")).toString()
                          << emails.size();
    setSuggestion(row, emailIds, threadIds);
}

void SuggestionManager::setSuggestion(const QJsonObject &row, const QStringList &emailIds, const QStringList &threadIds)
{
    m_suggestion = row;
    Q_EMIT suggestionChanged();
    if (emailIds.isEmpty()) {
        m_highlight.clear();
        return;
    }
    m_highlight.publish(row.value(QStringLiteral("id")).toString(), emailIds, threadIds,
                        SuggestionHighlight::targetSlugOf(row.value(QStringLiteral("tool_calls")).toArray()));
    qCInfo(lcSuggestions) << "SuggestionManager: Updated highlights for" << emailIds.size() << "emails";
}

void SuggestionManager::clearSuggestion()
{
    if (!m_suggestion.isEmpty()) {
        m_suggestion = {};
        Q_EMIT suggestionChanged();
    }
    // Runs even when no suggestion is held, so the highlight is reset in either case.
    m_highlight.clear();
}

void SuggestionManager::setButtons(const QJsonArray &buttons)
{
    if (buttons == m_buttons)
        return;
    m_buttons = buttons;
    Q_EMIT buttonsChanged();
}

void SuggestionManager::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QString SuggestionManager::text(const char *english, const char *swedish) const
{
    // Languages other than "sv" fall back to English. The literals are read as UTF-8 for the
    // Swedish letters.
    return QString::fromUtf8(m_userLanguage == QLatin1String("sv") ? swedish : english);
}

void SuggestionManager::press(const QString &buttonId)
{
    pressTask(buttonId);
}

QCoro::Task<void> SuggestionManager::pressTask(QString buttonId)
{
    QPointer<SuggestionManager> self(this);
    // Ignores further presses until the earlier one is answered, so a double click posts one
    // message.
    if (m_busy)
        co_return;
    // Copied before the awaits below, during which a poll may replace m_suggestion.
    const QString id = suggestionId();
    if (buttonId == QLatin1String("accept")) {
        if (id.isEmpty())
            co_return;
        qCInfo(lcSuggestions) << "SuggestionManager: Accept clicked for suggestion:" << id;
        setBusy(true);
        m_messages.postAgentMessage(text("Execute the suggestion, then get the next one.",
                                         "Utför förslaget och hämta sedan nästa."));
    } else if (buttonId == QLatin1String("reject")) {
        if (id.isEmpty())
            co_return;
        qCInfo(lcSuggestions) << "SuggestionManager: Reject clicked for suggestion:" << id;
        setBusy(true);
        // Chosen before the awaits, so the wording follows the language at the time of the press.
        const QString message = text("Skip this one. Get the next suggestion.", "Hoppa över detta. Hämta nästa förslag.");
        const std::shared_ptr<data::TableClient> tables = m_tables;
        try {
            co_await suggestions::rejectSuggestion(*tables, id);
        } catch (const std::exception &error) {
            // A failed write is logged and the steps go on, so the agent is still asked for the
            // next suggestion.
            qCWarning(lcSuggestions) << "SuggestionManager: Failed to reject suggestion:" << error.what();
        }
        if (!self)
            co_return;
        bool cleared = false;
        try {
            // Built after the check on self, since m_backend is reached through the object.
            ActivityApi activity(m_backend);
            cleared = co_await activity.clearActionButtons();
        } catch (const std::exception &error) {
            qCWarning(lcSuggestions) << "SuggestionManager: Failed to clear user_state:" << error.what();
        }
        if (!self)
            co_return;
        if (cleared)
            qCInfo(lcSuggestions) << "SuggestionManager: Cleared user_state after reject";
        else
            qCWarning(lcSuggestions) << "SuggestionManager: Failed to clear user_state:" << "refused";
        // Posted last, once both backend steps have ended, whether they succeeded or not.
        m_messages.postAgentMessage(message);
    } else {
        // Other ids need no loaded suggestion; the id itself goes into the message, so "later" is
        // posted as "User chose: later".
        qCInfo(lcSuggestions) << "SuggestionManager: Custom button clicked:" << buttonId;
        setBusy(true);
        m_messages.postAgentMessage(QStringLiteral("User chose: ") + buttonId);
    }
}

} // namespace tarvexa
