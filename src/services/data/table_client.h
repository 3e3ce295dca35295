#pragma once

#include "net/reply_reader.h"
#include "services/data/table_query.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace tarvexa {
class SessionSource;
}

namespace tarvexa::data {

// Runs table queries against the REST interface with the project key and the session's
// current token. Every failure is a DataError carrying the service's code; successes give
// parsed JSON. Queries are taken by value because a coroutine may outlive its caller's
// temporaries.
class TableClient
{
public:
    enum class Resolution { MergeDuplicates, IgnoreDuplicates };

    TableClient(SessionSource &session, QNetworkAccessManager &network);

    // A body over the cap fails with "response_too_large", a stalled transfer with "timeout":
    // a runaway query must not exhaust memory on the interface thread or hang its caller.
    void setReplyLimits(const net::ReplyLimits &limits) { m_limits = limits; }

    // The raw array body of a read, for callers that parse it themselves.
    QCoro::Task<QByteArray> selectBytes(TableQuery query);
    // The same with every matching row however many the service hands out per answer: hosted
    // services cap an answer (commonly at 1,000 rows) and say so only in its Content-Range.
    // The rest is read in ranges of the cap's size, side by side. A query that limits its rows
    // itself is read as it is.
    QCoro::Task<QByteArray> selectAllBytes(TableQuery query);
    QCoro::Task<QJsonArray> select(TableQuery query);
    // Exactly one row; zero or several rows fail with a DataError whose isNoRows() is true.
    QCoro::Task<QJsonObject> selectSingle(TableQuery query);
    // Zero rows give nothing; several rows still fail.
    QCoro::Task<std::optional<QJsonObject>> selectMaybeSingle(TableQuery query);
    // Exact number of matching rows, without transferring them.
    QCoro::Task<qint64> count(TableQuery query);

    // Writes answer with the affected rows.
    QCoro::Task<QJsonArray> insert(TableQuery target, QJsonValue rows);
    QCoro::Task<QJsonArray> upsert(TableQuery target, QJsonValue rows,
                                   Resolution resolution = Resolution::MergeDuplicates);
    QCoro::Task<QJsonArray> update(TableQuery filters, QJsonObject changes);
    QCoro::Task<QJsonArray> remove(TableQuery filters);

private:
    struct Response
    {
        int status = 0;
        QByteArray body;
        QByteArray contentRange;
    };
    struct Request
    {
        QByteArray method;
        QByteArray body;
        QByteArray accept;
        QByteArray prefer;
    };

    QCoro::Task<Response> send(TableQuery query, Request request);
    // One round trip; HTTP error statuses come back as responses, transport failures throw.
    QCoro::Task<Response> exchange(const TableQuery &query, const Request &request, const QString &token);

    SessionSource &m_session;
    QNetworkAccessManager &m_network;
    net::ReplyLimits m_limits;
};

} // namespace tarvexa::data
