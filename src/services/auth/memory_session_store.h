#pragma once

#include "services/auth/session_store.h"

namespace tarvexa {

// Keeps the session in this process only: for tests, and the fallback without a keychain.
class MemorySessionStore : public SessionStore
{
    Q_OBJECT
public:
    using SessionStore::SessionStore;

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray session) override;
    QCoro::Task<void> clear() override;
    bool isPersistent() const override { return false; }

private:
    std::optional<QByteArray> m_session;
};

} // namespace tarvexa
