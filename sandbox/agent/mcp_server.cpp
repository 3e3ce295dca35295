/*
 * Carries JSON-RPC over two routes that meet only in the session table. The stream has to be
 * opened first, because the id under which a later POST is accepted is created there and reaches
 * the client through the stream. A POST is checked in full, queued on the event loop and
 * acknowledged; the queued step then looks the session up again and writes the replies to its
 * socket. A session stays in the table until its socket is gone, and its closed() signal takes it
 * out.
 */
#include "agent/mcp_server.h"

#include "agent/mcp_sse_session.h"
#include "backend/backend_request.h"
#include "core/http_util.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;

// What the Python SDK's transport answers for a session it does not know, in JSON-RPC form so
// that a client can read it either way.
QHttpServerResponse sessionNotFound()
{
    return http::json(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                  {QStringLiteral("id"), QJsonValue::Null},
                                  {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32001},
                                                                        {QStringLiteral("message"), QStringLiteral("Could not find session")}}}},
                      404);
}

QHttpServerResponse plain(int status, const QByteArray &text)
{
    QHttpServerResponse response(QByteArrayLiteral("text/plain; charset=utf-8"), text, http::status(status));
    return response;
}

} // namespace

McpServer::McpServer(SandboxContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_dispatcher(context)
{
}

McpServer::~McpServer()
{
    qDeleteAll(m_sessions);
}

void McpServer::install(QHttpServer &server)
{
    // Both handlers capture this, so the object has to live as long as the server may call them.
    // The GET handler takes the responder itself instead of returning a response, which is what
    // lets the connection stay open.
    server.route(QStringLiteral("/mcp/sse"), Method::Get,
                 [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     openStream(request, std::move(responder));
                 });
    server.route(QStringLiteral("/mcp/messages"), Method::Post,
                 [this](const QHttpServerRequest &request) { return post(request); });
}

void McpServer::openStream(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    // Every refusal has to come before the status line below is written, since after that no other
    // status can be sent. The user_id is trimmed and lower-cased but user->email is compared as it
    // stands, so the match relies on that address being in lower case.
    const auto user = backendUser(request, m_context);
    if (!user) {
        notAuthenticated().write(std::move(responder));
        return;
    }
    const QString userId = http::queryValue(request.url(), QStringLiteral("user_id")).value_or(QString()).trimmed().toLower();
    if (userId.isEmpty()) {
        http::detailError(422, QStringLiteral("Field required: user_id")).write(std::move(responder));
        return;
    }
    if (userId != user->email) {
        http::detailError(403, QStringLiteral("user_id does not match the signed-in user")).write(std::move(responder));
        return;
    }

    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream; charset=utf-8"));
    responder.writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-transform"));
    responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("keep-alive"));
    // No length: the body is the stream, and ends when either side closes the connection.
    responder.writeBody(QByteArray());

    // Id128 gives 32 hex digits without braces or dashes, so the id fits in the message URL
    // without escaping and toLatin1() loses nothing.
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    auto *session = new McpSseSession(id, userId, responder.socket(), this);
    m_sessions.insert(id, session);
    // The signal comes from inside the session's own method, so the object is released with
    // deleteLater() and not deleted on the spot. Capturing the id instead of the pointer makes a
    // repeated call harmless: take() then finds nothing.
    connect(session, &McpSseSession::closed, this, [this, id] {
        if (McpSseSession *gone = m_sessions.take(id))
            gone->deleteLater();
    });
    // Sent after the insert above, so a client that posts as soon as it reads this event finds its
    // session.
    session->sendEvent(QByteArrayLiteral("endpoint"), "/mcp/messages?session_id=" + id.toLatin1());
}

QHttpServerResponse McpServer::post(const QHttpServerRequest &request)
{
    const QString sessionId = http::queryValue(request.url(), QStringLiteral("session_id")).value_or(QString());
    if (sessionId.isEmpty())
        return plain(400, QByteArrayLiteral("session_id is required"));
    McpSseSession *session = m_sessions.value(sessionId);
    // An entry can still be in the table while its socket is already closing, so being found is
    // not enough.
    if (!session || !session->isOpen())
        return sessionNotFound();
    const auto user = backendUser(request, m_context);
    if (!user)
        return notAuthenticated();
    // The x-user-id header is optional: without it the signed-in user alone decides, but when sent
    // it must name the session's user as well.
    const QByteArray headerUser = http::header(request, "x-user-id").trimmed().toLower();
    if (user->email != session->userId() || (!headerUser.isEmpty() && QString::fromUtf8(headerUser) != session->userId()))
        return http::detailError(403, QStringLiteral("This session belongs to another user"));
    // Only the start is compared, so "application/json; charset=utf-8" passes.
    const QByteArray contentType = http::header(request, "content-type").toLower();
    if (!contentType.startsWith("application/json"))
        return plain(400, "Error: Unsupported content-type: " + contentType);

    // The parse error needs no check of its own: a body that does not parse gives a document that
    // is neither object nor array, so the list stays empty and is refused below, just like an
    // empty batch.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &parseError);
    QJsonArray messages;
    if (document.isObject())
        messages.append(document.object());
    else if (document.isArray())
        messages = document.array();
    // One bad entry refuses the whole batch before anything runs, so deliver() can turn each entry
    // into an object without checking it again.
    bool valid = !messages.isEmpty();
    for (const QJsonValue &message : std::as_const(messages))
        valid = valid && message.isObject() && message.toObject().value(QLatin1String("jsonrpc")) == QLatin1String("2.0");
    if (!valid)
        return plain(400, "Invalid message: " + request.body().left(200));

    // The answer travels on the stream after this 202 has left.
    QTimer::singleShot(0, this, [this, sessionId, messages] { deliver(sessionId, messages); });
    return plain(202, QByteArrayLiteral("Accepted"));
}

void McpServer::deliver(const QString &sessionId, const QJsonArray &messages)
{
    for (const QJsonValue &message : messages) {
        // Looked up afresh for each message, because the stream may close after the 202 or while
        // an earlier message is handled. The rest of the batch is then dropped, as there is
        // nowhere to send the answers.
        McpSseSession *session = m_sessions.value(sessionId);
        if (!session || !session->isOpen())
            return;
        const auto reply = m_dispatcher.handle(message.toObject(), session->userId());
        if (reply)
            session->sendMessage(*reply);
    }
}

} // namespace tarvexa::sandbox
