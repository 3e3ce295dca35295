/*
 * Serves a user's mail-sync progress over WebSockets and to polling clients, and lets tests steer
 * and inspect it. An upgrade request is counted and checked by the route in install; once the
 * handshake is done, the constructor's handler passes the socket to accept, which checks it again
 * and files it under the user's address. publish and control then write to those sockets and set
 * the progress that polls read. Everything meets in m_users, keyed by address, so the address in
 * the path, in the token and in publish must be spelled alike. Entries are kept after the last
 * socket closes, so the counters cover the life of the service.
 */
#include "sync/sync_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/jwt_codec.h"
#include "core/sandbox_database.h"
#include "core/web_socket_routes.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

namespace tarvexa::sandbox {

namespace {

// The route in install repeats this path and emailOf cuts by its length, so the three must change
// together.
const QString kSocketPrefix = QStringLiteral("/ws/sync/");
constexpr int kDefaultPingMs = 25000;

} // namespace

SyncService::SyncService(SandboxContext &context, WebSocketRoutes &sockets, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // The handler captures this, so the service must be alive whenever the routes hand over a
    // socket.
    sockets.add(kSocketPrefix, [this](std::unique_ptr<QWebSocket> socket) { accept(std::move(socket)); });
    connect(&m_ping, &QTimer::timeout, this, &SyncService::pingAll);
    // The timer runs from construction, also while no socket is open; pingAll then finds nothing
    // to send to.
    m_ping.start(kDefaultPingMs);
}

SyncService::~SyncService()
{
    // The sockets are children of this object, so QObject would delete them too, but only after
    // m_users is gone. Here they go while the map still exists. A QPointer whose socket has
    // already been deleted is null, which delete ignores.
    for (auto &user : m_users) {
        for (const auto &socket : std::as_const(user.sockets))
            delete socket.data();
    }
}

void SyncService::install(QHttpServer &server)
{
    using Method = QHttpServerRequest::Method;
    // The upgrade reaches the WebSocket queue only when a route exists and writes nothing; a
    // plain GET gets the answer a WebSocket endpoint gives.
    // A refused or unauthenticated upgrade is answered before the handshake, as the backend does,
    // so the client never sees the channel open.
    server.route(QStringLiteral("/ws/sync/<arg>"),
                 [this](const QString &, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     const auto refusal = [&responder](int status, const QString &detail) {
                         responder.write(QJsonDocument(QJsonObject{{QStringLiteral("detail"), detail}}),
                                         QHttpServerResponder::StatusCode(status));
                     };
                     if (http::header(request, "upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
                         return refusal(426, QStringLiteral("WebSocket upgrade required"));
                     // Counted before the check, so a refused upgrade shows up in
                     // sync_upgrade_requests but not in sync_connections_accepted. Tests can tell
                     // a client that tried from one that got in.
                     ++m_users[emailOf(request.url())].upgradeRequests;
                     if (!admits(request.url()))
                         return refusal(403, QStringLiteral("Not authenticated"));
                 });
    server.route(QStringLiteral("/sync/progress"), Method::Get,
                 authenticated(m_context, [this](const QHttpServerRequest &, const BackendUser &user) {
                     // value() returns a default entry for an unknown user without adding one. An
                     // empty object stands for "no sync running", so there is no separate flag to
                     // keep in step.
                     const QJsonObject progress = m_users.value(user.email).pollProgress;
                     if (progress.isEmpty())
                         return http::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("idle")}});
                     return http::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("syncing")},
                                                   {QStringLiteral("progress"), progress}});
                 }));
    server.route(QStringLiteral("/__sandbox/sync"), Method::Post,
                 [this](const QHttpServerRequest &request) { return control(request); });
    server.route(QStringLiteral("/__sandbox/activity"), Method::Get,
                 [this](const QHttpServerRequest &request) { return activity(request); });
}

// Drops the nine characters of the prefix: "/ws/sync/ann" gives "ann". Letter case is kept, and
// the result is the key into m_users, so the route and accept must both get it from here.
QString SyncService::emailOf(const QUrl &url)
{
    return QUrl::fromPercentEncoding(url.path().mid(kSocketPrefix.size()).toUtf8());
}

bool SyncService::admits(const QUrl &url) const
{
    const QString email = emailOf(url);
    const QByteArray token = QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8();
    // The claims are read only after the token has verified. The address must equal the claim
    // exactly, case included, which keeps a user with a valid token off another user's channel.
    // value() is used because this method is const and must not add an entry.
    const auto verdict = m_context.jwt->verify(token);
    return verdict.ok() && verdict.claims.value(QStringLiteral("email")).toString() == email
           && !m_users.value(email).refuse;
}

void SyncService::accept(std::unique_ptr<QWebSocket> socket)
{
    const QString email = emailOf(socket->requestUrl());
    // The route has already asked this, but the handshake lies in between and a test may have set
    // refuse meanwhile, so the answer is taken afresh.
    if (!admits(socket->requestUrl())) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("refused"));
        // Ownership leaves the unique_ptr because the socket must outlive this function:
        // deleteLater frees it from the event loop, after close has been called on it.
        socket.release()->deleteLater();
        return;
    }
    UserSync &user = m_users[email];
    QWebSocket *raw = socket.release();
    // From here the service owns the socket as its QObject parent; the list in UserSync holds only
    // QPointers.
    raw->setParent(this);
    ++user.connectionsAccepted;
    user.sockets.append(raw);
    // The lambdas keep the address and look the entry up again. A reference to the entry could
    // dangle, since QHash may move its entries when another user is added.
    connect(raw, &QWebSocket::textMessageReceived, this, [this, email](const QString &text) {
        if (text == u"pong")
            ++m_users[email].pongs;
    });
    connect(raw, &QWebSocket::disconnected, this, [this, email, raw] {
        // Taking the socket off the list here stops further sends to it. It is freed with
        // deleteLater because this runs inside the socket's own signal.
        m_users[email].sockets.removeAll(raw);
        raw->deleteLater();
    });
}

void SyncService::publish(const QString &email, const QJsonObject &progress)
{
    // Creates the entry when the user has none, so progress published before a client connects is
    // still there for /sync/progress.
    UserSync &user = m_users[email];
    const bool done = progress.value(QStringLiteral("stage")).toString() == QLatin1String("complete");
    // A message with stage "complete" clears the stored progress, so the next poll answers "idle",
    // yet the message itself still goes to the open sockets below. Any other stage replaces what
    // was stored.
    user.pollProgress = done ? QJsonObject() : progress;
    const QString text = QString::fromUtf8(QJsonDocument(progress).toJson(QJsonDocument::Compact));
    for (const auto &socket : std::as_const(user.sockets)) {
        if (socket)
            socket->sendTextMessage(text);
    }
}

void SyncService::pingAll()
{
    const QString ping = QStringLiteral("{\"type\":\"ping\"}");
    for (auto &user : m_users) {
        for (const auto &socket : std::as_const(user.sockets)) {
            if (socket)
                socket->sendTextMessage(ping);
        }
    }
}

// Applies the fields of one request in a fixed order: refuse, poll_progress, push, ping, close.
// One body can thus push a last message and then close the sockets.
QHttpServerResponse SyncService::control(const QHttpServerRequest &request)
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    const auto body = http::jsonObjectBody(request);
    // The interval belongs to the whole service, so it needs no email, and the request ends here:
    // other fields in the same body are ignored. A value that is not a number falls back to 25000
    // ms.
    if (body && body->contains(QStringLiteral("ping_interval_ms"))) {
        m_ping.start(body->value(QStringLiteral("ping_interval_ms")).toInt(kDefaultPingMs));
        return http::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    // A missing or invalid body gives an empty address and so the same 400; past that check body
    // is known to hold an object.
    const QString email = body ? body->value(QStringLiteral("email")).toString() : QString();
    if (email.isEmpty())
        return http::detailError(400, QStringLiteral("body needs an email"));

    UserSync &user = m_users[email];
    // Affects later calls of admits; sockets already open stay open.
    if (body->contains(QStringLiteral("refuse")))
        user.refuse = body->value(QStringLiteral("refuse")).toBool();
    // A value that is not an object becomes an empty one, which makes polls answer "idle".
    if (body->contains(QStringLiteral("poll_progress")))
        user.pollProgress = body->value(QStringLiteral("poll_progress")).toObject();
    int delivered = 0;
    const QJsonValue push = body->value(QStringLiteral("push"));
    if (push.isObject() || push.isString()) {
        // A string goes out verbatim, so tests can send frames that are not JSON.
        const QString text = push.isString()
                                 ? push.toString()
                                 : QString::fromUtf8(QJsonDocument(push.toObject()).toJson(QJsonDocument::Compact));
        for (const auto &socket : std::as_const(user.sockets)) {
            if (socket) {
                socket->sendTextMessage(text);
                ++delivered;
            }
        }
    }
    // Pings the sockets of all users, not just those of the email in the body.
    if (body->value(QStringLiteral("ping")).toBool())
        pingAll();
    if (body->value(QStringLiteral("close")).toBool()) {
        for (const auto &socket : std::as_const(user.sockets)) {
            if (socket)
                socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("closed by test"));
        }
    }
    return http::json(QJsonObject{{QStringLiteral("delivered"), delivered}});
}

// Joins two sources: heartbeats are counted in the database, the rest comes from m_users. An
// address without an entry reports zeros for the sync counters, and asking does not create one.
QHttpServerResponse SyncService::activity(const QHttpServerRequest &request)
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    const QString email = http::queryValue(request.url(), QStringLiteral("email")).value_or(QString());
    const int heartbeats = m_context.database->count(QStringLiteral("activity_events"),
                                                     QStringLiteral("user_id = ?"), {email});
    const UserSync user = m_users.value(email);
    int open = 0;
    for (const auto &socket : user.sockets)
        open += socket ? 1 : 0;
    return http::json(QJsonObject{{QStringLiteral("heartbeats"), heartbeats},
                                  {QStringLiteral("sync_pongs"), user.pongs},
                                  {QStringLiteral("sync_connections"), open},
                                  {QStringLiteral("sync_connections_accepted"), user.connectionsAccepted},
                                  {QStringLiteral("sync_upgrade_requests"), user.upgradeRequests}});
}

} // namespace tarvexa::sandbox
