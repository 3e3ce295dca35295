/*
 * Passes the links of a later start to the window already running, over a local socket. handOver()
 * has to be tried before listen(), because listen() removes a socket file that keeps it from
 * binding. On the running side accept() checks the peer's uid, and read() gathers the message up
 * to its empty line, answers "ok" and emits activated().
 */
#include "app/single_instance.h"

#include "core/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace tarvexa {

namespace {

QString defaultSocketPath()
{
    // QStandardPaths makes the folder (0700) when XDG_RUNTIME_DIR is not set. Without one there
    // is no single instance: a bare name would put the socket in the shared temporary folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("tarvexa.sock"));
}

} // namespace

qint64 peerUid(qintptr socketDescriptor)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, not the peer. Callers compare as qint64, where -1
    // equals no uid_t, so an unknown peer is refused.
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return qint64(credentials.uid);
}

SingleInstance::SingleInstance(QString socketPath, uid_t owner, QObject *parent)
    : QObject(parent), m_path(socketPath.isEmpty() ? defaultSocketPath() : socketPath), m_owner(owner)
{
}

// The server is null when listen() got no path. Closing it also removes the socket file.
SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

// The timeout applies to each of the three waits separately, so with 2000 ms a call can last about
// 6 seconds.
bool SingleInstance::handOver(const QStringList &links, int timeoutMs)
{
    if (m_path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const qint64 uid = peerUid(socket.socketDescriptor());
    if (uid != qint64(m_owner)) {
        qCWarning(lcShell) << "[Links] The running instance's socket belongs to another user; not handing links to it";
        return false;
    }
    // Newlines separate links, so one inside a link becomes a space. Links "a" and "b" travel as
    // "a\nb\n\n", an empty list as "\n".
    QByteArray message;
    for (const QString &link : links)
        message += link.toUtf8().replace('\n', ' ') + '\n';
    // An empty line ends the message, so a start without links still raises the window.
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running window answers once it has the links.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

bool SingleInstance::listen()
{
    if (m_path.isEmpty()) {
        qCWarning(lcShell) << "[Links] No runtime folder: every start opens its own window";
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // A socket left by a run that ended without closing it: nobody answered handOver().
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path)) {
            qCWarning(lcShell) << "[Links] Cannot listen for other starts:" << m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const qint64 uid = peerUid(socket->socketDescriptor());
        if (uid != qint64(m_owner)) {
            qCWarning(lcShell) << "[Links] Refused a hand-over from another user, uid" << uid;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    // A message can come in pieces; each socket keeps its own unfinished part as a property.
    QByteArray buffered = socket->property("tarvexaBuffer").toByteArray() + socket->readAll();
    if (buffered.size() > kMaxMessageBytes) {
        qCWarning(lcShell) << "[Links] Refused a hand-over larger than" << kMaxMessageBytes << "bytes";
        socket->abort();
        return;
    }
    // "a\nb\n" is still incomplete, "a\nb\n\n" is whole, and a lone "\n" is the message without
    // links.
    if (!buffered.endsWith("\n\n") && buffered != "\n") {
        socket->setProperty("tarvexaBuffer", buffered);
        return;
    }
    socket->setProperty("tarvexaBuffer", QByteArray());
    QStringList links;
    for (const QByteArray &line : buffered.split('\n')) {
        if (!line.isEmpty())
            links << QString::fromUtf8(line);
    }
    // Answered before the signal, so the waiting start is not held up by whatever activated() sets
    // off.
    socket->write("ok\n");
    socket->flush();
    Q_EMIT activated(links);
}

} // namespace tarvexa
