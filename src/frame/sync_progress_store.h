/*
 * Declares a store whose progress getters are all computed from one optional JSON object, so a
 * single signal covers them. Connection state and the time of the last sync are kept apart and
 * have signals of their own. Nothing is opened until connectTo() is called.
 */
#pragma once

#include "frame/sync_timing.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QTimer;
class QWebSocket;

namespace tarvexa {

struct JsonReply;

// Progress of the backend's mail sync for the signed-in user: a WebSocket channel that
// reconnects a few times and then falls back to polling.
class SyncProgressStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the frame")
    Q_PROPERTY(QVariantMap progress READ progressMap NOTIFY progressChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY progressChanged)
    Q_PROPERTY(QString stage READ stage NOTIFY progressChanged)
    Q_PROPERTY(QString stageIcon READ stageIcon NOTIFY progressChanged)
    Q_PROPERTY(QString barColor READ barColor NOTIFY progressChanged)
    Q_PROPERTY(int percentage READ percentage NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message NOTIFY progressChanged)
    Q_PROPERTY(QStringList stepStates READ stepStates NOTIFY progressChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(QDateTime lastSync READ lastSync NOTIFY lastSyncChanged)
public:
    using ProgressFetcher = std::function<QCoro::Task<JsonReply>()>;

    // wsBase: "ws://host" or "wss://host", derived from the backend URL.
    SyncProgressStore(QString wsBase, ProgressFetcher fetchProgress, QObject *parent = nullptr);
    ~SyncProgressStore() override;

    // Static, so the constructor's wsBase can be derived before a store exists.
    static QString webSocketBase(const QString &backendBaseUrl);

    // Takes effect when a timer is next started; one already running keeps its interval.
    void setTiming(const SyncTiming &timing) { m_timing = timing; }

    // Replaces the current channel even when both arguments are unchanged.
    void connectTo(const QString &email, const QString &token);
    // Stops reconnecting and polling but keeps the last progress.
    void disconnectChannel();

    // Empty before the first message and again once a completed sync has been cleared.
    std::optional<QJsonObject> progress() const { return m_progress; }
    QVariantMap progressMap() const;
    // Stage of the last message; a message without one counts as "fetching".
    QString stage() const;
    // False without progress and for the stages "complete" and "error".
    bool isSyncing() const;
    QString stageIcon() const;
    QString barColor() const;
    int percentage() const;
    QString message() const;
    QStringList stepStates() const;
    bool connected() const { return m_connected; }
    QDateTime lastSync() const { return m_lastSync; }
    bool isPolling() const;
    // Reconnects scheduled since the last successful connection.
    int reconnectAttempts() const { return m_attempts; }

Q_SIGNALS:
    void progressChanged();
    void connectedChanged();
    void lastSyncChanged();

private:
    void open();
    void onMessage(const QString &text);
    void onClosed();
    void onError();
    void startPolling();
    void stopPolling();
    QCoro::Task<void> poll();
    void setProgress(std::optional<QJsonObject> progress);
    void setConnected(bool connected);

    QString m_wsBase;
    ProgressFetcher m_fetchProgress;
    SyncTiming m_timing;

    // Kept with the token because the reconnect timer calls open() without arguments.
    QString m_email;
    QString m_token;
    // A child of this store; null while no channel is held or when its URL was invalid.
    QWebSocket *m_socket = nullptr;
    int m_attempts = 0;
    bool m_connected = false;
    std::optional<QJsonObject> m_progress;
    // UTC time at which the channel delivered "complete"; invalid until then.
    QDateTime m_lastSync;

    QTimer *m_reconnectTimer;
    // Its active state is the polling flag: isPolling() reports it and poll() checks it.
    QTimer *m_pollTimer;
    // Removes a completed sync's progress after completeVisibleFor.
    QTimer *m_clearTimer;
};

} // namespace tarvexa
