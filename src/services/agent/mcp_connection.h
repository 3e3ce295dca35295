#pragma once

// The chat agent's link to the backend's tool service: MCP over HTTP with server-sent events,
// protocol version "2024-11-05", JSON-RPC 2.0.
//
//   McpConnection mcp(backend, userId);
//   QObject::connect(&mcp, &McpConnection::draftReceived, ...);   // hand to compose
//   QObject::connect(&mcp, &McpConnection::actionCompleted, ...); // badge "chat.completed.<tool>"
//   const QList<FunctionDeclaration> tools = co_await mcp.connect(); // never throws; empty on failure
//   const QString text = co_await mcp.callTool(name, args);          // errors as JSON text
//   mcp.close();            // a call still waiting throws McpClosedError
//
// The stream is GET /mcp/sse?user_id=... on the backend with the session's bearer token; the
// first "endpoint" event names where requests are posted; answers come back as "message" events.
// Effects for the interface leave through signals, so this layer knows nothing of compose or chat.

#include "services/agent/function_declaration.h"
#include "services/agent/mcp_timing.h"
#include "services/agent/tool_result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

class QNetworkReply;
class QTimer;

namespace tarvexa {
class BackendClient;
}

namespace tarvexa::agent {

class PendingRequests;
class SseParser;
struct SseEvent;

class McpConnection : public QObject
{
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Ready };
    Q_ENUM(State)

    McpConnection(BackendClient &backend, QString userId, QObject *parent = nullptr);
    ~McpConnection() override;

    void setTiming(const McpTiming &timing);

    // Opens the stream, does the handshake and lists every tool (following pagination cursors).
    // Always finishes: with the declarations, or empty when anything failed.
    QCoro::Task<QList<FunctionDeclaration>> connect();
    // Runs one tool for the model and returns the text for it; a failure becomes
    // {"error": message}. Emits toolStarted/toolFinished around it, and draftReceived or
    // actionCompleted when the result asks for them. Only a call cut short by close() or by the
    // connection's destruction throws: McpClosedError, so the caller can tell the model's error
    // text from its own ending of the conversation.
    QCoro::Task<QString> callTool(QString name, QJsonObject args);
    // Ends the stream; every waiting request finishes with McpClosedError (and a connect()
    // waiting for its session finishes empty) from the event loop, so no awaiting coroutine is
    // left suspended. Also done on destruction; what resumes then finds the connection gone.
    void close();

    // One JSON-RPC request (params left out when empty); throws McpError.
    QCoro::Task<QJsonValue> request(QString method, QJsonObject params = {});
    // One notification; its answer is not judged.
    QCoro::Task<void> notify(QString method);

    State state() const { return m_state; }
    QUrl sessionUrl() const { return m_sessionUrl; }
    // Why the last connect() gave no tools (no endpoint in time, the stream failed, the
    // handshake failed); empty when it succeeded, even with no tools.
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void toolStarted(const QString &name);
    void toolFinished();
    void draftReceived(const tarvexa::agent::ToolDraft &draft);
    void actionCompleted(const QString &tool);
    // The stream got its endpoint, failed, timed out or ended.
    void stateChanged(tarvexa::agent::McpConnection::State state);

private:
    void openStream(const QString &token);
    void onStreamData();
    void onStreamEnded();
    void onEvent(const SseEvent &event);
    void stopStream();
    QCoro::Task<QList<FunctionDeclaration>> handshake();
    QCoro::Task<void> post(QJsonObject body, qint64 id);

    BackendClient &m_backend;
    QString m_userId;
    McpTiming m_timing;
    State m_state = State::Closed;
    QUrl m_sessionUrl;
    bool m_endpointReceived = false;
    QString m_lastError;
    QPointer<QNetworkReply> m_stream;
    QTimer *m_connectTimer;
    PendingRequests *m_pending;
    std::unique_ptr<SseParser> m_parser;
};

} // namespace tarvexa::agent
