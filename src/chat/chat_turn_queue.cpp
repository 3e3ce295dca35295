/*
 * Runs queued turns in order within one drain coroutine at a time.
 */
#include "chat/chat_turn_queue.h"

#include <QPointer>

namespace tarvexa {

ChatTurnQueue::ChatTurnQueue(std::function<QCoro::Task<void>(Turn)> run, std::function<bool()> ready,
                             QObject *parent)
    : QObject(parent)
    , m_run(std::move(run))
    , m_ready(std::move(ready))
{
}

void ChatTurnQueue::enqueue(Turn turn)
{
    m_waiting.append(std::move(turn));
    if (!m_draining)
        drain();
}

void ChatTurnQueue::clear()
{
    // The new number ends a suspended drain at its next check, and the reset flag lets the next
    // enqueue start another.
    ++m_generation;
    m_waiting.clear();
    m_draining = false;
}

QCoro::Task<void> ChatTurnQueue::drain()
{
    QPointer<ChatTurnQueue> self(this);
    m_draining = true;
    const quint64 generation = m_generation;
    while (self && generation == m_generation && !m_waiting.isEmpty() && m_ready()) {
        Turn next = m_waiting.takeFirst();
        co_await m_run(std::move(next));
    }
    // After a clear the flag may belong to a newer drain, so an outdated one leaves it alone.
    if (self && generation == m_generation)
        m_draining = false;
}

} // namespace tarvexa
