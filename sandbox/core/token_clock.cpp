/*
 * Adds an adjustable offset to the system time on each read, so a change takes effect at once.
 */
#include "core/token_clock.h"

#include <QDateTime>

namespace tarvexa::sandbox {

qint64 TokenClock::nowSeconds() const
{
    return QDateTime::currentSecsSinceEpoch() + m_offsetSeconds;
}

qint64 TokenClock::nowMSecs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_offsetSeconds * 1000;
}

void TokenClock::setOffsetSeconds(qint64 seconds)
{
    if (seconds == m_offsetSeconds)
        return;
    // Stored before the signal, so directly connected slots already read the new time.
    m_offsetSeconds = seconds;
    Q_EMIT moved();
}

} // namespace tarvexa::sandbox
