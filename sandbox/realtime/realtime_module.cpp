/*
 * Admits Realtime WebSockets and fans committed row changes out to them. An upgrade first passes
 * the HTTP route from install, then accept, which checks the key and serializer version and wraps
 * the socket in a connection owned by the module. The list of connections is the shared state:
 * publish, channelList and applyFaults walk it, and an entry leaves when its connection reports
 * finished. Which channel gets a change is left to the connection; the module filters by table
 * alone.
 */
#include "realtime/realtime_module.h"

#include "core/web_socket_routes.h"

#include "core/change_feed.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "realtime/realtime_connection.h"
#include "realtime/realtime_faults.h"
#include "realtime/realtime_logging.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QUrlQuery>
#include <QWebSocket>

namespace tarvexa::sandbox {

namespace {

const QString kSocketPath = QStringLiteral("/realtime/v1/websocket");

// The upgrade has already happened, so no HTTP status can be sent; the reason travels in a close
// frame with code 1008 instead.
void refuse(QWebSocket &socket, const QString &why)
{
    qCInfo(lcSandboxRealtime).noquote() << "refusing realtime socket:" << why;
    socket.close(QWebSocketProtocol::CloseCodePolicyViolated, why);
}

} // namespace

RealtimeModule::RealtimeModule(SandboxContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    // Without a feed, sockets are still accepted but publish is not connected.
    if (m_context.changeFeed)
        connect(m_context.changeFeed, &ChangeFeed::rowChanged, this, &RealtimeModule::publish);
}

RealtimeModule::~RealtimeModule()
{
    // The connections go while m_connections and the rest of the module still exist, not later
    // with the QObject base. Each deleted child leaves its parent, so the base does not delete it
    // again, and a cleared QPointer makes the delete a no-op.
    for (const auto &connection : std::as_const(m_connections))
        delete connection.data();
}

void RealtimeModule::install(QHttpServer &server)
{
    // Qt 6.4 hands an upgrade to its WebSocket server only when a route for the path exists and
    // its handler writes nothing.
    server.route(kSocketPath, [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        if (auto refusal = http::checkApiKey(request, m_context))
            refusal->write(std::move(responder));
    });
    m_context.webSockets->add(kSocketPath, [this](std::unique_ptr<QWebSocket> socket) { accept(std::move(socket)); });
    // Switches are plain data in the context; a change of them arrives as a request to the
    // control endpoint, which is the moment "drop the sockets" has to act.
    server.afterRequest([this](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        // The method is not looked at, so reading the settings also gets here; applyFaults then
        // does nothing unless drop_sockets is on.
        if (request.url().path() == QStringLiteral("/__sandbox/settings"))
            applyFaults();
        return std::move(response);
    });
    // What the service holds, so that a test knows a token it pushed has arrived before it moves
    // the token clock past the old one.
    server.route(QStringLiteral("/__sandbox/realtime/channels"), QHttpServerRequest::Method::Get,
                 [this](const QHttpServerRequest &request) { return channelList(request); });
}

QHttpServerResponse RealtimeModule::channelList(const QHttpServerRequest &request) const
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    // An absent or empty user lists the channels of every connection.
    const QString user = QUrlQuery(request.url()).queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    QJsonArray channels;
    for (const auto &connection : m_connections) {
        if (!connection)
            continue;
        for (const QJsonValue &channel : connection->channelsJson()) {
            if (user.isEmpty() || channel.toObject().value(QStringLiteral("user")).toString() == user)
                channels.append(channel);
        }
    }
    return http::json(QJsonObject{{QStringLiteral("channels"), channels}});
}

// Takes ownership of the socket, so each early return also destroys it. The order of the checks
// decides which reason the client sees: a wrong key is reported before an unsupported version.
void RealtimeModule::accept(std::unique_ptr<QWebSocket> socket)
{
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    QString apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
    if (apiKey.isEmpty())
        apiKey = QString::fromUtf8(socket->request().rawHeader("x-api-key"));
    const auto version = PhoenixSerializer::versionNamed(query.queryItemValue(QStringLiteral("vsn")));
    if (apiKey.isEmpty()) {
        refuse(*socket, QStringLiteral("API key is missing"));
        return;
    }
    if (apiKey != m_context.anonKey) {
        refuse(*socket, QStringLiteral("Invalid API key"));
        return;
    }
    if (!version) {
        refuse(*socket, QStringLiteral("Unsupported serializer version"));
        return;
    }
    // Read from the switches for each socket, so a change applies to the next one without a
    // restart.
    if (RealtimeFaults::from(m_context.switches.realtimeFaults).dropSockets) {
        socket->abort();
        return;
    }
    auto *connection = new RealtimeConnection(std::move(socket), *version, apiKey, m_context, this);
    m_connections.append(connection);
    // The signal comes from the connection itself, whose code may still be on the stack, so it is
    // deleted later from the event loop. The list entry goes at once, so no further change is sent
    // to it.
    connect(connection, &RealtimeConnection::finished, this, [this, connection] {
        m_connections.removeAll(connection);
        connection->deleteLater();
    });
}

void RealtimeModule::applyFaults()
{
    if (!RealtimeFaults::from(m_context.switches.realtimeFaults).dropSockets)
        return;
    // Aborting can finish a connection and so shrink m_connections; the loop walks a copy to keep
    // its iterators valid.
    const auto connections = m_connections;
    for (const auto &connection : connections) {
        if (connection)
            connection->abort();
    }
}

void RealtimeModule::publish(const QString &table, const QString &type, const QJsonObject &record,
                             const QJsonObject &oldRecord)
{
    const TableInfo *info = m_context.database->catalog().table(table);
    if (!info || !info->exposed)
        return;
    // Taken once, so all connections report the same commit time for one change.
    const QString commitTimestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const auto connections = m_connections;
    for (const auto &connection : connections) {
        if (connection)
            connection->deliverChange(*info, type, record, oldRecord, commitTimestamp);
    }
}

} // namespace tarvexa::sandbox
