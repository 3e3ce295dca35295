/*
 * Steps through a list of delays on one single-shot timer. schedule() starts the next wait and
 * fire() emits due() when it ends; further attempts need another schedule(). While paused the
 * timer keeps running, and an expiry is remembered until the pause ends.
 */
#include "frame/retry_backoff.h"

#include <utility>

namespace tarvexa {

using namespace std::chrono_literals;

RetryBackoff::Delays RetryBackoff::defaultDelays()
{
    return {2s, 4s, 8s, 16s, 32s, 60s};
}

RetryBackoff::RetryBackoff(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RetryBackoff::fire);
}

void RetryBackoff::schedule()
{
    if (m_delays.isEmpty())
        return;
    // With the default delays, attempt 0 waits 2 s and attempt 5 waits 60 s; attempt 6 is held at
    // index 5, 60 s again.
    const auto delay = m_delays.at(std::min<qsizetype>(m_attempt, m_delays.size() - 1));
    ++m_attempt;
    m_dueWhilePaused = false;
    m_timer.start(delay);
    m_pending = true;
    Q_EMIT pendingChanged();
}

void RetryBackoff::reset()
{
    m_timer.stop();
    m_dueWhilePaused = false;
    const bool changed = m_pending || m_attempt != 0;
    m_pending = false;
    m_attempt = 0;
    if (changed)
        Q_EMIT pendingChanged();
}

void RetryBackoff::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    if (!m_paused && std::exchange(m_dueWhilePaused, false))
        fire();
}

void RetryBackoff::fire()
{
    if (!m_pending)
        return;
    if (m_paused) {
        m_dueWhilePaused = true;
        return;
    }
    // Cleared before due(), so a listener may call schedule() from it.
    m_pending = false;
    Q_EMIT pendingChanged();
    Q_EMIT due();
}

} // namespace tarvexa
