/*
 * Runs a small one-shot HTTP server for the browser's return. Each connection is buffered until
 * its headers are complete, then checked for method, path and state; the first request to pass is
 * answered and its query handed on through finished. That callback, the time-out and cancel all
 * set m_done, so at most one outcome is reported. Call listen before redirectUrl, which needs the
 * port chosen there.
 */
#include "services/auth/loopback_receiver.h"

#include "core/logging.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tarvexa {

namespace {

constexpr qsizetype maxRequestBytes = 16 * 1024;
// Also limits connections that are opened but never send a full request.
constexpr std::chrono::seconds socketGracePeriod{30};

// Both texts go into the HTML unescaped, so pass fixed literals and not anything taken from the
// request.
QByteArray page(const char *heading, const char *text)
{
    return QByteArrayLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Tarvexa</title>"
                             "</head><body style=\"font-family:sans-serif;text-align:center;margin-top:4em\">"
                             "<h1>")
        + heading + "</h1><p>" + text + "</p></body></html>";
}

} // namespace

LoopbackReceiver::LoopbackReceiver(const QString &state, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackReceiver::onConnection);
    // The wait starts at construction, not at listen. After a callback or cancel the timer may
    // still fire, but finish then returns at once.
    QTimer::singleShot(timeout, this, [this] {
        finish({{QStringLiteral("error"), QStringLiteral("timeout")},
                {QStringLiteral("error_description"), QStringLiteral("Sign-in timed out. Please try again.")}});
    });
}

LoopbackReceiver::~LoopbackReceiver() = default;

bool LoopbackReceiver::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void LoopbackReceiver::cancel()
{
    // Set without emitting finished, so the owner hears nothing more from this receiver.
    m_done = true;
    m_server->close();
}

bool LoopbackReceiver::isListening() const
{
    return m_server->isListening();
}

QUrl LoopbackReceiver::redirectUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    url.setPath(QLatin1String(callbackPath));
    url.setQuery(QStringLiteral("state=") + QString::fromLatin1(QUrl::toPercentEncoding(m_state)));
    return url;
}

CallbackParams LoopbackReceiver::parseQuery(const QByteArray &query)
{
    CallbackParams params;
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        QByteArray key = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Plus signs are replaced before percent-decoding, so that an encoded %2B remains a plus:
        // "a=1+2&a=3&b=x%2By" gives a = "1 2" and b = "x+y".
        key.replace('+', ' ');
        value.replace('+', ' ');
        // First occurrence wins, so a key cannot be overridden by appending it again.
        const QString name = QUrl::fromPercentEncoding(key);
        if (!params.contains(name))
            params.insert(name, QUrl::fromPercentEncoding(value));
    }
    return params;
}

void LoopbackReceiver::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The socket outlives this receiver so that the answer page is still flushed to the
        // browser after the callback has been taken; it goes when the peer is done, or after a
        // grace period.
        socket->setParent(nullptr);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(socketGracePeriod, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

void LoopbackReceiver::onReadable(QTcpSocket *socket)
{
    // A request may arrive in several pieces. What has come so far is kept on the socket itself,
    // so parallel connections do not mix; the limit applies to the sum, so 16384 bytes pass and
    // 16385 are refused.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    if (buffer.size() > maxRequestBytes) {
        respond(socket, 431, "Request Header Fields Too Large", page("Request too large", ""));
        return;
    }
    socket->setProperty("buffer", buffer);
    if (!buffer.contains("\r\n\r\n"))
        return;

    // "GET /auth/callback?state=abc HTTP/1.1" splits into exactly three parts, the second being
    // the target.
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET") {
        respond(socket, 405, "Method Not Allowed", page("Not allowed", ""));
        return;
    }
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    const QByteArray path = question < 0 ? target : target.left(question);
    // Other paths, such as a browser's request for an icon, get a 404 while the wait goes on. A
    // repeated callback also ends here once m_done is set.
    if (m_done || path != callbackPath) {
        respond(socket, 404, "Not Found", page("Not found", ""));
        return;
    }
    const CallbackParams params = parseQuery(question < 0 ? QByteArray() : target.mid(question + 1));
    // Checked before the error keys are looked at, so a request with a foreign state cannot end
    // the sign-in by reporting a failure either.
    if (params.value(QStringLiteral("state")) != m_state) {
        qCWarning(lcAuth, "Sign-in callback with a wrong state refused");
        respond(socket, 400, "Bad Request",
                page("Sign-in not recognised", "This sign-in was not started by this window."));
        return;
    }
    const bool failed = params.contains(QStringLiteral("error")) || params.contains(QStringLiteral("error_description"))
        || params.contains(QStringLiteral("error_code"));
    // Answered before finish, because a slot on finished may delete this receiver; the socket has
    // no parent and still delivers the page.
    respond(socket, 200, "OK",
            failed ? page("Sign-in failed", "You can close this tab and return to Tarvexa.")
                   : page("Signed in", "You can close this tab and return to Tarvexa."));
    finish(params);
}

void LoopbackReceiver::respond(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &html)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: text/html; charset=utf-8\r\n";
    response += "Cache-Control: no-store\r\n";
    response += "Content-Length: " + QByteArray::number(html.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += html;
    socket->write(response);
    // Closes only after the pending bytes are written, unlike abort, which would discard them.
    socket->disconnectFromHost();
}

void LoopbackReceiver::finish(const CallbackParams &params)
{
    if (m_done)
        return;
    // Set before the signal, so that a nested call cannot report a second outcome. Closing the
    // server leaves accepted sockets open.
    m_done = true;
    m_server->close();
    Q_EMIT finished(params);
}

} // namespace tarvexa
