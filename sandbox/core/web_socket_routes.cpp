/*
 * Hands each upgraded WebSocket connection to the handler registered for its path. The server's
 * signal triggers a drain of its pending queue, and each socket moves to the first matching route
 * or is closed.
 */
#include "core/web_socket_routes.h"

#include <QHttpServer>
#include <QWebSocket>

namespace tarvexa::sandbox {

WebSocketRoutes::WebSocketRoutes(QHttpServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    connect(&server, &QAbstractHttpServer::newWebSocketConnection, this, &WebSocketRoutes::acceptPending);
}

void WebSocketRoutes::add(const QString &path, Handler handler)
{
    m_routes.append({path, std::move(handler)});
}

void WebSocketRoutes::acceptPending()
{
    // Drains the whole queue, since several connections may be waiting by the time the signal is
    // handled.
    while (m_server.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server.nextPendingWebSocketConnection();
        if (!socket)
            continue;
        const QString path = socket->requestUrl().path();
        const auto route = std::find_if(m_routes.cbegin(), m_routes.cend(), [&path](const auto &entry) {
            // Routes are tried in the order they were added, so a longer prefix must be added
            // before a shorter one that covers it.
            return entry.first.endsWith(u'/') ? path.startsWith(entry.first) : path == entry.first;
        });
        if (route == m_routes.cend()) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not found"));
            continue;
        }
        // Ownership passes to the handler; a socket it does not keep is destroyed.
        route->second(std::move(socket));
    }
}

} // namespace tarvexa::sandbox
