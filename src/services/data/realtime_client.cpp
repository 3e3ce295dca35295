/*
 * Carries all channels over one WebSocket and keeps that socket alive for as long as a channel
 * needs it. ensureConnected() sets m_wanted and open() dials; onConnected() then starts the
 * heartbeat and joins the waiting channels. Incoming text is decoded in onText() and handed to the
 * channels by topic, while outgoing frames pass through push(). Losses and failed attempts both
 * end in onStateChanged(), which tells the channels first and then arms the single-shot
 * m_reconnect timer that leads back to open(). Clearing m_wanted is what stops this cycle.
 */
#include "services/data/realtime_client.h"

#include "core/logging.h"
#include "net/url_query.h"
#include "net/websocket_limits.h"
#include "services/data/realtime_channel.h"
#include "services/session_source.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

namespace tarvexa::data {

namespace {

const QString kPhoenixTopic = QStringLiteral("phoenix");

QUrl socketUrl(const QString &serviceUrl, const QString &anonKey, PhoenixVersion version)
{
    QUrl url = net::buildUrl(serviceUrl, QStringLiteral("/realtime/v1/websocket"),
                             {{QStringLiteral("apikey"), anonKey},
                              {QStringLiteral("vsn"), phoenixVersionText(version)}});
    // Only the scheme changes: https becomes wss, and everything else, such as http to a local
    // server, becomes ws.
    url.setScheme(url.scheme() == QLatin1StringView("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

} // namespace

RealtimeClient::RealtimeClient(SessionSource &session, RealtimeTiming timing, PhoenixVersion version,
                               QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_timing(std::move(timing))
    , m_version(version)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    net::limitIncomingMessages(*m_socket);
    m_reconnect.setSingleShot(true);
    connect(m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    // An attempt that never connects also ends in a state change, so this one handler covers
    // refused connections as well as lost ones.
    connect(m_socket, &QWebSocket::stateChanged, this, &RealtimeClient::onStateChanged);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &frame) {
        qCWarning(lcRealtime) << "Dropped a binary realtime frame of" << frame.size() << "bytes";
    });
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::open);
    connect(&m_session, &SessionSource::sessionChanged, this, &RealtimeClient::pushCurrentToken);
}

RealtimeClient::~RealtimeClient()
{
    m_wanted = false;
    // Disconnected before the channels go, because abort() changes the socket state and would
    // otherwise run onStateChanged() on a half-destroyed client.
    m_socket->disconnect(this);
    qDeleteAll(m_channels);
    m_channels.clear();
    m_socket->abort();
}

RealtimeChannel *RealtimeClient::channel(const QString &name)
{
    // Names are not checked for duplicates: two calls with one name give two channels with the
    // same topic, and onText() delivers to both.
    auto *created = new RealtimeChannel(*this, name);
    m_channels.append(created);
    return created;
}

void RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    // A pointer that is not in the list is only compared, not dereferenced, so removing a channel
    // a second time does nothing.
    if (!m_channels.removeOne(channel))
        return;
    // Read before leave(), so that the Closed status depends on the state the channel had when
    // removal began.
    const bool wasOpen = channel->state() != RealtimeChannel::State::Closed;
    channel->leave();
    if (wasOpen)
        Q_EMIT channel->statusChanged(RealtimeChannel::Status::Closed, QString());
    // Deletion waits for the event loop, since the call may come from a slot that this very
    // channel's signal is running.
    channel->deleteLater();
    if (m_channels.isEmpty()) {
        // Cleared before close(), so that the resulting state change does not schedule a
        // reconnect.
        m_wanted = false;
        m_reconnect.stop();
        m_heartbeat.stop();
        m_socket->close();
    }
}

void RealtimeClient::removeAllChannels()
{
    // Iterates over a copy because removeChannel() takes entries out of m_channels.
    const QList<RealtimeChannel *> all = m_channels;
    for (RealtimeChannel *channel : all)
        removeChannel(channel);
}

bool RealtimeClient::isConnected() const
{
    return m_connected;
}

QString RealtimeClient::makeRef()
{
    // The first ref is "1". Reconnecting does not reset the counter, so a late reply cannot match
    // a newer request by number.
    return QString::number(++m_ref);
}

bool RealtimeClient::push(const PhoenixMessage &message)
{
    // Nothing is queued: a message offered while the socket is down is dropped and the caller
    // learns it from the false.
    if (!m_connected)
        return false;
    qCDebug(lcRealtime).noquote() << "push" << message.topic << message.event;
    m_socket->sendTextMessage(encodePhoenixFrame(message, m_version));
    return true;
}

void RealtimeClient::ensureConnected()
{
    m_wanted = true;
    // A running back-off is left to finish, so a new subscription does not cut the wait short.
    if (m_socket->state() == QAbstractSocket::UnconnectedState && !m_reconnect.isActive())
        open();
}

void RealtimeClient::open()
{
    // The timer may fire after the need has gone or while another attempt is under way, hence both
    // checks. The URL is built anew for each attempt from the session's present values.
    if (!m_wanted || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_socket->open(QNetworkRequest(socketUrl(m_session.serviceUrl(), m_session.anonKey(), m_version)));
}

void RealtimeClient::onConnected()
{
    // Must be set before the joins below, as push() refuses messages until then. The reset attempt
    // count makes the next loss start again at the shortest delay.
    m_connected = true;
    m_reconnectAttempt = 0;
    m_pendingHeartbeat.clear();
    m_heartbeat.start(m_timing.heartbeatInterval);
    qCInfo(lcRealtime) << "Realtime socket open";
    Q_EMIT connectedChanged(true);
    const QList<RealtimeChannel *> all = m_channels;
    for (RealtimeChannel *channel : all) {
        // These two states mark channels that still want to be joined; the others are left alone.
        if (channel->state() == RealtimeChannel::State::Joining
            || channel->state() == RealtimeChannel::State::Errored)
            channel->join();
    }
}

void RealtimeClient::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    m_heartbeat.stop();
    m_pendingHeartbeat.clear();
    // connectedChanged(false) follows only a connection that was up, so a series of failed
    // attempts does not repeat it.
    const bool wasConnected = m_connected;
    m_connected = false;
    if (wasConnected)
        Q_EMIT connectedChanged(false);
    const QList<RealtimeChannel *> all = m_channels;
    for (RealtimeChannel *channel : all)
        channel->socketLost();
    // Checked after the signal and the channel calls, because their handlers may have removed the
    // last channel or started the timer.
    if (!m_wanted || m_channels.isEmpty() || m_reconnect.isActive())
        return;
    // With the default delays, attempts 0 to 3 wait 1, 2, 5 and 10 seconds, and later ones stay at
    // 10.
    const auto delay = RealtimeTiming::step(m_timing.reconnectDelays, m_reconnectAttempt++);
    const QString reason = net::closedForSize(*m_socket)
                               ? QStringLiteral("a frame over %1 bytes").arg(net::maxIncomingWebSocketMessage)
                               : m_socket->errorString();
    qCWarning(lcRealtime).noquote() << "Realtime socket closed:" << reason << "- reconnecting in" << delay.count()
                                    << "ms";
    m_reconnect.start(delay);
}

void RealtimeClient::onText(const QString &text)
{
    QString error;
    const std::optional<PhoenixMessage> message = decodePhoenixFrame(text, &error);
    if (!message) {
        qCWarning(lcRealtime).noquote() << "Dropped a malformed realtime frame:" << error;
        return;
    }
    // Heartbeat replies arrive on this topic, which belongs to no channel. Only the ref of the
    // outstanding beat clears it.
    if (message->topic == kPhoenixTopic) {
        if (message->event == QLatin1StringView("phx_reply") && message->ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const QList<RealtimeChannel *> all = m_channels;
    for (RealtimeChannel *channel : all) {
        // A handler may remove channels while the copy is being walked, so membership is checked
        // again before each delivery.
        if (m_channels.contains(channel) && channel->topic() == message->topic)
            channel->handle(*message);
    }
}

void RealtimeClient::sendHeartbeat()
{
    if (!m_connected)
        return;
    // A ref still pending at this tick means a whole interval, 25 seconds by default, passed
    // without a reply.
    if (!m_pendingHeartbeat.isEmpty()) {
        qCWarning(lcRealtime) << "Realtime heartbeat unanswered; reconnecting";
        m_pendingHeartbeat.clear();
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("heartbeat timeout"));
        return;
    }
    m_pendingHeartbeat = makeRef();
    push({std::nullopt, m_pendingHeartbeat, kPhoenixTopic, QStringLiteral("heartbeat"), {}});
}

QString RealtimeClient::currentToken() const
{
    const std::optional<AuthSession> session = m_session.currentSession();
    // Without a session, or with an empty access token, the project key stands in as the token.
    return session && !session->accessToken.isEmpty() ? session->accessToken : m_session.anonKey();
}

void RealtimeClient::pushCurrentToken()
{
    const QString token = currentToken();
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->pushAccessToken(token);
}

} // namespace tarvexa::data
