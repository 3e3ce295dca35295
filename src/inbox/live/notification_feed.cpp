/*
 * Turns updates of one user's row in user_notifications into signals. The client comes from the
 * constructor or from setSession, and subscribeNotifications opens a filtered channel on it, so a
 * client has to be there first. Changes then run through onChange to applyRow, where m_seen
 * decides which counters rose, while onStatus passes the channel's state on as text.
 */
#include "inbox/live/notification_feed.h"

#include "core/logging.h"
#include "services/data/change_binding.h"
#include "services/data/postgres_change.h"
#include "services/data/realtime_client.h"

namespace tarvexa {

namespace {

const QString kChannelPrefix = QStringLiteral("notifications-");

} // namespace

NotificationFeed::NotificationFeed(QObject *parent) : QObject(parent) {}

NotificationFeed::NotificationFeed(data::RealtimeClient &client, QObject *parent)
    : QObject(parent)
    , m_client(&client)
{
}

NotificationFeed::~NotificationFeed()
{
    // The board is gone: nothing may keep pushing into it.
    if (m_client)
        m_client->removeAllChannels();
}

void NotificationFeed::setSession(SessionSource *session)
{
    // A feed built around a shared client has a null session, so setting null on it ends here and
    // keeps that client.
    if (m_session == session)
        return;
    // This has to run while m_client still points to the client the channel was opened on; after
    // the reset there would be nothing left to remove it from. The new client starts without a
    // channel, so subscribeNotifications must be called again.
    forgetChannel();
    m_ownClient.reset();
    m_session = session;
    if (session) {
        m_ownClient = std::make_unique<data::RealtimeClient>(*session);
        m_client = m_ownClient.get();
    } else {
        m_client = nullptr;
    }
    Q_EMIT sessionChanged();
}

void NotificationFeed::subscribeNotifications(const QString &userId)
{
    if (userId.isEmpty() || !m_client)
        return;
    // The new channel exists before the old one goes, so that the client keeps its socket
    // instead of closing it only to open it again; the old one still leaves before the join.
    data::RealtimeChannel *channel = m_client->channel(kChannelPrefix + userId);
    if (m_channel) {
        qCInfo(lcInbox) << "[Notify] Removing existing notification channel";
        // Listeners see subscribed turn false here, with the old userId still in place, before the
        // emission at the end reports the new channel.
        forgetChannel();
    }
    m_userId = userId;
    data::ChangeBinding binding;
    binding.event = QStringLiteral("UPDATE");
    binding.schema = QStringLiteral("public");
    binding.table = QStringLiteral("user_notifications");
    // For user "42" this gives "user_id=eq.42", which limits the updates to that user's row.
    binding.filter = QStringLiteral("user_id=eq.") + userId;
    // The binding and both connections come before subscribe(), so a status reported during the
    // join already finds its slot.
    channel->onPostgresChanges(binding);
    connect(channel, &data::RealtimeChannel::changeReceived, this, &NotificationFeed::onChange);
    connect(channel, &data::RealtimeChannel::statusChanged, this, &NotificationFeed::onStatus);
    m_channel = channel;
    channel->subscribe();
    Q_EMIT subscribedChanged();
}

void NotificationFeed::cleanupAllChannels()
{
    qCInfo(lcInbox) << "[Notify] Cleaning up all channels";
    // Read before m_channel is cleared, because hasChannel() looks at that pointer.
    const bool had = hasChannel();
    m_channel = nullptr;
    if (m_client)
        m_client->removeAllChannels();
    if (had)
        Q_EMIT subscribedChanged();
}

void NotificationFeed::forgetChannel()
{
    if (!m_channel)
        return;
    data::RealtimeChannel *channel = m_channel;
    m_channel = nullptr;
    // Disconnecting before the removal keeps the old channel's closing status away from onStatus,
    // where it could be taken for the status of its replacement.
    disconnect(channel, nullptr, this, nullptr);
    if (m_client)
        m_client->removeChannel(channel);
    Q_EMIT subscribedChanged();
}

void NotificationFeed::onChange(const data::PostgresChange &change)
{
    if (change.record.isEmpty())
        return;
    applyRow(data::UserNotification::fromJson(change.record));
}

// The raised counters are stored before the first signal goes out, so a handler that reads
// userStateVersion or autopilotVersion gets the new value. If only the emails counter rose, from 4
// to 5, only emailsChanged is emitted, and the same row arriving again emits nothing.
void NotificationFeed::applyRow(const data::UserNotification &row)
{
    // Each kind is judged on its own: one row may carry several rises.
    const VersionChanges changes = m_seen.advance(row);
    if (changes.emails) {
        qCInfo(lcInbox) << "[Notify] Emails changed, refreshing boards";
        Q_EMIT emailsChanged();
    }
    if (changes.suggestions) {
        qCInfo(lcInbox) << "[Notify] Suggestions changed, refreshing count";
        Q_EMIT suggestionsChanged();
    }
    if (changes.userState) {
        qCInfo(lcInbox) << "[Notify] User state changed, refreshing SuggestionManager";
        Q_EMIT userStateVersionChanged();
    }
    if (changes.autopilot) {
        qCInfo(lcInbox) << "[Notify] Autopilot activity changed";
        Q_EMIT autopilotVersionChanged();
        Q_EMIT autopilotChanged();
    }
}

// Statuses, errors included, are only logged and passed on; m_channel is not touched here.
void NotificationFeed::onStatus(data::RealtimeChannel::Status status, const QString &reason)
{
    Q_UNUSED(reason)
    const QString text = data::RealtimeChannel::statusText(status);
    qCInfo(lcInbox).noquote() << "[Notify] Subscription status:" << text;
    if (status == data::RealtimeChannel::Status::ChannelError)
        qCCritical(lcInbox) << "[Notify] Subscription error - connection may be unstable";
    else if (status == data::RealtimeChannel::Status::TimedOut)
        qCCritical(lcInbox) << "[Notify] Subscription timed out";
    Q_EMIT subscriptionStatus(text);
}

} // namespace tarvexa
