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

    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<void> save(QByteArray session) = 0;
    virtual QCoro::Task<void> clear() = 0;
    // False while the session only lives in this process.
    virtual bool isPersistent() const = 0;

Q_SIGNALS:
    // Emitted once when no system keychain can be reached and the session will not survive a
    // restart; the interface may tell the user.
    void memoryOnlyNotice();
};

} // namespace tarvexa
