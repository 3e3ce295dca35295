/*
 * Holds the state of one column's read as its owner reports it through setReading(), fail() and
 * succeed(). It does no reading itself: the retry timer and tryAgain() only emit readWanted().
 */
#include "inbox/column_read_state.h"

#include "frame/retry_backoff.h"

namespace tarvexa {

using namespace std::chrono_literals;

ColumnReadState::ColumnReadState(QObject *parent)
    : QObject(parent)
    , m_retry(new RetryBackoff(this))
{
    // A column is one small read: sooner than a whole board, and still further apart each time.
    m_retry->setDelays({1s, 2s, 4s, 8s, 16s, 30s});
    connect(m_retry, &RetryBackoff::due, this, [this] {
        if (!m_reading)
            Q_EMIT readWanted();
    });
}

void ColumnReadState::fail(const QString &errorKey)
{
    m_errorKey = errorKey;
    m_reading = false;
    m_retry->schedule();
    Q_EMIT changed();
}

void ColumnReadState::succeed()
{
    m_retry->reset();
    // The retries are reset first in any case; the signal is sent only if a failure or a running
    // read has ended.
    if (m_errorKey.isEmpty() && !m_reading)
        return;
    m_errorKey.clear();
    m_reading = false;
    Q_EMIT changed();
}

void ColumnReadState::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    Q_EMIT changed();
}

void ColumnReadState::tryAgain()
{
    if (m_reading || m_errorKey.isEmpty())
        return;
    m_retry->reset();
    Q_EMIT readWanted();
}

} // namespace tarvexa
