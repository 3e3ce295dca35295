#pragma once

#include <QWebSocket>

namespace tarvexa::net {

// No message of the sync channel or of realtime comes near this. A larger one closes the
// socket (close code 1009) as soon as its length is read, before any of it is buffered, and
// the owner reconnects as after any other close.
inline constexpr qint64 maxIncomingWebSocketMessage = 1024 * 1024;

inline void limitIncomingMessages(QWebSocket &socket)
{
    socket.setMaxAllowedIncomingMessageSize(maxIncomingWebSocketMessage);
    socket.setMaxAllowedIncomingFrameSize(maxIncomingWebSocketMessage);
}

// Whether the socket closed because the peer sent more than the limit.
inline bool closedForSize(const QWebSocket &socket)
{
    return socket.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData;
}

} // namespace tarvexa::net
