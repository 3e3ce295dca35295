#pragma once

// Requests waiting for their answers on the event stream, matched only by id, each with its own
// timer. Used by McpConnection; separate so the matching can be tested without a server.
//
//   const qint64 id = pending.add();           // next id (1, 2, ...), timer started
//   auto answer = pending.result(id);          // at once: the task starts waiting here
//   ... post the request (a refused post: pending.fail(id, ...)) ...
//   QJsonValue result = co_await std::move(answer);  // throws McpError
//   // meanwhile, for every "message" event: pending.settle(messageObject);

#include "services/agent/mcp_error.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace tarvexa::agent {

class PendingRequests : public QObject
{
    Q_OBJECT
public:
    explicit PendingRequests(std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~PendingRequests() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Registers the next id and starts its timer.
    qint64 add();
    // The answer for id: its result, or McpError with the server's message, "MCP request
    // timeout", or what fail() gave; McpClosedError after closeAll(). Call it right after
    // add(), before control returns to the event loop: an id no longer waiting is a timeout.
    QCoro::Task<QJsonValue> result(qint64 id);
    // Fails a waiting request at once (a refused post).
    void fail(qint64 id, const QString &message);
    // A message from the stream. True when it answered a waiting request; answers for unknown
    // or timed-out ids, messages without an id and the server's own requests are ignored.
    bool settle(const QJsonObject &message);
    // Ends every waiting request with McpClosedError, its timer stopped. The table is empty
    // before the first one is completed, and the awaiting coroutines resume later from the event
    // loop, so they may find this object (and its owner) gone and must not count on it.
    void closeAll();

    qsizetype waitingCount() const { return m_waiting.size(); }
    qint64 lastId() const { return m_counter; }

private:
    struct Waiter;
    void complete(qint64 id, const QJsonValue &result, const QString *error);
    static void settleWaiter(Waiter &waiter, const QJsonValue &result, const QString *error, bool closed);

    std::chrono::milliseconds m_timeout;
    qint64 m_counter = 0;
    QHash<qint64, std::shared_ptr<Waiter>> m_waiting;
};

} // namespace tarvexa::agent
