/*
 * Turns the results of the board's refreshes into an offline state and a spaced series of new
 * attempts. Each refreshFailed(true) starts the single-shot retry timer, whose timeout emits
 * refreshWanted(); the report on that refresh then plans the next wait or ends the series. A
 * second timer only drives the countdown.
 */
#include "inbox/offline_watch.h"

#include "core/logging.h"

#include <algorithm>
#include <cmath>

namespace tarvexa {

using namespace std::chrono_literals;

OfflineWatch::OfflineWatch(QObject *parent)
    : QObject(parent)
    , m_delays{2s, 4s, 8s, 15s, 30s}
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_tick.stop();
        Q_EMIT refreshWanted();
    });
    // The count in the line goes down by the second.
    m_tick.setInterval(250);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        const int seconds = secondsToRetry();
        if (seconds != std::exchange(m_lastSeconds, seconds))
            Q_EMIT secondsToRetryChanged();
    });
}

int OfflineWatch::secondsToRetry() const
{
    if (!m_retry.isActive())
        return 0;
    // Rounded up, so 1200 ms left reads as 2 seconds.
    return int(std::ceil(double(m_retry.remainingTime()) / 1000.0));
}

void OfflineWatch::refreshFailed(bool unreachable)
{
    if (!unreachable) {
        // The service answered, if badly: it is there.
        refreshSucceeded();
        return;
    }
    if (!m_offline) {
        m_offline = true;
        qCWarning(lcInbox) << "[Refresh] The services cannot be reached; trying again";
        Q_EMIT offlineChanged();
    }
    schedule();
}

void OfflineWatch::refreshSucceeded()
{
    m_attempt = 0;
    m_retry.stop();
    m_tick.stop();
    if (!m_offline)
        return;
    m_offline = false;
    qCInfo(lcInbox) << "[Refresh] The services are back";
    Q_EMIT offlineChanged();
    Q_EMIT secondsToRetryChanged();
}

// SUBSCRIBED matters only while offline; any other status matters only while no retry is already
// waiting.
void OfflineWatch::liveStatus(const QString &status)
{
    // Back on the live channel: worth an attempt at once. Lost: worth one to find out.
    if (status == QLatin1String("SUBSCRIBED") ? m_offline : !m_retry.isActive())
        tryNow();
}

// The attempt count is kept: if a forced attempt fails after the 2 s and 4 s waits, the next wait
// is 8 s.
void OfflineWatch::tryNow()
{
    m_retry.stop();
    m_tick.stop();
    Q_EMIT secondsToRetryChanged();
    Q_EMIT refreshWanted();
}

void OfflineWatch::schedule()
{
    // The index stops at the last entry, so the default waits run 2, 4, 8, 15, 30 and then 30 s
    // again.
    const auto delay = m_delays.value(std::min<qsizetype>(m_attempt, m_delays.size() - 1));
    ++m_attempt;
    m_retry.start(delay);
    m_tick.start();
    m_lastSeconds = secondsToRetry();
    Q_EMIT secondsToRetryChanged();
}

} // namespace tarvexa
