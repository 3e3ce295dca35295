#include "services/auth/memory_session_store.h"

namespace tarvexa {

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load()
{
    co_return m_session;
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
