#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

class QLocalServer;
class QLocalSocket;

namespace tarvexa {

// One window per user: the first start listens on a local socket in the user's runtime folder;
// a later start hands its links to it and exits. Both ends check the other's peer credentials:
// a connection from another user is refused, and a socket that another user put in place is
// never handed anything. The socket file itself is the owner's only (mode 0700).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `socketPath` empty: "tarvexa.sock" in the user's runtime folder. `owner`: the user this
    // instance belongs to (the process's own by default).
    explicit SingleInstance(QString socketPath = {}, uid_t owner = ::getuid(), QObject *parent = nullptr);
    ~SingleInstance() override;

    QString socketPath() const { return m_path; }

    // Hands `links` (possibly none: then it only asks the window to come to the front) to a
    // running instance of the same user; true when one took them.
    bool handOver(const QStringList &links, int timeoutMs = 2000);
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

    // At most this many bytes are read from one connection.
    static constexpr qint64 kMaxMessageBytes = 16 * 1024;

Q_SIGNALS:
    // A later start asked for this window: raise it, then open each link.
    void activated(const QStringList &links);

private:
    void accept();
    void read(QLocalSocket *socket);

    QString m_path;
    uid_t m_owner;
    QLocalServer *m_server = nullptr;
};

// The uid of the process at the other end of a connected local socket; -1 when unknown.
qint64 peerUid(qintptr socketDescriptor);

} // namespace tarvexa
