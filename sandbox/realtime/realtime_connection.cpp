/*
 * Serves one client's Realtime socket: text frames are decoded and lead to a join, a leave or a
 * token refresh, and row changes go out to the channels whose bindings accept them and whose user
 * may see the row. m_channels holds the joined channels by topic; they leave it through
 * closeChannel, which also tells the client. m_socketToken serves joins that bring no usable token
 * of their own; it starts as the API key and follows token refreshes. A channel whose token
 * expires has a timer, set again when its token or the token clock changes.
 */
#include "realtime/realtime_connection.h"

#include "core/change_feed.h"
#include "core/jwt_codec.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"
#include "core/token_clock.h"
#include "realtime/change_payload.h"
#include "realtime/channel_token.h"
#include "realtime/realtime_faults.h"
#include "realtime/realtime_logging.h"
#include "realtime/row_visibility.h"

#include <QJsonArray>
#include <QWebSocket>

namespace tarvexa::sandbox {

namespace {

const QString kTopicPrefix = QStringLiteral("realtime:");

QJsonObject reason(const QString &text)
{
    return QJsonObject{{QStringLiteral("reason"), text}};
}

} // namespace

RealtimeConnection::RealtimeConnection(std::unique_ptr<QWebSocket> socket, PhoenixSerializer::Version version,
                                       const QString &apiKey, SandboxContext &context, QObject *parent)
    : QObject(parent), m_socket(std::move(socket)), m_serializer(version), m_socketToken(apiKey), m_context(context)
{
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeConnection::receiveText);
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, &RealtimeConnection::receiveBinary);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeConnection::finished);
    // The service's transport closes sockets that stay silent; clients must heartbeat.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        qCInfo(lcSandboxRealtime) << "closing a silent realtime socket";
        m_socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("idle"));
    });
    restartIdleTimer();
    // Expiry timers run on real time, so when the token clock is moved their intervals no longer
    // fit and must be worked out again.
    if (m_context.tokenClock)
        connect(m_context.tokenClock, &TokenClock::moved, this, &RealtimeConnection::recheckExpiries);
}

void RealtimeConnection::restartIdleTimer()
{
    // The timeout is read afresh each time, so a changed setting takes effect with the next frame.
    // Starting a running timer restarts its full interval.
    m_idle.start(RealtimeFaults::from(m_context.switches.realtimeFaults).idleTimeoutMs);
}

RealtimeConnection::~RealtimeConnection()
{
    // The socket is destroyed after this body and may emit `disconnected` while closing; unhooking
    // it first keeps its signals from reaching a half-destroyed object.
    m_socket->disconnect(this);
}

void RealtimeConnection::abort()
{
    m_socket->abort();
}

void RealtimeConnection::receiveBinary(const QByteArray &frame)
{
    restartIdleTimer();
    // Binary frames carry only broadcasts, which the sandbox does not serve.
    qCWarning(lcSandboxRealtime) << "dropping binary frame of" << frame.size() << "bytes";
}

void RealtimeConnection::receiveText(const QString &frame)
{
    // Even a malformed frame counts as a sign of life. It is logged and dropped, and the client
    // gets no answer.
    restartIdleTimer();
    QString why;
    const auto message = m_serializer.decode(frame, &why);
    if (!message) {
        qCWarning(lcSandboxRealtime).noquote() << "dropping malformed frame:" << why;
        return;
    }
    handle(*message);
}

void RealtimeConnection::handle(const PhoenixMessage &message)
{
    if (message.topic == QStringLiteral("phoenix") && message.event == QStringLiteral("heartbeat")) {
        reply(message, QStringLiteral("ok"), {});
        return;
    }
    // Joins come before the lookup below because their topic is usually not joined yet. leave and
    // refreshToken rely on that lookup having found the channel.
    if (message.event == QStringLiteral("phx_join")) {
        join(message);
        return;
    }
    if (!m_channels.contains(message.topic)) {
        reply(message, QStringLiteral("error"), reason(QStringLiteral("unmatched topic")));
        return;
    }
    if (message.event == QStringLiteral("phx_leave"))
        leave(message);
    else if (message.event == QStringLiteral("access_token"))
        refreshToken(message);
    // Broadcast and presence events are accepted and ignored: nothing in the sandbox uses them.
}

void RealtimeConnection::join(const PhoenixMessage &message)
{
    if (!message.topic.startsWith(kTopicPrefix) || message.topic.size() == kTopicPrefix.size()) {
        reply(message, QStringLiteral("error"), reason(QStringLiteral("TopicNameRequired: You must provide a topic name")));
        return;
    }
    if (RealtimeFaults::takeJoinDrop(m_context.switches.realtimeFaults)) {
        // As if the join was lost on the way: the client's join timer has to notice and retry.
        qCInfo(lcSandboxRealtime).noquote() << "leaving a join unanswered:" << message.topic;
        return;
    }
    if (RealtimeFaults::from(m_context.switches.realtimeFaults).refuseJoins) {
        reply(message, QStringLiteral("error"), reason(QStringLiteral("Unknown Error on Channel")));
        return;
    }
    // A publishable key in the payload does not override the socket's token, which may be a user's
    // JWT from an earlier refresh.
    const QJsonValue offered = message.payload.value(QStringLiteral("access_token"));
    const QString token = offered.isString() && !offered.toString().startsWith(QStringLiteral("sb_"))
                              ? offered.toString()
                              : m_socketToken;
    // The token is checked before an existing channel on this topic is closed, so a refused rejoin
    // leaves the old channel running.
    const ChannelToken verdict = ChannelToken::check(token, m_context.anonKey, *m_context.jwt);
    if (!verdict.valid) {
        reply(message, QStringLiteral("error"), reason(verdict.reason));
        return;
    }
    // Joining a joined topic again replaces the old channel.
    if (m_channels.contains(message.topic))
        closeChannel(message.topic, {});

    RealtimeChannel channel;
    channel.topic = message.topic;
    // A client may send no `join_ref`; the ref of the join message then identifies the channel in
    // later messages.
    channel.joinRef = message.joinRef.isNull() ? message.ref : message.joinRef;
    channel.token = token;
    channel.userId = verdict.userId;
    const QJsonObject config = message.payload.value(QStringLiteral("config")).toObject();
    QJsonArray echoed;
    QStringList problems;
    for (const QJsonValue &entry : config.value(QStringLiteral("postgres_changes")).toArray()) {
        const PostgresBinding binding = PostgresBinding::fromJson(entry.toObject(), m_context.database->catalog());
        channel.bindings.append(binding);
        echoed.append(binding.reply());
        if (!binding.problem.isEmpty())
            problems.append(binding.problem);
    }
    // From here on the stored channel is used, not the local copy: armExpiry has to put the timer
    // and expiry into the map entry.
    RealtimeChannel &stored = m_channels.insert(channel.topic, channel).value();
    PhoenixMessage joined = message;
    joined.joinRef = stored.joinRef;
    reply(joined, QStringLiteral("ok"), QJsonObject{{QStringLiteral("postgres_changes"), echoed}});
    if (!stored.bindings.isEmpty()) {
        // The join itself is answered with ok even when a binding has a problem. One bad binding
        // is enough to turn this `system` message into an error for the whole channel, which stays
        // joined.
        const bool ok = problems.isEmpty();
        push(stored, QStringLiteral("system"),
             QJsonObject{{QStringLiteral("channel"), stored.name()},
                         {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
                         {QStringLiteral("message"),
                          ok ? QStringLiteral("Subscribed to PostgreSQL")
                             : QStringLiteral("Unable to subscribe to changes with given parameters: ")
                                   + problems.join(QStringLiteral("; "))},
                         {QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")}});
    }
    // Older servers always sent it; current ones only when the client enabled presence.
    if (config.value(QStringLiteral("presence")).toObject().value(QStringLiteral("enabled")).toBool())
        push(stored, QStringLiteral("presence_state"), {});
    armExpiry(stored, verdict.expiresAt);
}

void RealtimeConnection::leave(const PhoenixMessage &message)
{
    // The reply carries the refs of the leave request and goes out before the `phx_close` that
    // closeChannel sends.
    reply(message, QStringLiteral("ok"), {});
    closeChannel(message.topic, {});
}

void RealtimeConnection::refreshToken(const PhoenixMessage &message)
{
    // The topic is known to be joined here; operator[] would otherwise insert an empty channel.
    RealtimeChannel &channel = m_channels[message.topic];
    const QString token = message.payload.value(QStringLiteral("access_token")).toString();
    if (token.isEmpty() || token == channel.token)
        return;   // realtime ignores repeats of the token it already holds
    const ChannelToken verdict = ChannelToken::check(token, m_context.anonKey, *m_context.jwt);
    if (!verdict.valid) {
        // Drops the error code before the first colon: "InvalidJWTToken: Token has expired 30
        // seconds ago" is sent as "Token has expired 30 seconds ago". The close erases the entry,
        // so `channel` must not be used afterwards.
        closeChannel(message.topic, verdict.reason.section(QStringLiteral(": "), 1));
        return;
    }
    channel.token = token;
    channel.userId = verdict.userId;
    // Later joins without their own token use this one; other channels already joined keep theirs.
    m_socketToken = token;
    armExpiry(channel, verdict.expiresAt);
}

// Ends a channel with `phx_close`; with an error text the close is announced first by a
// `system` error, as the service does when it shuts a channel down.
void RealtimeConnection::closeChannel(const QString &topic, const QString &systemError)
{
    const auto found = m_channels.find(topic);
    if (found == m_channels.end())
        return;
    // Copied because the messages below need its refs and topic after the entry is erased.
    const RealtimeChannel channel = found.value();
    m_channels.erase(found);
    // Deletion is deferred because this may be running inside that very timer's timeout handler.
    if (channel.expiry)
        channel.expiry->deleteLater();
    if (!systemError.isEmpty()) {
        push(channel, QStringLiteral("system"),
             QJsonObject{{QStringLiteral("channel"), channel.name()},
                         {QStringLiteral("extension"), QStringLiteral("system")},
                         {QStringLiteral("message"), systemError},
                         {QStringLiteral("status"), QStringLiteral("error")}});
    }
    // The join ref is also sent as `ref`, since version 1.0.0 frames leave out `join_ref` and the
    // client could not otherwise tell which join was closed.
    send(PhoenixMessage{channel.joinRef, channel.joinRef, channel.topic, QStringLiteral("phx_close"), {}});
}

void RealtimeConnection::armExpiry(RealtimeChannel &channel, qint64 expiresAt)
{
    if (channel.expiry)
        channel.expiry->deleteLater();
    channel.expiresAt = expiresAt;
    if (expiresAt <= 0)
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    const qint64 nowMs = m_context.tokenClock ? m_context.tokenClock->nowMSecs() : m_context.jwt->now() * 1000;
    // With expiresAt 1000 and the clock at 999400 ms, 600 ms remain. A time already past gives 0,
    // and the timer then fires from the event loop, not within this call.
    const qint64 remainingMs = qMax<qint64>(0, expiresAt * 1000 - nowMs);
    timer->setInterval(std::chrono::milliseconds(remainingMs));
    // The handler captures copies and looks the channel up again by topic, since the reference may
    // be gone when it fires.
    const QString topic = channel.topic;
    connect(timer, &QTimer::timeout, this, [this, topic, expiresAt] {
        closeChannel(topic, QStringLiteral("Token has expired %1 seconds ago").arg(m_context.jwt->now() - expiresAt));
    });
    timer->start();
    channel.expiry = timer;
}

void RealtimeConnection::recheckExpiries()
{
    const qint64 now = m_context.jwt->now();
    // Lapsed topics are collected first because closeChannel erases from the map this loop walks.
    QStringList lapsed;
    for (RealtimeChannel &channel : m_channels) {
        if (channel.expiresAt > 0 && channel.expiresAt <= now)
            lapsed.append(channel.topic);
        else
            armExpiry(channel, channel.expiresAt);
    }
    for (const QString &topic : std::as_const(lapsed)) {
        // Read before the close, which removes the entry. With an expiry of 1000 and now at 1060,
        // the client is told 60 seconds.
        const qint64 expiresAt = m_channels.value(topic).expiresAt;
        closeChannel(topic, QStringLiteral("Token has expired %1 seconds ago").arg(now - expiresAt));
    }
}

QJsonArray RealtimeConnection::channelsJson() const
{
    QJsonArray channels;
    for (const RealtimeChannel &channel : m_channels) {
        channels.append(QJsonObject{{QStringLiteral("topic"), channel.topic},
                                    {QStringLiteral("user"), channel.userId},
                                    {QStringLiteral("token_expires_at"), channel.expiresAt}});
    }
    return channels;
}

void RealtimeConnection::deliverChange(const TableInfo &table, const QString &type, const QJsonObject &record,
                                       const QJsonObject &oldRecord, const QString &commitTimestamp)
{
    if (m_channels.isEmpty())
        return;
    const QJsonObject filterable = filterableRecord(table, type, record, oldRecord);
    // Row rules decide with the full row; what travels is trimmed by changeData.
    const QJsonObject &fullRow = type == QStringLiteral("DELETE") ? oldRecord : record;
    const int delayMs = RealtimeFaults::from(m_context.switches.realtimeFaults).pushDelayMs;
    std::optional<QJsonObject> data;
    for (const RealtimeChannel &channel : std::as_const(m_channels)) {
        // A channel gets one push per change, listing each binding that accepted it: if bindings 1
        // and 3 match, `ids` is [1, 3].
        QJsonArray ids;
        for (const PostgresBinding &binding : channel.bindings) {
            if (binding.accepts(table.name, type, filterable))
                ids.append(binding.id);
        }
        // Visibility is checked only once a binding matches. For an UPDATE it is the new row that
        // decides.
        if (ids.isEmpty() || !userMaySeeRow(*m_context.database, table, channel.userId, fullRow))
            continue;
        // Built for the first channel that needs it, then shared by the others, as it does not
        // depend on the channel.
        if (!data)
            data = changeData(table, type, record, oldRecord, commitTimestamp);
        push(channel, QStringLiteral("postgres_changes"),
             QJsonObject{{QStringLiteral("ids"), ids}, {QStringLiteral("data"), *data}}, delayMs);
    }
}

void RealtimeConnection::reply(const PhoenixMessage &request, const QString &status, const QJsonObject &response)
{
    send(PhoenixMessage{request.joinRef, request.ref, request.topic, QStringLiteral("phx_reply"),
                        QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("response"), response}}});
}

void RealtimeConnection::push(const RealtimeChannel &channel, const QString &event, const QJsonObject &payload,
                              int delayMs)
{
    // The null ref marks a message that answers no request.
    const PhoenixMessage message{channel.joinRef, QJsonValue::Null, channel.topic, event, payload};
    if (delayMs <= 0) {
        send(message);
        return;
    }
    // The message is captured whole, so it still goes out, with its old join ref, if the channel
    // closes meanwhile. Destroying the connection cancels it.
    QTimer::singleShot(delayMs, this, [this, message] { send(message); });
}

void RealtimeConnection::send(const PhoenixMessage &message)
{
    // Messages for a socket that is not connected are dropped, not queued.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->sendTextMessage(m_serializer.encode(message));
}

} // namespace tarvexa::sandbox
