/*
 * Runs the join, listen, rejoin and leave cycle of one channel as a state machine driven by socket
 * messages and two timers. A join waits for a fresh token, sends the bindings and becomes Joined
 * once the server echoes them back with ids; changes are then matched by those ids. Failures go to
 * Errored and wait for the rejoin timer or for the client to reopen the socket. m_joinRef names
 * the join in force, and an empty one makes late answers to an abandoned join fall through.
 */
#include "services/data/realtime_channel.h"

#include "core/logging.h"
#include "services/data/phoenix_frame.h"
#include "services/data/realtime_client.h"
#include "services/session_source.h"

#include <QJsonArray>
#include <QPointer>
#include <QCoro/QCoroTask>

namespace tarvexa::data {

namespace {

QString textOf(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// Absent and null count as equal, as every client compares them.
bool sameBinding(const ChangeBinding &ours, const QJsonObject &theirs)
{
    return ours.event == textOf(theirs, QLatin1StringView("event"))
           && ours.schema == textOf(theirs, QLatin1StringView("schema"))
           && ours.table == textOf(theirs, QLatin1StringView("table"))
           && ours.filter == textOf(theirs, QLatin1StringView("filter"));
}

// The filter is left out when empty; sameBinding reads an absent filter as empty, so the echo
// still matches.
QJsonObject bindingJson(const ChangeBinding &binding)
{
    QJsonObject out{{QStringLiteral("event"), binding.event},
                    {QStringLiteral("schema"), binding.schema},
                    {QStringLiteral("table"), binding.table}};
    if (!binding.filter.isEmpty())
        out.insert(QStringLiteral("filter"), binding.filter);
    return out;
}

// The arguments are held by value because the coroutine outlives the call that started it. The
// QPointer turns null if the channel is deleted while the token is being fetched, and the join is
// then dropped.
QCoro::Task<> joinWithFreshToken(QPointer<RealtimeChannel> channel, SessionSource *session,
                                 void (RealtimeChannel::*send)(const QString &))
{
    const QString token = co_await session->freshAccessToken();
    if (channel)
        (channel.data()->*send)(token);
}

} // namespace

QString RealtimeChannel::statusText(Status status)
{
    switch (status) {
    case Status::Subscribed:
        return QStringLiteral("SUBSCRIBED");
    case Status::ChannelError:
        return QStringLiteral("CHANNEL_ERROR");
    case Status::TimedOut:
        return QStringLiteral("TIMED_OUT");
    case Status::Closed:
        return QStringLiteral("CLOSED");
    }
    return {};
}

RealtimeChannel::RealtimeChannel(RealtimeClient &client, QString name)
    : QObject(&client)
    , m_client(client)
    , m_name(std::move(name))
{
    m_joinTimeout.setSingleShot(true);
    m_rejoinTimer.setSingleShot(true);
    connect(&m_joinTimeout, &QTimer::timeout, this, [this] {
        // The server may still answer; leaving the stale join keeps it from holding two.
        m_client.push({m_joinRef, m_client.makeRef(), topic(), QStringLiteral("phx_leave"), {}});
        // This comes after the push because the leave message still needs m_joinRef.
        abandonJoin();
        fail(Status::TimedOut, QStringLiteral("no reply to join"));
        // fail has to run first, since a rejoin is scheduled only from Errored. If a slot removed
        // the channel during the status signal, the state is Closed by now and nothing is
        // scheduled.
        scheduleRejoin();
    });
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Errored)
            join();
    });
}

RealtimeChannel &RealtimeChannel::onPostgresChanges(const ChangeBinding &binding)
{
    m_bindings.append(binding);
    return *this;
}

void RealtimeChannel::subscribe()
{
    // Subscribing again while a join, a retry or a live subscription exists changes nothing.
    if (m_state != State::Closed)
        return;
    m_rejoinAttempt = 0;
    setState(State::Joining);
    m_client.ensureConnected();
    join();
}

void RealtimeChannel::join()
{
    setState(State::Joining);
    // When the client joins after a reconnect, a retry still pending from before would be a second
    // trigger for the same join.
    m_rejoinTimer.stop();
    if (!m_client.isConnected() || m_joinTimeout.isActive())
        return; // the client joins every waiting channel once the socket is open
    joinWithFreshToken(this, &m_client.session(), &RealtimeChannel::sendJoin);
}

void RealtimeChannel::sendJoin(const QString &token)
{
    // The state is checked again because time passed while waiting for the token: the channel may
    // have left or the socket dropped. A running m_joinTimeout marks a join already sent, so of
    // two overlapping token requests only the first sends.
    if (m_state != State::Joining || !m_client.isConnected() || m_joinTimeout.isActive())
        return;
    // Without a user token the channel joins with the anonymous key.
    m_token = token.isEmpty() ? m_client.session().anonKey() : token;
    QJsonArray bindings;
    // The order matters: the server's echo is compared with m_bindings index by index.
    for (const ChangeBinding &binding : std::as_const(m_bindings))
        bindings.append(bindingJson(binding));
    const QJsonObject config{
        {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}, {QStringLiteral("enabled"), false}}},
        {QStringLiteral("postgres_changes"), bindings},
        {QStringLiteral("private"), false}};
    m_joinRef = m_client.makeRef();
    // The join uses its own ref as join ref as well. Later pushes repeat it as join ref but take a
    // new ref of their own.
    m_client.push({m_joinRef, m_joinRef, topic(), QStringLiteral("phx_join"),
                   QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("access_token"), m_token}}});
    m_joinTimeout.start(m_client.timing().pushTimeout);
}

void RealtimeChannel::handle(const PhoenixMessage &message)
{
    const QString &event = message.event;
    // Comparing ref and not join ref singles out the join itself. With a join under ref 5 and a
    // token push under ref 6, the reply to 6 is ignored.
    const bool forCurrentJoin = !m_joinRef.isEmpty() && message.ref && *message.ref == m_joinRef;
    if (event == QLatin1StringView("phx_reply")) {
        if (forCurrentJoin && m_state == State::Joining)
            handleJoinReply(message.payload);
    } else if (event == QLatin1StringView("postgres_changes")) {
        // Changes are not tied to a join ref; handleChange filters them by state and binding id.
        handleChange(message.payload);
    } else if (event == QLatin1StringView("phx_error")) {
        if (forCurrentJoin && (m_state == State::Joined || m_state == State::Joining)) {
            fail(Status::ChannelError, QStringLiteral("channel process crashed"));
            scheduleRejoin();
        }
    } else if (event == QLatin1StringView("phx_close")) {
        // A close by the server is final: both timers stop and no rejoin is scheduled, so the
        // channel stays closed until subscribe is called again.
        if (forCurrentJoin && m_state != State::Closed) {
            m_joinTimeout.stop();
            m_rejoinTimer.stop();
            setState(State::Closed);
            Q_EMIT statusChanged(Status::Closed, QString());
        }
    } else if (event == QLatin1StringView("system")) {
        // A system error is only logged; the state and the subscription stay as they are.
        if (message.payload.value(QLatin1StringView("status")).toString() == QLatin1StringView("error")) {
            qCWarning(lcRealtime).noquote() << "Channel" << m_name << "system error:"
                                            << message.payload.value(QLatin1StringView("message")).toString();
        }
    }
}

void RealtimeChannel::handleJoinReply(const QJsonObject &payload)
{
    m_joinTimeout.stop();
    const QJsonObject response = payload.value(QLatin1StringView("response")).toObject();
    if (payload.value(QLatin1StringView("status")).toString() != QLatin1StringView("ok")) {
        // With the ref cleared, a close that follows the refusal can't end the channel before its
        // retry.
        abandonJoin();
        fail(Status::ChannelError, response.value(QLatin1StringView("reason")).toString());
        scheduleRejoin();
        return;
    }
    const QJsonArray echoed = response.value(QLatin1StringView("postgres_changes")).toArray();
    bool matches = echoed.size() == m_bindings.size();
    QList<qint64> ids;
    for (qsizetype i = 0; matches && i < echoed.size(); ++i) {
        const QJsonObject theirs = echoed.at(i).toObject();
        // Both sides are compared at the same index, and the loop stops at the first difference. A
        // binding echoed without an id is stored as -1.
        matches = sameBinding(m_bindings.at(i), theirs);
        ids.append(theirs.value(QLatin1StringView("id")).toInteger(-1));
    }
    if (!matches) {
        // Listening with bindings the server did not confirm would silently miss changes.
        fail(Status::ChannelError, QStringLiteral("mismatch between server and client bindings for postgres changes"));
        // No retry follows, as the same bindings would be sent again. fail kept m_joinRef, so
        // leave can still tell the server before the state becomes Closed.
        leave();
        return;
    }
    m_bindingIds = ids;
    // A successful join restarts the back-off, so the next failure waits the first delay again.
    m_rejoinAttempt = 0;
    setState(State::Joined);
    Q_EMIT statusChanged(Status::Subscribed, QString());
}

void RealtimeChannel::handleChange(const QJsonObject &payload)
{
    // The binding ids belong to a confirmed join, so changes arriving in any other state are
    // dropped.
    if (m_state != State::Joined)
        return;
    const QJsonObject data = payload.value(QLatin1StringView("data")).toObject();
    const QString type = data.value(QLatin1StringView("type")).toString();
    const QJsonArray ids = payload.value(QLatin1StringView("ids")).toArray();
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        const ChangeBinding &binding = m_bindings.at(i);
        // m_bindingIds runs parallel to m_bindings. If ids 11 and 12 are both listed and both
        // bindings fit the event, the return after the first match makes the change go out once.
        const bool listed = ids.contains(QJsonValue(m_bindingIds.value(i, -1)));
        const bool eventMatches = binding.event == QLatin1StringView("*")
                                  || binding.event.compare(type, Qt::CaseInsensitive) == 0;
        if (listed && eventMatches) {
            Q_EMIT changeReceived(PostgresChange::fromData(data));
            return;
        }
    }
}

void RealtimeChannel::fail(Status status, const QString &reason)
{
    m_joinTimeout.stop();
    // The state is set before the signal so that slots already see Errored. Retrying is left to
    // the caller, because a binding mismatch must not be retried.
    setState(State::Errored);
    qCWarning(lcRealtime).noquote() << "Channel" << m_name << statusText(status) << reason;
    Q_EMIT statusChanged(status, reason);
}

void RealtimeChannel::abandonJoin()
{
    // Whatever still comes for this join (a late reply, the close that answers the leave) is
    // about a join the channel gave up, and must not end the channel that is about to rejoin.
    m_joinRef.clear();
}

void RealtimeChannel::scheduleRejoin()
{
    if (m_state != State::Errored)
        return;
    // The counter is raised after use, so the first retry asks for step 0 and the next for step 1.
    m_rejoinTimer.start(RealtimeTiming::step(m_client.timing().rejoinDelays, m_rejoinAttempt++));
}

void RealtimeChannel::socketLost()
{
    m_joinTimeout.stop();
    m_rejoinTimer.stop();
    // Joining and Errored channels keep their state without a signal; together with the ones set
    // to Errored here, they are joined again when the socket opens.
    if (m_state == State::Joined) {
        setState(State::Errored);
        Q_EMIT statusChanged(Status::ChannelError, QStringLiteral("socket closed"));
    } else if (m_state == State::Leaving) {
        setState(State::Closed);
    }
}

void RealtimeChannel::leave()
{
    m_joinTimeout.stop();
    m_rejoinTimer.stop();
    if (m_state == State::Joined || m_state == State::Joining || m_state == State::Errored) {
        // An empty ref means no join is in force, so there is nothing for the server to leave. No
        // signal is sent here; removeChannel reports the closing itself.
        if (!m_joinRef.isEmpty())
            m_client.push({m_joinRef, m_client.makeRef(), topic(), QStringLiteral("phx_leave"), {}});
    }
    setState(State::Closed);
}

void RealtimeChannel::pushAccessToken(const QString &token)
{
    // A token equal to the one last sent is skipped, so session changes that leave it alone cause
    // no traffic.
    if (m_state != State::Joined || token == m_token)
        return;
    m_token = token;
    m_client.push({m_joinRef, m_client.makeRef(), topic(), QStringLiteral("access_token"),
                   QJsonObject{{QStringLiteral("access_token"), token}}});
}

void RealtimeChannel::setState(State state)
{
    m_state = state;
}

} // namespace tarvexa::data
