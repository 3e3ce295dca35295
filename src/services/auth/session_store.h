#pragma once

#include <QByteArray>
#include <QObject>
#include <QCoro/QCoroTask>

#include <optional>

namespace tarvexa {

// Where the signed-in session (a secret: it holds the refresh token) lives between runs.
// Never a plain file.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Why a session lives in memory only: the keychain refused (the user denied access or
    // cancelled its unlock prompt), or there is none that answers.
    enum class MemoryOnlyReason { KeychainUnavailable, AccessDenied };
    Q_ENUM(MemoryOnlyReason)

    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<void> save(QByteArray session) = 0;
    virtual QCoro::Task<void> clear() = 0;
    // False while the session only lives in this process.
    virtual bool isPersistent() const = 0;

Q_SIGNALS:
    // Emitted once when the keychain cannot be used and the session will not survive a
    // restart; the interface may tell the user, and why.
    void memoryOnlyNotice(tarvexa::SessionStore::MemoryOnlyReason reason);
};

} // namespace tarvexa
