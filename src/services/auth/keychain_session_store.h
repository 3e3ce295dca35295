#pragma once

#include "services/auth/session_store.h"

namespace tarvexa {

// The session in the system keychain (service "com.tarvexa.desktop", key
// "sb-<project ref>-auth-token"). When the keychain cannot be reached (no secret service, as on
// a headless machine) it keeps the session in memory from then on and says so once.
class KeychainSessionStore : public SessionStore
{
    Q_OBJECT
public:
    // A keychain error (QKeychain::Error) as the user would understand it.
    static MemoryOnlyReason reasonOf(int keychainError);

    KeychainSessionStore(const QString &service, const QString &key, QObject *parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray session) override;
    QCoro::Task<void> clear() override;
    bool isPersistent() const override { return !m_memoryOnly; }

    QString key() const { return m_key; }

private:
    void fallBackToMemory(int keychainError);

    QString m_service;
    QString m_key;
    bool m_memoryOnly = false;
    std::optional<QByteArray> m_memory;
};

} // namespace tarvexa
