/*
 * Keeps a table of open requests by id and ends each one by an answer, a failure, its timer or
 * closeAll(). Each ending takes the entry out of the table first, then settleWaiter() stores the
 * outcome in the shared Waiter and emits the signal that result() awaits. There is no locking, so
 * the calls belong on the thread of this object's event loop.
 */
#include "services/agent/pending_requests.h"

#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroSignal>

#include <optional>
#include <utility>

namespace tarvexa::agent {

// Shared by the map and the awaiting coroutine, so a request settled before anyone awaits it
// keeps its answer.
struct PendingRequests::Waiter
{
    std::unique_ptr<QTimer> timer = std::make_unique<QTimer>();
    bool settled = false;
    QJsonValue result;
    std::optional<QString> error;
    // Kept apart from error so that result() can throw McpClosedError instead of a plain McpError.
    bool closed = false;
    // A Settled object; its done() resumes the coroutine awaiting this request.
    std::unique_ptr<QObject> signal;
};

namespace {

// qCoro() needs a public signal to await; QTimer's and QObject's are private or unsuitable.
class Settled : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done();
};

} // namespace

PendingRequests::PendingRequests(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_timeout(timeout)
{
}

PendingRequests::~PendingRequests() = default;

qint64 PendingRequests::add()
{
    // Counts up from 1 and never reuses an id, so a late answer to a timed-out request cannot
    // reach a newer one.
    const qint64 id = ++m_counter;
    auto waiter = std::make_shared<Waiter>();
    waiter->signal = std::make_unique<Settled>();
    waiter->timer->setSingleShot(true);
    // The lambda holds the id, not the waiter: the waiter owns the timer, and a shared pointer in
    // here would keep both alive in a cycle.
    QObject::connect(waiter->timer.get(), &QTimer::timeout, this, [this, id] {
        static const QString timedOut = QStringLiteral("MCP request timeout");
        complete(id, {}, &timedOut);
    });
    // The timeout is read now; a later setTimeout() affects only requests added after it.
    waiter->timer->start(m_timeout);
    m_waiting.insert(id, waiter);
    return id;
}

QCoro::Task<QJsonValue> PendingRequests::result(qint64 id)
{
    // This copy keeps the waiter alive once complete() or closeAll() has dropped it from the
    // table. After the wait only the waiter is read, no member of this object.
    std::shared_ptr<Waiter> waiter = m_waiting.value(id);
    if (!waiter)
        throw McpError(QStringLiteral("MCP request timeout"));
    if (!waiter->settled) {
        auto *signal = static_cast<Settled *>(waiter->signal.get());
        co_await qCoro(signal, &Settled::done);
    }
    if (waiter->closed)
        throw McpClosedError();
    if (waiter->error)
        throw McpError(*waiter->error);
    co_return QJsonValue(waiter->result);
}

void PendingRequests::fail(qint64 id, const QString &message)
{
    complete(id, {}, &message);
}

bool PendingRequests::settle(const QJsonObject &message)
{
    // A server request (ping) may carry an id of ours; it is no answer.
    if (message.contains(QLatin1String("method")))
        return false;
    const QJsonValue idValue = message.value(QLatin1String("id"));
    // Ids count only as JSON numbers, so "7" as text is ignored. A fraction such as 1.5 turns into
    // 0 below, an id add() never hands out.
    if (!idValue.isDouble())
        return false;
    const qint64 id = idValue.toInteger();
    if (!m_waiting.contains(id))
        return false;
    if (message.contains(QLatin1String("error"))) {
        // An error that is not an object, or has no message text, still fails the request, with
        // the general text.
        const QJsonValue text = message.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
        const QString error = text.isString() && !text.toString().isEmpty() ? text.toString()
                                                                             : QStringLiteral("MCP error");
        complete(id, {}, &error);
    } else {
        complete(id, message.value(QLatin1String("result")), nullptr);
    }
    return true;
}

void PendingRequests::closeAll()
{
    const QHash<qint64, std::shared_ptr<Waiter>> waiting = std::exchange(m_waiting, {});
    for (const auto &waiter : waiting)
        waiter->timer->stop();
    for (const auto &waiter : waiting)
        settleWaiter(*waiter, {}, nullptr, true);
}

void PendingRequests::complete(qint64 id, const QJsonValue &result, const QString *error)
{
    // Taking the entry out decides which ending wins: a second one for the same id, such as an
    // answer after fail(), finds nothing and is dropped.
    const std::shared_ptr<Waiter> waiter = m_waiting.take(id);
    if (!waiter)
        return;
    waiter->timer->stop();
    settleWaiter(*waiter, result, error, false);
}

void PendingRequests::settleWaiter(Waiter &waiter, const QJsonValue &result, const QString *error, bool closed)
{
    // The outcome must be complete before done() is emitted, because the awaiting coroutine reads
    // these fields when it resumes.
    waiter.settled = true;
    waiter.result = result;
    if (error)
        waiter.error = *error;
    waiter.closed = closed;
    Q_EMIT static_cast<Settled *>(waiter.signal.get())->done();
}

} // namespace tarvexa::agent

#include "pending_requests.moc"
