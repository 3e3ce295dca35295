#pragma once

#include "services/data/change_binding.h"
#include "services/data/postgres_change.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace tarvexa::data {

class RealtimeClient;
struct PhoenixMessage;

// One named channel on the realtime socket, listening to row changes. Created and owned by
// RealtimeClient. A join that times out or is refused is retried after the timing's rejoin
// back-off while the socket is up, until it succeeds, the owner removes the channel or the
// server closes it; a lost socket rejoins it as soon as the socket is back.
class RealtimeChannel : public QObject
{
    Q_OBJECT
public:
    // What the caller is told; the names are those every realtime client reports.
    enum class Status { Subscribed, ChannelError, TimedOut, Closed };
    Q_ENUM(Status)
    enum class State { Closed, Joining, Joined, Leaving, Errored };
    Q_ENUM(State)

    static QString statusText(Status status);

    const QString &name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }
    State state() const { return m_state; }

    // Bindings are fixed at subscribe time, as the server echoes them in its join reply.
    RealtimeChannel &onPostgresChanges(const ChangeBinding &binding);
    void subscribe();

Q_SIGNALS:
    void statusChanged(tarvexa::data::RealtimeChannel::Status status, const QString &reason);
    void changeReceived(const tarvexa::data::PostgresChange &change);

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient &client, QString name);

    void join();
    void sendJoin(const QString &token);
    void handle(const PhoenixMessage &message);
    void handleJoinReply(const QJsonObject &payload);
    void handleChange(const QJsonObject &payload);
    void fail(Status status, const QString &reason);
    void abandonJoin();
    void scheduleRejoin();
    void socketLost();
    void leave();
    void pushAccessToken(const QString &token);
    void setState(State state);

    RealtimeClient &m_client;
    QString m_name;
    QList<ChangeBinding> m_bindings;
    QList<qint64> m_bindingIds;
    State m_state = State::Closed;
    QString m_joinRef;
    QString m_token;
    int m_rejoinAttempt = 0;
    QTimer m_joinTimeout;
    QTimer m_rejoinTimer;
};

} // namespace tarvexa::data
