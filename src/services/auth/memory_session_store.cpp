#include "services/auth/memory_session_store.h"

namespace tarvexa {

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load()
{
    // A copy: QCoro 0.8 moves from a non-const lvalue handed to co_return.
    co_return std::optional<QByteArray>(m_session);
}

QCoro::Task<void> MemorySessionStore::save(QByteArray session)
{
    m_session = std::move(session);
    co_return;
}

QCoro::Task<void> MemorySessionStore::clear()
{
    m_session.reset();
    co_return;
}

} // namespace tarvexa
