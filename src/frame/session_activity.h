#pragma once

#include "frame/sync_timing.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

#include <functional>

class QTimer;

namespace tarvexa {

class SessionSource;
class SyncProgressStore;

// What runs in the background while someone is signed in: the sync progress channel and the
// activity heartbeat. Both follow the session: a new or renewed session reconnects the channel
// with its token, signing out stops both.
class SessionActivity : public QObject
{
    Q_OBJECT
public:
    using HeartbeatSender = std::function<QCoro::Task<bool>()>;

    SessionActivity(SessionSource *session, SyncProgressStore *sync, HeartbeatSender heartbeat,
                    QObject *parent = nullptr);
    ~SessionActivity() override;

    void setTiming(const SyncTiming &timing);
    bool heartbeatRunning() const;

    // Reads the session once now; afterwards every sessionChanged is followed.
    void start();
    void stop();

private:
    void follow();
    QCoro::Task<void> beat();

    QPointer<SessionSource> m_session;
    QPointer<SyncProgressStore> m_sync;
    HeartbeatSender m_heartbeat;
    QTimer *m_heartbeatTimer;
    QMetaObject::Connection m_follow;
};

} // namespace tarvexa
