/*
 * Sends table reads and writes as HTTP requests and turns the answers into bytes, JSON or a count.
 * Each public call describes its method, body and headers in a Request and passes it to send,
 * which obtains a token, runs exchange and throws on error statuses. exchange builds the actual
 * network request and translates transport errors. The large read splits itself into several sends
 * and joins the answers as text, using the row range that the first answer reports.
 */
#include "services/data/table_client.h"

#include "core/json_util.h"
#include "core/logging.h"
#include "net/url_query.h"
#include "services/data/data_error.h"
#include "services/data/row_parsing.h"
#include "services/session_source.h"

#include <QNetworkRequest>

#include <exception>
#include <vector>

namespace tarvexa::data {

namespace {

constexpr auto kRestPath = "/rest/v1/";
constexpr auto kObjectMediaType = "application/vnd.pgrst.object+json";
constexpr auto kReturnRows = "return=representation";

// Transport shares the network code after the switch with values outside the enum. Leaving out a
// default lets the compiler warn when a new kind is not handled.
const char *codeOf(net::ReplyError::Kind kind)
{
    switch (kind) {
    case net::ReplyError::Kind::TooLarge:
        return DataError::kResponseTooLargeCode;
    case net::ReplyError::Kind::TimedOut:
        return DataError::kTimeoutCode;
    case net::ReplyError::Kind::Transport:
        break;
    }
    return DataError::kNetworkCode;
}

struct RowRange
{
    // Both ends are inclusive, so the defaults 0 and -1 describe zero rows: last - first + 1 is 0.
    qint64 first = 0;
    qint64 last = -1;
    qint64 total = -1;   // -1: not told
};

// "0-999/2000", "*/0" or "0-999/*".
RowRange rowRange(const QByteArray &contentRange)
{
    // The three forms give first 0, last 999, total 2000; then an empty range with total 0; then 0
    // to 999 with total -1, because "*" does not convert to a number.
    RowRange range;
    const qsizetype slash = contentRange.indexOf('/');
    if (slash < 0)
        return range;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).toLongLong(&ok);
    if (ok)
        range.total = total;
    const QByteArray rows = contentRange.left(slash);
    const qsizetype dash = rows.indexOf('-');
    // "*" has no dash and leaves the range empty. If either end fails to convert, both are reset,
    // while the total already read is kept.
    if (dash > 0) {
        bool firstOk = false;
        bool lastOk = false;
        range.first = rows.left(dash).toLongLong(&firstOk);
        range.last = rows.mid(dash + 1).toLongLong(&lastOk);
        if (!firstOk || !lastOk)
            range = {0, -1, range.total};
    }
    return range;
}

// Appends the rows of one array body to another's, without parsing either.
void appendRows(QByteArray &rows, const QByteArray &more)
{
    // Both bodies must have passed isRowArray, since cutting off the brackets needs at least two
    // characters. Appending "[2,3]" to "[1]" takes "2,3", shortens the target to "[1", adds a
    // comma and ends as "[1,2,3]". An empty target "[]" gets no comma.
    const QByteArray items = more.trimmed().sliced(1).chopped(1).trimmed();
    if (items.isEmpty())
        return;
    rows = rows.trimmed();
    rows.chop(1);
    if (rows.trimmed() != "[")
        rows.append(',');
    rows.append(items).append(']');
}

// Looks at the outer brackets alone; the text between them is not checked and can still fail when
// the caller parses it.
bool isRowArray(const QByteArray &body)
{
    const QByteArray trimmed = body.trimmed();
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

// A write may be answered without a body, which parseRowArray would reject as invalid JSON.
QJsonArray rowsOrEmpty(const QByteArray &body)
{
    return body.trimmed().isEmpty() ? QJsonArray() : parseRowArray(body);
}

} // namespace

// Both objects are held by reference and must outlive the client and its running tasks.
TableClient::TableClient(SessionSource &session, QNetworkAccessManager &network)
    : m_session(session)
    , m_network(network)
{
}

// Callers name the request before awaiting: GCC 12 destroys a braced temporary passed to a
// coroutine inside a co_await expression twice.
QCoro::Task<TableClient::Response> TableClient::send(TableQuery query, Request spec)
{
    const QString token = co_await m_session.freshAccessToken();
    Response response = co_await exchange(query, spec, token);
    // A token that expired between the renewal check and the server's clock: renew and try
    // once more, as the service's own clients do. A second refusal is the caller's error.
    if (response.status == 401 && DataError::fromResponse(response.status, response.body).isExpiredToken()) {
        // The retry needs a token that is non-empty and different from the refused one. Otherwise
        // the first 401 stays in response and is thrown below.
        const QString renewed = co_await m_session.freshAccessToken();
        if (!renewed.isEmpty() && renewed != token)
            response = co_await exchange(query, spec, renewed);
    }
    if (response.status >= 400)
        throw DataError::fromResponse(response.status, response.body);
    co_return response;
}

QCoro::Task<TableClient::Response> TableClient::exchange(const TableQuery &query, const Request &spec,
                                                         const QString &token)
{
    const QString anonKey = m_session.anonKey();

    net::OutgoingRequest outgoing;
    QNetworkRequest &request = outgoing.request;
    request.setUrl(net::buildUrl(m_session.serviceUrl(),
                                 QLatin1StringView(kRestPath) + net::encodeSegment(query.table()),
                                 query.queryItems()));
    // The project key goes out with each request, while Authorization carries the user's token.
    // With an empty token the key takes both places and the request runs without a user session.
    request.setRawHeader("apikey", anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? anonKey : token).toUtf8());
    request.setRawHeader("Accept", spec.accept.isEmpty() ? QByteArray("application/json") : spec.accept);
    if (!spec.prefer.isEmpty())
        request.setRawHeader("Prefer", spec.prefer);
    if (!spec.body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Method and body are copied, not moved, because send may pass the same spec again for its
    // retry.
    outgoing.method = spec.method;
    outgoing.body = spec.body;

    const QString table = query.table();
    net::HttpResponse answer;
    try {
        answer = co_await net::exchange(m_network, std::move(outgoing), m_limits);
    } catch (const net::ReplyError &error) {
        // Oversized and timed-out replies are logged as warnings; plain transport failures are
        // left to the thrown DataError.
        if (error.kind() != net::ReplyError::Kind::Transport)
            qCWarning(lcData).noquote() << spec.method << table << "abandoned:" << error.message();
        throw DataError(QStringLiteral("Request to %1 failed: %2").arg(table, error.message()),
                        QString::fromLatin1(codeOf(error.kind())));
    }
    qCDebug(lcData).noquote() << spec.method << table << "->" << answer.status;
    co_return Response{answer.status, std::move(answer.body), answer.header("Content-Range")};
}

QCoro::Task<QByteArray> TableClient::selectBytes(TableQuery query)
{
    Request request{"GET", {}, {}, {}};
    Response response = co_await send(std::move(query), std::move(request));
    co_return std::move(response.body);
}

QCoro::Task<QByteArray> TableClient::selectAllBytes(TableQuery query)
{
    if (query.limitsRows())
        co_return co_await selectBytes(std::move(query));
    // count=exact makes the service put the total in Content-Range, from which the remaining pages
    // are planned.
    Request request{"GET", {}, {}, "count=exact"};
    Response first = co_await send(query, std::move(request));
    const RowRange range = rowRange(first.contentRange);
    const qint64 pageRows = range.last - range.first + 1;
    // The first body is returned as received when the total is unknown, when no rows came back, or
    // when its last row reaches the total.
    if (range.total < 0 || pageRows <= 0 || range.last + 1 >= range.total)
        co_return std::move(first.body);

    std::vector<QCoro::Task<Response>> reads;
    // The page size is what the service actually returned. For "0-999/2500" it is 1000, so reads
    // start at offsets 1000 and 2000, and the last one yields the remaining 500 rows.
    for (qint64 offset = range.last + 1; offset < range.total; offset += pageRows) {
        TableQuery part = query;
        part.offset(int(offset)).limit(int(pageRows));
        Request partRequest{"GET", {}, {}, {}};
        reads.push_back(send(std::move(part), std::move(partRequest)));
    }
    // A failure is reported once every read has ended, so none is left running unowned.
    QByteArray rows = std::move(first.body);
    std::exception_ptr failure;
    // Awaiting in the order of creation joins the pages by offset, whichever answer arrives first.
    for (QCoro::Task<Response> &read : reads) {
        try {
            const Response part = co_await std::move(read);
            if (!isRowArray(rows) || !isRowArray(part.body)) {
                throw DataError(QStringLiteral("Response is not an array of rows"),
                                QString::fromLatin1(DataError::kInvalidResponseCode));
            }
            appendRows(rows, part.body);
        } catch (...) {
            // Keeps the first failure in page order; later ones are dropped. The shape error
            // thrown above lands here too, so the loop goes on to the remaining reads.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return rows;
}

QCoro::Task<QJsonArray> TableClient::select(TableQuery query)
{
    const QByteArray body = co_await selectBytes(std::move(query));
    co_return parseRowArray(body);
}

QCoro::Task<QJsonObject> TableClient::selectSingle(TableQuery query)
{
    // This media type asks for a bare object instead of an array. The service refuses any other
    // row count with an error status, which send turns into a DataError.
    Request request{"GET", {}, kObjectMediaType, {}};
    const Response response = co_await send(std::move(query), std::move(request));
    co_return parseRowObject(response.body);
}

QCoro::Task<std::optional<QJsonObject>> TableClient::selectMaybeSingle(TableQuery query)
{
    // Two rows are enough to tell "one" from "several" without reading a whole table.
    const QJsonArray rows = co_await select(std::move(query.limit(2)));
    if (rows.isEmpty())
        co_return std::nullopt;
    if (rows.size() > 1) {
        // Uses the no-rows code and status 406 so that several rows look the same to callers here
        // as in selectSingle.
        throw DataError(QStringLiteral("Cannot coerce the result to a single JSON object"),
                        QString::fromLatin1(DataError::kNoRowsCode),
                        QStringLiteral("The result contains %1 rows").arg(rows.size()), {}, 406);
    }
    co_return rows.first().toObject();
}

QCoro::Task<qint64> TableClient::count(TableQuery query)
{
    Request request{"HEAD", {}, {}, "count=exact"};
    const Response response = co_await send(std::move(query), std::move(request));
    const qsizetype slash = response.contentRange.lastIndexOf('/');
    bool ok = false;
    const qint64 total = slash < 0 ? -1 : response.contentRange.mid(slash + 1).toLongLong(&ok);
    if (!ok) {
        throw DataError(QStringLiteral("Response carries no row count"),
                        QString::fromLatin1(DataError::kInvalidResponseCode));
    }
    co_return total;
}

QCoro::Task<QJsonArray> TableClient::insert(TableQuery target, QJsonValue rows)
{
    Request request{"POST", json::compact(rows), {}, kReturnRows};
    const Response response = co_await send(std::move(target), std::move(request));
    co_return rowsOrEmpty(response.body);
}

QCoro::Task<QJsonArray> TableClient::upsert(TableQuery target, QJsonValue rows, Resolution resolution)
{
    // Both preferences share one header, for example "resolution=merge-duplicates,
    // return=representation". The conflict columns travel separately, in the target's query items.
    const QByteArray prefer = QByteArray(resolution == Resolution::MergeDuplicates
                                             ? "resolution=merge-duplicates"
                                             : "resolution=ignore-duplicates")
                              + ", " + kReturnRows;
    Request request{"POST", json::compact(rows), {}, prefer};
    const Response response = co_await send(std::move(target), std::move(request));
    co_return rowsOrEmpty(response.body);
}

QCoro::Task<QJsonArray> TableClient::update(TableQuery filters, QJsonObject changes)
{
    // Only the query's filters narrow which rows change, so a query without them addresses the
    // whole table. The same holds for remove.
    Request request{"PATCH", json::compact(changes), {}, kReturnRows};
    const Response response = co_await send(std::move(filters), std::move(request));
    co_return rowsOrEmpty(response.body);
}

QCoro::Task<QJsonArray> TableClient::remove(TableQuery filters)
{
    Request request{"DELETE", {}, {}, kReturnRows};
    const Response response = co_await send(std::move(filters), std::move(request));
    co_return rowsOrEmpty(response.body);
}

} // namespace tarvexa::data
