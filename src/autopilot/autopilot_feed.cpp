/*
 * Drives the activity list and the unreviewed count from three inputs: the enabled flag, the
 * version number and the panel state. The count is fetched when the feed is enabled or the version
 * changes, the list when the panel opens, the tab changes or a newer version arrives while it is
 * open. Requests are coroutines that the setters start without waiting for them. Since the feed
 * may be destroyed while one is suspended, each holds a QPointer to it and checks that before
 * touching members again. List requests are also numbered, so that only the latest may fill the
 * list.
 */
#include "autopilot/autopilot_feed.h"

#include "autopilot/autopilot_log.h"
#include "autopilot/email_navigation.h"
#include "board/board_access.h"
#include "board/card_context.h"
#include "frame/app_services.h"
#include "frame/panel_state.h"
#include "services/backend/autopilot_api.h"
#include "services/backend/backend_client.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace tarvexa {

AutopilotFeed::AutopilotFeed(BoardAccess &board, QObject *parent)
    : QObject(parent)
    , m_board(&board)
    , m_groups(new ActivityGroupList(this))
{
    // The signal does not say which panel changed, so followPanels() compares the open state with
    // the one it knew and ignores the rest.
    connect(board.panels(), &PanelState::changed, this, &AutopilotFeed::followPanels);
    connect(&board, &BoardAccess::cardContextChanged, this, &AutopilotFeed::userTimeFormatChanged);
}

QString AutopilotFeed::userTimeFormat() const
{
    // The board is held weakly and may be gone before the feed, in which case the 24-hour clock is
    // the fallback.
    return m_board ? m_board->cardContext().timeFormat : QStringLiteral("24h");
}

void AutopilotFeed::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    // The feed exists in the header while the autopilot is on; it reads the count once then.
    if (m_enabled)
        fetchCount();
}

void AutopilotFeed::setAutopilotVersion(qint64 version)
{
    if (version == m_version)
        return;
    m_version = version;
    Q_EMIT autopilotVersionChanged();
    if (m_enabled)
        fetchCount();
    // The list is read again only for a version above the highest one already loaded for. With 4
    // seen, version 5 reloads an open list; a drop to 3 and a return to 5 refresh only the count.
    if (m_open && m_version > m_lastVersionSeen) {
        m_lastVersionSeen = m_version;
        loadList();
    }
}

void AutopilotFeed::followPanels()
{
    const bool open = m_board && m_board->panels()->activityOpen();
    if (open == m_open)
        return;
    m_open = open;
    Q_EMIT openChanged();
    // Groups stay while closed and are read again at every opening.
    if (m_open)
        loadList();
}

void AutopilotFeed::close()
{
    if (m_board)
        m_board->panels()->closeActivity();
}

QString AutopilotFeed::filterOfTab() const
{
    // The backend's filter for the "actions" tab is called "executed".
    return m_tab == QLatin1String("skipped") ? QStringLiteral("skipped") : QStringLiteral("executed");
}

void AutopilotFeed::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void AutopilotFeed::setUnreviewedCount(int count)
{
    if (m_unreviewedCount == count)
        return;
    m_unreviewedCount = count;
    Q_EMIT unreviewedCountChanged();
}

void AutopilotFeed::selectTab(const QString &tab)
{
    // Unknown tab names are ignored, as is the tab already shown, so a repeated click sends no
    // request.
    if (tab == m_tab || (tab != QLatin1String("actions") && tab != QLatin1String("skipped")))
        return;
    // The tab must be set before loadList(), which takes its filter from it. Clearing in between
    // keeps the old tab's entries from standing under the new one while the answer is awaited.
    m_tab = tab;
    Q_EMIT tabChanged();
    m_groups->clear();
    loadList();
}

QCoro::Task<void> AutopilotFeed::fetchCount()
{
    QPointer<AutopilotFeed> self(this);
    if (!m_board || !m_board->app() || !m_board->app()->backend)
        co_return;
    try {
        AutopilotApi api(*m_board->app()->backend);
        const JsonReply reply = co_await api.activityCount();
        if (!self)
            co_return;
        if (!reply.ok()) {
            qCWarning(lcAutopilot) << "AutopilotFeed: failed to fetch count:" << reply.status << reply.detail();
            co_return;
        }
        // A missing or non-numeric count reads as 0, and a negative one is raised to 0.
        setUnreviewedCount(std::max(0, reply.body.toObject().value(QLatin1String("count")).toInt(0)));
    } catch (const std::exception &error) {
        qCWarning(lcAutopilot) << "AutopilotFeed: failed to fetch count:" << error.what();
    }
}

QCoro::Task<void> AutopilotFeed::loadList()
{
    QPointer<AutopilotFeed> self(this);
    if (!m_board || !m_board->app() || !m_board->app()->backend)
        co_return;
    // Taking a number makes every earlier request stale. If requests 1 and 2 are both under way,
    // the answer to 1 is dropped whether it comes before or after that of 2.
    const quint64 request = ++m_listRequest;
    const QString tab = m_tab;
    setLoading(true);
    try {
        AutopilotApi api(*m_board->app()->backend);
        const JsonReply reply = co_await api.activity(kListLimit, filterOfTab());
        if (!self)
            co_return;
        // Only the newest request speaks for the tab now shown.
        if (request != m_listRequest) {
            // Loading stays as it is here, because ending it is up to the newer request.
            Q_EMIT staleAnswerDropped();
            co_return;
        }
        if (reply.ok())
            m_groups->setGroups(reply.body.toObject().value(QLatin1String("groups")).toArray(), tab);
        else
            qCWarning(lcAutopilot) << "AutopilotFeed: failed to fetch activity:" << reply.status << reply.detail();
    } catch (const std::exception &error) {
        // The exception may also arrive after the feed was destroyed or a newer request went out,
        // so the same two checks are repeated before any member is used.
        if (!self)
            co_return;
        if (request != m_listRequest) {
            Q_EMIT staleAnswerDropped();
            co_return;
        }
        qCWarning(lcAutopilot) << "AutopilotFeed: failed to fetch activity:" << error.what();
    }
    // A refused or failed request gets here too. Loading ends and the groups listed before stay.
    setLoading(false);
    Q_EMIT listLoaded();
}

void AutopilotFeed::markReviewed(const QString &suggestionId)
{
    reviewOne(suggestionId);
}

void AutopilotFeed::markAllReviewed()
{
    if (!m_markingAll)
        reviewAll();
}

// The id is taken by value because the coroutine needs it again after the await, when a caller's
// string may no longer exist.
QCoro::Task<void> AutopilotFeed::reviewOne(QString suggestionId)
{
    QPointer<AutopilotFeed> self(this);
    if (!m_board || !m_board->app() || !m_board->app()->backend)
        co_return;
    bool taken = false;
    try {
        AutopilotApi api(*m_board->app()->backend);
        taken = co_await api.reviewSuggestion(suggestionId);
        if (!taken)
            qCWarning(lcAutopilot) << "AutopilotFeed: failed to mark reviewed: the backend refused it";
    } catch (const std::exception &error) {
        qCWarning(lcAutopilot) << "AutopilotFeed: failed to mark reviewed:" << error.what();
    }
    // What the backend did not take stays unreviewed on screen too.
    if (!self || !taken)
        co_return;
    m_groups->markReviewed(suggestionId);
    // Lowered locally instead of fetched again, and held at 0: 3 becomes 2, while 0 stays 0.
    setUnreviewedCount(std::max(0, m_unreviewedCount - 1));
}

QCoro::Task<void> AutopilotFeed::reviewAll()
{
    QPointer<AutopilotFeed> self(this);
    if (!m_board || !m_board->app() || !m_board->app()->backend)
        co_return;
    // Set before the first suspension, so a second markAllReviewed() during the request finds it
    // and does nothing.
    m_markingAll = true;
    Q_EMIT markingAllChanged();
    bool taken = false;
    try {
        AutopilotApi api(*m_board->app()->backend);
        taken = co_await api.reviewAll();
        if (!taken)
            qCWarning(lcAutopilot) << "AutopilotFeed: failed to mark all reviewed: the backend refused it";
    } catch (const std::exception &error) {
        qCWarning(lcAutopilot) << "AutopilotFeed: failed to mark all reviewed:" << error.what();
    }
    if (!self)
        co_return;
    if (taken) {
        m_groups->markAllReviewed();
        setUnreviewedCount(0);
    }
    // Reached on refusal and on an exception as well, otherwise one failure would block marking
    // all for good.
    m_markingAll = false;
    Q_EMIT markingAllChanged();
}

void AutopilotFeed::openEntry(const QString &emailId)
{
    if (!m_board)
        return;
    // The navigation runs on by itself if it has to wait for a read. The panel closes without
    // waiting for it.
    navigateToEmail(*m_board, emailId);
    close();
}

} // namespace tarvexa
