/*
 * Keeps the latest sync progress for the interface, fed by a WebSocket and, when that fails, by
 * polling. connectTo() stores the address and token, which open() uses again for later reconnects,
 * and incoming text lands in onMessage(). A closed socket leads to a growing delay and another
 * open(); once the attempts are used up, or after an error or an invalid URL, polling starts, and
 * a successful connection ends it. Both sources write through setProgress(), and the getters
 * derive stage, percentage and step states from that one stored object.
 */
#include "frame/sync_progress_store.h"

#include "core/logging.h"
#include "core/peer_text.h"
#include "frame/sync_stage_style.h"
#include "net/websocket_limits.h"
#include "services/backend/http_response.h"

#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

namespace tarvexa {

namespace {
const QString kComplete = QStringLiteral("complete");
const QString kError = QStringLiteral("error");
}

SyncProgressStore::SyncProgressStore(QString wsBase, ProgressFetcher fetchProgress, QObject *parent)
    : QObject(parent)
    , m_wsBase(std::move(wsBase))
    , m_fetchProgress(std::move(fetchProgress))
    , m_reconnectTimer(new QTimer(this))
    , m_pollTimer(new QTimer(this))
    , m_clearTimer(new QTimer(this))
{
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SyncProgressStore::open);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
    m_clearTimer->setSingleShot(true);
    connect(m_clearTimer, &QTimer::timeout, this, [this] { setProgress(std::nullopt); });
}

SyncProgressStore::~SyncProgressStore()
{
    disconnectChannel();
}

QString SyncProgressStore::webSocketBase(const QString &backendBaseUrl)
{
    const qsizetype schemeEnd = backendBaseUrl.indexOf(QStringLiteral("://"));
    const QString rest = schemeEnd < 0 ? backendBaseUrl : backendBaseUrl.mid(schemeEnd + 3);
    return (backendBaseUrl.startsWith(QStringLiteral("https")) ? QStringLiteral("wss://")
                                                                : QStringLiteral("ws://"))
           + rest;
}

void SyncProgressStore::connectTo(const QString &email, const QString &token)
{
    // Stops a pending reconnect and the polling of the previous session before the new address and
    // token replace the old ones.
    disconnectChannel();
    m_email = email;
    m_token = token;
    open();
}

void SyncProgressStore::disconnectChannel()
{
    m_reconnectTimer->stop();
    stopPolling();
    if (m_socket) {
        // Closing must not schedule a reconnect: detach first.
        QWebSocket *socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    setConnected(false);
}

void SyncProgressStore::open()
{
    // On a reconnect the old socket is still held here. It is detached before abort(), so its
    // disconnected signal cannot reach onClosed() and schedule another attempt.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // The token is percent-encoded because a raw "&" or "#" in it would end the query value early.
    const QUrl url(m_wsBase + QStringLiteral("/ws/sync/") + m_email + QStringLiteral("?token=")
                   + QString::fromLatin1(QUrl::toPercentEncoding(m_token)));
    // Without a socket no closed or error signal will follow, so polling has to be started here.
    if (!url.isValid()) {
        m_socket = nullptr;
        qCWarning(lcFrame) << "[SyncStore] Failed to create WebSocket:" << url.errorString();
        startPolling();
        return;
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    net::limitIncomingMessages(*m_socket);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        qCInfo(lcFrame) << "[SyncStore] WebSocket connected";
        // The next outage gets the full number of attempts again, starting from the shortest
        // delay.
        m_attempts = 0;
        setConnected(true);
        stopPolling();
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &SyncProgressStore::onMessage);
    connect(m_socket, &QWebSocket::disconnected, this, &SyncProgressStore::onClosed);
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &SyncProgressStore::onError);
    m_socket->open(url);
}

void SyncProgressStore::onMessage(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcFrame) << "[SyncStore] Failed to parse message:"
                           << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not an object"));
        return;
    }
    const QJsonObject message = document.object();
    if (message.value(QLatin1String("type")).toString() == u"ping") {
        if (m_socket)
            m_socket->sendTextMessage(QStringLiteral("pong"));
        return;
    }
    // Runs before the clear timer is started below, since setProgress() stops that timer for other
    // stages. A repeated "complete" restarts the timer, so the result stays visible for the full
    // time again.
    setProgress(message);
    if (message.value(QLatin1String("stage")).toString() == kComplete) {
        m_lastSync = QDateTime::currentDateTimeUtc();
        Q_EMIT lastSyncChanged();
        m_clearTimer->start(m_timing.completeVisibleFor);
    }
}

void SyncProgressStore::onClosed()
{
    if (m_socket && net::closedForSize(*m_socket))
        qCWarning(lcFrame) << "[SyncStore] WebSocket closed: a message over" << net::maxIncomingWebSocketMessage
                           << "bytes";
    else
        qCInfo(lcFrame) << "[SyncStore] WebSocket closed";
    setConnected(false);
    // With the default timing the waits are 3, 6, 9, 12 and 15 s; a sixth close in a row finds the
    // attempts used up and switches to polling.
    if (m_attempts < m_timing.maxReconnects) {
        ++m_attempts;
        m_reconnectTimer->start(m_timing.reconnectStep * m_attempts);
    } else {
        qCWarning(lcFrame) << "[SyncStore] Max reconnect attempts reached, falling back to polling";
        startPolling();
    }
}

void SyncProgressStore::onError()
{
    qCWarning(lcFrame) << "[SyncStore] WebSocket error:"
                       << (m_socket ? m_socket->errorString() : QString());
    // Polling bridges the gap while reconnects from onClosed() may still be pending; the connected
    // handler stops it.
    startPolling();
}

bool SyncProgressStore::isPolling() const
{
    return m_pollTimer->isActive();
}

void SyncProgressStore::startPolling()
{
    // Errors can repeat while polling runs; starting again would reset the interval and send an
    // extra request.
    if (m_pollTimer->isActive())
        return;
    qCInfo(lcFrame) << "[SyncStore] Starting polling fallback";
    m_pollTimer->start(m_timing.pollInterval);
    // The first request goes out now, not after a whole interval.
    poll();
}

void SyncProgressStore::stopPolling()
{
    m_pollTimer->stop();
}

QCoro::Task<void> SyncProgressStore::poll()
{
    QPointer<SyncProgressStore> self(this);
    try {
        const JsonReply reply = co_await m_fetchProgress();
        // The store may be gone when the reply arrives, so self is tested before any member is
        // touched. A stopped timer means the channel has connected or been shut down meanwhile,
        // and a late reply must not overwrite what is newer.
        if (!self || !self->m_pollTimer->isActive())
            co_return;
        const QJsonObject body = reply.body.toObject();
        const QJsonValue progress = body.value(QLatin1String("progress"));
        // Any other reply leaves the last known progress in place.
        if (reply.ok() && body.value(QLatin1String("status")).toString() == u"syncing"
            && progress.isObject())
            self->setProgress(progress.toObject());
    } catch (const std::exception &error) {
        qCWarning(lcFrame) << "[SyncStore] Failed to fetch progress:" << error.what();
    }
}

QVariantMap SyncProgressStore::progressMap() const
{
    return m_progress ? m_progress->toVariantMap() : QVariantMap();
}

QString SyncProgressStore::stage() const
{
    if (!m_progress)
        return {};
    const QString stage = m_progress->value(QLatin1String("stage")).toString();
    // Progress without a stage is shown as the first step.
    return stage.isEmpty() ? QStringLiteral("fetching") : stage;
}

bool SyncProgressStore::isSyncing() const
{
    if (!m_progress)
        return false;
    // Reads the raw stage, so progress without one still counts as syncing.
    const QString raw = m_progress->value(QLatin1String("stage")).toString();
    return raw != kComplete && raw != kError;
}

QString SyncProgressStore::stageIcon() const
{
    return syncStageStyle(stage()).icon;
}

QString SyncProgressStore::barColor() const
{
    return syncStageStyle(stage()).barColor;
}

int SyncProgressStore::percentage() const
{
    // Rounded, then clamped: 41.6 gives 42, 130 gives 100, and a missing or non-numeric value
    // gives 0.
    return m_progress ? qBound(0, qRound(m_progress->value(QLatin1String("percentage")).toDouble()), 100)
                      : 0;
}

QString SyncProgressStore::message() const
{
    return m_progress ? peerTextLine(m_progress->value(QLatin1String("message")).toString()) : QString();
}

QStringList SyncProgressStore::stepStates() const
{
    return syncStepStates(stage());
}

void SyncProgressStore::setProgress(std::optional<QJsonObject> progress)
{
    // A sync that starts again shortly after "complete" must not be hidden by that one's timer.
    if (!progress || progress->value(QLatin1String("stage")).toString() != kComplete)
        m_clearTimer->stop();
    // The signal follows every call, even when the new progress equals the old.
    m_progress = std::move(progress);
    Q_EMIT progressChanged();
}

void SyncProgressStore::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    Q_EMIT connectedChanged();
}

} // namespace tarvexa
