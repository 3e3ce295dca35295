/*
 * Opens a long-lived event stream to the backend, learns from it where to post, and runs JSON-RPC
 * requests whose answers return on the stream rather than in the post's response. connect() drives
 * the start: token, stream, a wait for the state to change, then the handshake that collects the
 * tool list. Afterwards request() registers an id in m_pending, post() sends the body, and
 * onEvent() settles the id when its message arrives. The coroutines hold a QPointer to the
 * connection and test it after a wait before touching members, because a listener or the owner may
 * delete the connection in between.
 */
#include "services/agent/mcp_connection.h"

#include "core/json_util.h"
#include "services/agent/agent_log.h"
#include "services/agent/mcp_error.h"
#include "services/agent/pending_requests.h"
#include "services/agent/sse_parser.h"
#include "services/backend/backend_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>
#include <QCoro/QCoroSignal>

namespace tarvexa::agent {

namespace {

// Sent with "initialize"; the version the server gives back is logged with its answer, not
// compared with this one.
const QLatin1String kProtocolVersion("2024-11-05");

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

// qCoro() resumes through a call queued on the object it watches, and a call queued on a
// connection that is then deleted is dropped: connect() waits on this relay of its own instead,
// so it still finishes when the connection goes away meanwhile.
class StateRelay : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Carries no state, because connect() reads m_state again after it wakes.
    void changed();
};

} // namespace

// m_timing is declared before m_pending in the class, so its default request timeout (30000 ms) is
// already set when the table reads it here.
McpConnection::McpConnection(BackendClient &backend, QString userId, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_userId(std::move(userId))
    , m_connectTimer(new QTimer(this))
    , m_pending(new PendingRequests(m_timing.requestTimeout, this))
    , m_parser(std::make_unique<SseParser>())
{
    m_connectTimer->setSingleShot(true);
    // Sets the reason and the state before emitting, since stateChanged is what wakes connect(),
    // which then finds Closed and returns an empty list.
    QObject::connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_endpointReceived)
            return;
        qCWarning(lcAgent, "MCP SSE connection timeout");
        m_lastError = QStringLiteral("no session from the tool service within %1 ms").arg(m_timing.connectTimeout.count());
        stopStream();
        m_state = State::Closed;
        Q_EMIT stateChanged(m_state);
    });
}

McpConnection::~McpConnection()
{
    // Has to run here, while the timer and the table still exist: QObject deletes these children
    // only after this body. It also emits stateChanged if the connection was open, which releases
    // a connect() waiting on its relay.
    close();
}

void McpConnection::setTiming(const McpTiming &timing)
{
    m_timing = timing;
    // The table holds its own copy of the limit, so changing m_timing alone would leave it at the
    // old value.
    m_pending->setTimeout(timing.requestTimeout);
}

QCoro::Task<QList<FunctionDeclaration>> McpConnection::connect()
{
    if (m_state != State::Closed)
        close();
    m_state = State::Connecting;
    m_lastError.clear();
    m_endpointReceived = false;
    m_sessionUrl.clear();
    // A fresh parser, so that a half line left from an earlier stream is not joined to the first
    // bytes of the new one.
    m_parser = std::make_unique<SseParser>();
    QPointer<McpConnection> self(this);
    const QString token = co_await m_backend.getAccessToken();
    // While the token was being fetched the connection may have been deleted or closed; opening a
    // stream then would bring back a connection its owner had ended.
    if (!self || m_state != State::Connecting)
        co_return QList<FunctionDeclaration>();
    openStream(token);
    m_connectTimer->start(m_timing.connectTimeout);
    // Waits only if the state is still undecided; a change that has already happened would not be
    // signalled again.
    if (m_state == State::Connecting) {
        StateRelay relay;
        QObject::connect(this, &McpConnection::stateChanged, &relay, &StateRelay::changed);
        co_await qCoro(&relay, &StateRelay::changed);
    }
    if (!self || m_state != State::Ready)
        co_return QList<FunctionDeclaration>();
    co_return co_await handshake();
}

void McpConnection::openStream(const QString &token)
{
    net::QueryItems query;
    query.append({QStringLiteral("user_id"), m_userId});
    QNetworkRequest request(m_backend.url(QStringLiteral("/mcp/sse"), query));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // With an empty token the request goes out without the header instead of with a bare "Bearer
    // ".
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The stream may stay silent for long; only the connect limit and close() end it.
    request.setTransferTimeout(0);
    // An event stream has to come from the live server, so a cached reply is ruled out.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_stream = m_backend.network()->get(request);
    QObject::connect(m_stream, &QNetworkReply::readyRead, this, &McpConnection::onStreamData);
    QObject::connect(m_stream, &QNetworkReply::finished, this, &McpConnection::onStreamEnded);
}

void McpConnection::onStreamData()
{
    if (!m_stream)
        return;
    const QByteArray bytes = m_stream->readAll();
    // Reading may close the connection (close() from a handler), so take the events first.
    const QList<SseEvent> events = m_parser->feed(bytes);
    QPointer<McpConnection> self(this);
    // A handler may close or delete the connection in the middle of a batch. The list is a local,
    // so the loop can still test both conditions, and the remaining events are dropped.
    for (const SseEvent &event : events) {
        if (!self || !m_stream)
            return;
        onEvent(event);
    }
}

void McpConnection::onStreamEnded()
{
    QNetworkReply *reply = m_stream;
    if (!reply)
        return;
    // Drains the bytes that came in together with the end, so a final complete event is still
    // handled. If that event closed the connection, stopStream() has already disposed of the reply
    // and nothing is left to do here.
    onStreamData();
    if (!m_stream)
        return;
    m_parser->finish();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A stream that ends without a network error still needs a reason: with status 200 it reads
    // "the stream ended (HTTP 200)".
    const QString reason = reply->error() != QNetworkReply::NoError
                               ? reply->errorString()
                               : QStringLiteral("the stream ended (HTTP %1)").arg(status);
    qCWarning(lcAgent).noquote() << "MCP SSE connection error:" << reason;
    m_stream = nullptr;
    reply->deleteLater();
    // Before the endpoint arrives, the end of the stream means connect() cannot succeed, so it is
    // woken now rather than left to the timer.
    if (!m_endpointReceived) {
        m_lastError = QStringLiteral("the tool service's event stream failed: ") + reason;
        m_connectTimer->stop();
        m_state = State::Closed;
        Q_EMIT stateChanged(m_state);
    }
}

void McpConnection::onEvent(const SseEvent &event)
{
    if (event.type == u"endpoint") {
        if (m_endpointReceived)
            return;
        const QString data = event.data.trimmed();
        QUrl url;
        const QUrl base(m_backend.baseUrl());
        if (data.startsWith(u"http"))
            url = QUrl(data);
        else if (data.startsWith(u'/'))
            url = QUrl(m_backend.baseUrl() + data);
        else
            url = m_stream ? m_stream->url().resolved(QUrl(data)) : QUrl();
        // Requests carry the session's bearer token: never to a host the backend is not on.
        if (!url.isValid() || !sameOrigin(url, base)) {
            qCWarning(lcAgent).noquote() << "MCP SSE connection error: endpoint on another origin refused:"
                                         << url.toString(QUrl::RemoveQuery);
            // Set for a refusal too: the session question is settled, and the timer callback
            // returns early when it sees this flag.
            m_endpointReceived = true;
            m_lastError = QStringLiteral("the tool service named a session on another host");
            m_connectTimer->stop();
            stopStream();
            m_state = State::Closed;
            Q_EMIT stateChanged(m_state);
            return;
        }
        m_endpointReceived = true;
        m_connectTimer->stop();
        // Stored before Ready is announced, because request() throws while the URL is empty and a
        // listener may send one straight from the signal.
        m_sessionUrl = url;
        qCInfo(lcAgent).noquote() << "Gemini Chat: MCP session URL:" << url.toString(QUrl::RemoveQuery);
        m_state = State::Ready;
        Q_EMIT stateChanged(m_state);
        return;
    }
    if (event.type != u"message")
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(event.data.toUtf8(), &error);
    // Valid JSON that is not an object is dropped as well, so answers batched in an array are not
    // read.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcAgent).noquote() << "Failed to parse MCP message:" << error.errorString();
        return;
    }
    const QJsonObject message = document.object();
    if (m_pending->settle(message))
        return;
    // The server may ping us; anything else it asks is answered as unknown.
    if (message.contains(QLatin1String("method")) && message.contains(QLatin1String("id"))) {
        QJsonObject answer{{QLatin1String("jsonrpc"), QStringLiteral("2.0")},
                           {QLatin1String("id"), message.value(QLatin1String("id"))}};
        if (message.value(QLatin1String("method")).toString() == u"ping") {
            answer.insert(QLatin1String("result"), QJsonObject());
        } else {
            const QJsonObject unknown{{QLatin1String("code"), -32601},
                                      {QLatin1String("message"), QStringLiteral("Method not found")}};
            answer.insert(QLatin1String("error"), unknown);
        }
        // Id 0 tells post() that no request is waiting on the outcome. The task is not awaited;
        // QCoro starts it at once and it runs on by itself.
        post(answer, 0);
    }
}

void McpConnection::stopStream()
{
    if (!m_stream)
        return;
    QNetworkReply *reply = m_stream;
    // The reply is forgotten and disconnected before abort(), which emits finished; otherwise
    // onStreamEnded() could take a deliberate stop for a failed stream.
    m_stream = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void McpConnection::close()
{
    m_connectTimer->stop();
    stopStream();
    m_sessionUrl.clear();
    // Remembered so that the signal marks a real change: closing twice, or destroying a closed
    // connection, emits nothing more.
    const bool wasOpen = m_state != State::Closed;
    m_state = State::Closed;
    // Last, with the connection already closed: a listener may delete it, and the waiting
    // requests resume only later from the event loop.
    m_pending->closeAll();
    if (wasOpen)
        Q_EMIT stateChanged(m_state);
}

// Runs in the order MCP asks for: "initialize", its confirming notification, then the tool pages.
// A failure at any step is caught here and gives an empty list, so tools from pages already read
// are not returned.
QCoro::Task<QList<FunctionDeclaration>> McpConnection::handshake()
{
    // Answers resume this from the event loop, by when the connection may be gone.
    QPointer<McpConnection> self(this);
    try {
        const QJsonObject clientInfo{{QLatin1String("name"), QStringLiteral("GeminiChatPanel")},
                                     {QLatin1String("version"), QStringLiteral("1.0.0")}};
        const QJsonObject params{{QLatin1String("protocolVersion"), kProtocolVersion},
                                 {QLatin1String("capabilities"), QJsonObject()},
                                 {QLatin1String("clientInfo"), clientInfo}};
        const QJsonValue initialized = co_await request(QStringLiteral("initialize"), params);
        // Thrown to reach the handler below, which logs it and skips m_lastError because the
        // object is gone.
        if (!self)
            throw McpClosedError();
        qCInfo(lcAgent).noquote() << "Gemini Chat: MCP initialized:"
                                  << QString::fromUtf8(json::compact(initialized));
        // Awaited so that the post has finished before the first "tools/list" goes out.
        co_await notify(QStringLiteral("notifications/initialized"));
        if (!self)
            throw McpClosedError();

        QJsonArray tools;
        QString cursor;
        QSet<QString> seenCursors;
        for (;;) {
            QJsonObject listParams;
            if (!cursor.isEmpty())
                listParams.insert(QLatin1String("cursor"), cursor);
            const QJsonValue page = co_await request(QStringLiteral("tools/list"), listParams);
            if (!self)
                throw McpClosedError();
            for (const QJsonValue &tool : page.toObject().value(QLatin1String("tools")).toArray())
                tools.append(tool);
            cursor = page.toObject().value(QLatin1String("nextCursor")).toString();
            // A server handing out a cursor again would page forever.
            if (cursor.isEmpty() || seenCursors.contains(cursor))
                break;
            seenCursors.insert(cursor);
        }
        qCInfo(lcAgent) << "Gemini Chat: Fetched MCP tools:" << tools.size();
        co_return declarationsFromTools(tools);
    } catch (const std::exception &error) {
        qCWarning(lcAgent) << "Failed to fetch MCP tools:" << error.what();
        if (self)
            m_lastError = QStringLiteral("the tool service's handshake failed: ") + QString::fromUtf8(error.what());
    }
    co_return QList<FunctionDeclaration>();
}

QCoro::Task<QJsonValue> McpConnection::request(QString method, QJsonObject params)
{
    if (m_sessionUrl.isEmpty())
        throw McpError(QStringLiteral("MCP session not established"));
    const qint64 id = m_pending->add();
    QCoro::Task<QJsonValue> answer = m_pending->result(id);
    QJsonObject body{{QLatin1String("jsonrpc"), QStringLiteral("2.0")},
                     {QLatin1String("id"), id},
                     {QLatin1String("method"), method}};
    if (!params.isEmpty())
        body.insert(QLatin1String("params"), params);
    // The answer is awaited first: close() and the timeout must end the request while its post
    // still hangs, and a refused post fails it through the table. An answered request still
    // waits for its post, so none is left in flight behind it.
    QCoro::Task<void> posting = post(std::move(body), id);
    // Throws on failure, timeout or close, and then the post is left to finish alone. No member is
    // touched from here on, since the connection may be gone when this resumes.
    const QJsonValue result = co_await std::move(answer);
    co_await std::move(posting);
    co_return result;
}

QCoro::Task<void> McpConnection::notify(QString method)
{
    // Without a session this returns quietly, whereas request() throws.
    if (m_sessionUrl.isEmpty())
        co_return;
    QJsonObject body{{QLatin1String("jsonrpc"), QStringLiteral("2.0")}, {QLatin1String("method"), method}};
    co_await post(std::move(body), 0);
}

// Does not throw for a failed fetch: the failure goes to the table under the request's id, and
// whoever awaits the answer receives it there. The body is taken by value because the coroutine
// may outlive its caller.
QCoro::Task<void> McpConnection::post(QJsonObject body, qint64 id)
{
    QPointer<McpConnection> self(this);
    FetchOptions options;
    options.method = QByteArrayLiteral("POST");
    options.body = json::compact(body);
    options.headers.append({QByteArrayLiteral("x-user-id"), m_userId.toUtf8()});
    QString failure;
    try {
        const HttpResponse response = co_await m_backend.authFetch(m_sessionUrl, std::move(options));
        // 202 is named explicitly, as a server may merely accept the post and answer on the
        // stream.
        if (!response.ok() && response.status != 202)
            failure = QStringLiteral("MCP request failed: %1").arg(response.status);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Ids from the table start at 1, so 0 is free to mean that nobody waits; such a failure is
    // dropped.
    if (self && id != 0 && !failure.isEmpty())
        m_pending->fail(id, failure);
}

QCoro::Task<QString> McpConnection::callTool(QString name, QJsonObject args)
{
    QPointer<McpConnection> self(this);
    Q_EMIT toolStarted(name);
    QString text;
    bool closed = false;
    try {
        const QJsonObject params{{QLatin1String("name"), name}, {QLatin1String("arguments"), args}};
        const QJsonValue result = co_await request(QStringLiteral("tools/call"), params);
        // The result holds the user's mail (rows, bodies, drafts): its text goes to debug only.
        qCInfo(lcAgent).noquote() << "MCP tool result:" << name;
        qCDebug(lcAgent).noquote() << "MCP tool result:" << QString::fromUtf8(json::compact(result));
        const ToolOutcome outcome = interpretToolResult(name, result);
        text = outcome.text;
        if (self && outcome.draft) {
            qCInfo(lcAgent).noquote() << "Found create_email draft";
            qCDebug(lcAgent).noquote() << "Found create_email draft:" << outcome.draft->subject;
            Q_EMIT draftReceived(*outcome.draft);
        }
        // Tested again because a draftReceived listener may have deleted the connection.
        if (self && outcome.completed)
            Q_EMIT actionCompleted(name);
    } catch (const McpClosedError &error) {
        qCWarning(lcAgent) << "Tool execution error:" << error.what();
        closed = true;
    } catch (const std::exception &error) {
        qCWarning(lcAgent) << "Tool execution error:" << error.what();
        text = toolErrorText(QString::fromUtf8(error.what()));
    }
    // The closed case is only flagged above and thrown after this, so a listener that saw
    // toolStarted also gets toolFinished when the connection was closed but still exists.
    if (self)
        Q_EMIT toolFinished();
    if (closed)
        throw McpClosedError();
    co_return text;
}

} // namespace tarvexa::agent

#include "mcp_connection.moc"
