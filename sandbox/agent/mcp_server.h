#pragma once

#include "agent/mcp_dispatcher.h"
#include "core/sandbox_context.h"

#include <QHash>
#include <QHttpServerResponse>
#include <QObject>

class QHttpServerRequest;
class QHttpServerResponder;
class QJsonArray;

namespace tarvexa::sandbox {

class McpSseSession;

// The backend's MCP tool service over HTTP with server-sent events: GET /mcp/sse opens a session
// (bearer token of the user named by `user_id`) and names its message URL in an "endpoint"
// event; POST /mcp/messages?session_id=… takes one JSON-RPC message (or a batch), answers 202
// and sends the JSON-RPC answer on the session's stream.
class McpServer : public QObject, public SandboxModule
{
    Q_OBJECT
public:
    explicit McpServer(SandboxContext &context, QObject *parent = nullptr);
    ~McpServer() override;
    void install(QHttpServer &server) override;

    int sessionCount() const { return int(m_sessions.size()); }

private:
    void openStream(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    QHttpServerResponse post(const QHttpServerRequest &request);
    void deliver(const QString &sessionId, const QJsonArray &messages);

    SandboxContext &m_context;
    McpDispatcher m_dispatcher;
    QHash<QString, McpSseSession *> m_sessions; // owned (children)
};

} // namespace tarvexa::sandbox
