/*
 * Ties two background jobs to the session. start() subscribes to session changes and calls
 * follow() once, and follow() then connects or disconnects the channel and starts or stops the
 * heartbeat timer. stop() undoes all of it and also runs on destruction.
 */
#include "frame/session_activity.h"

#include "frame/sync_progress_store.h"
#include "services/session_source.h"

#include <QTimer>

namespace tarvexa {

SessionActivity::SessionActivity(SessionSource *session, SyncProgressStore *sync,
                                 HeartbeatSender heartbeat, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_sync(sync)
    , m_heartbeat(std::move(heartbeat))
    , m_heartbeatTimer(new QTimer(this))
{
    m_heartbeatTimer->setInterval(SyncTiming{}.heartbeatInterval);
    connect(m_heartbeatTimer, &QTimer::timeout, this, [this] { beat(); });
}

SessionActivity::~SessionActivity()
{
    stop();
}

void SessionActivity::setTiming(const SyncTiming &timing)
{
    m_heartbeatTimer->setInterval(timing.heartbeatInterval);
    if (m_sync)
        m_sync->setTiming(timing);
}

bool SessionActivity::heartbeatRunning() const
{
    return m_heartbeatTimer->isActive();
}

void SessionActivity::start()
{
    // A held connection tests true, so a second start() cannot subscribe twice; stop() clears it,
    // which lets start() work again.
    if (!m_session || m_follow)
        return;
    m_follow = connect(m_session, &SessionSource::sessionChanged, this, &SessionActivity::follow);
    follow();
}

void SessionActivity::stop()
{
    disconnect(m_follow);
    m_follow = {};
    m_heartbeatTimer->stop();
    if (m_sync)
        m_sync->disconnectChannel();
}

void SessionActivity::follow()
{
    const auto session = m_session ? m_session->currentSession() : std::nullopt;
    const QString email = session ? session->email() : QString();
    if (email.isEmpty()) {
        m_heartbeatTimer->stop();
        if (m_sync)
            m_sync->disconnectChannel();
        return;
    }
    if (m_sync)
        m_sync->connectTo(email, session->accessToken);
    // A renewed session reconnects the channel but leaves a running timer alone, keeping its
    // rhythm. The first beat is sent by hand because the timer fires only after a full interval.
    if (!m_heartbeatTimer->isActive()) {
        beat();
        m_heartbeatTimer->start();
    }
}

QCoro::Task<void> SessionActivity::beat()
{
    // The session is read afresh for each beat; without a token the beat is skipped.
    const auto session = m_session ? m_session->currentSession() : std::nullopt;
    if (!session || session->accessToken.isEmpty())
        co_return;
    try {
        co_await m_heartbeat();
    } catch (...) {
        // The next period tries again; a missed heartbeat is not worth a word.
    }
}

} // namespace tarvexa
