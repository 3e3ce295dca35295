#pragma once

#include "inbox/live/seen_versions.h"
#include "services/data/realtime_channel.h"
#include "services/data/realtime_client.h"
#include "services/session_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarvexa::data {
struct PostgresChange;
}

namespace tarvexa {

// The user's notification row on the realtime feed: one counter per kind of change, and one
// reaction per counter that rises. The board listens to the signals and re-reads only what
// changed; the two stores are properties that other panels bind to.
//
// Give it a realtime client to share (C++) or a session (QML), from which it makes its own.
class NotificationFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::SessionSource *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY subscribedChanged)
    Q_PROPERTY(bool subscribed READ hasChannel NOTIFY subscribedChanged)
    Q_PROPERTY(qint64 userStateVersion READ userStateVersion NOTIFY userStateVersionChanged)
    Q_PROPERTY(qint64 autopilotVersion READ autopilotVersion NOTIFY autopilotVersionChanged)
public:
    explicit NotificationFeed(QObject *parent = nullptr);
    // Shares `client`; the feed only ever removes channels, never the client.
    explicit NotificationFeed(data::RealtimeClient &client, QObject *parent = nullptr);
    ~NotificationFeed() override;

    SessionSource *session() const { return m_session; }
    void setSession(SessionSource *session);
    data::RealtimeClient *realtimeClient() const { return m_client; }

    QString userId() const { return m_userId; }
    bool hasChannel() const { return !m_channel.isNull(); }
    qint64 userStateVersion() const { return m_seen.userState; }
    qint64 autopilotVersion() const { return m_seen.autopilot; }
    const SeenVersions &seenVersions() const { return m_seen; }

    // Opens "notifications-<user>", replacing a channel that exists. Nothing without a user.
    Q_INVOKABLE void subscribeNotifications(const QString &userId);
    // Before the window goes away: every channel of the client is removed, not only ours, so
    // that no socket outlives the board.
    Q_INVOKABLE void cleanupAllChannels();

    // The reaction to one row, also what the channel's changes run through.
    void applyRow(const data::UserNotification &row);

Q_SIGNALS:
    void sessionChanged();
    void subscribedChanged();
    // The board re-reads its columns.
    void emailsChanged();
    // The pending suggestion count is read again.
    void suggestionsChanged();
    void userStateVersionChanged();
    void autopilotVersionChanged();
    // The unreviewed autopilot count is read again; follows autopilotVersionChanged.
    void autopilotChanged();
    // Every status of the channel, in the names realtime clients report ("SUBSCRIBED", …).
    void subscriptionStatus(const QString &status);

private:
    void onChange(const data::PostgresChange &change);
    void onStatus(data::RealtimeChannel::Status status, const QString &reason);
    void forgetChannel();

    QPointer<SessionSource> m_session;
    std::unique_ptr<data::RealtimeClient> m_ownClient;
    QPointer<data::RealtimeClient> m_client;
    QPointer<data::RealtimeChannel> m_channel;
    QString m_userId;
    SeenVersions m_seen;
};

} // namespace tarvexa
