/*
 * Serves the table routes over HTTP, turning a request into a reader or writer call and the
 * outcome into status, headers and body. handle() checks the API key, counts the request and sends
 * GET and HEAD to read(), the rest to write(). Both work out the caller and look up the table
 * before they parse the query. Failures below are thrown as exceptions and become responses in
 * handle(). A write runs in one transaction that ends before the response is built. The request
 * counts live in memory for the life of the module and are read through a separate control route.
 */
#include "rest/table_rest_module.h"

#include "core/http_util.h"
#include "core/request_identity.h"
#include "core/sandbox_database.h"
#include "rest/preferences.h"
#include "rest/request_caller.h"
#include "rest/rest_error.h"
#include "rest/rest_logging.h"
#include "rest/table_query.h"
#include "rest/table_reader.h"
#include "rest/table_writer.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tarvexa::sandbox {

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    // The enum has more methods than the table route accepts, so the switch needs a fallback.
    default: return QStringLiteral("OTHER");
    }
}
const QByteArray kObjectType = QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8");

bool wantsSingleObject(const QHttpServerRequest &request)
{
    // Looks for the type anywhere in the header, so it is also found in a list or with parameters
    // after it.
    return http::header(request, "accept").contains("application/vnd.pgrst.object+json");
}

const TableInfo &exposedTable(const SandboxContext &context, const QString &name)
{
    const TableInfo *table = context.database->catalog().table(name);
    // A table that exists but is not exposed gets the same error as an unknown one, so the answer
    // does not reveal it.
    if (!table || !table->exposed)
        throw RestError::unknownTable(name);
    return *table;
}

QByteArray contentRange(qint64 offset, qint64 rows, std::optional<qint64> total)
{
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArrayLiteral("*");
    if (rows <= 0)
        return "*/" + totalText;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + rows - 1) + '/' + totalText;
}

// A one-row answer is the array's only element.
QByteArray singleObject(const QByteArray &array, qint64 rows)
{
    // Zero rows fail just as several do. Cutting one byte off each end works because the reader
    // puts nothing around the brackets: `[{"id":1}]` becomes `{"id":1}`.
    if (rows != 1)
        throw RestError::singleObjectMismatch(rows);
    return array.mid(1, array.size() - 2);
}

QJsonValue jsonBody(const QHttpServerRequest &request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        throw RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    }
    // A parsed QJsonDocument holds either an array or an object, so these two cases are enough.
    // The writer decides which of them it accepts.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

TableRestModule::TableRestModule(SandboxContext &context) : m_context(context) {}

void TableRestModule::install(QHttpServer &server)
{
    using Method = QHttpServerRequest::Method;
    // The handlers capture `this`, so the module has to live as long as the server can still call
    // its routes.
    server.route(QStringLiteral("/rest/v1/<arg>"),
                 Method::Get | Method::Head | Method::Post | Method::Patch | Method::Delete,
                 [this](const QString &table, const QHttpServerRequest &request) { return handle(table, request); });
    server.route(QStringLiteral("/__sandbox/requests"), Method::Get,
                 [this](const QHttpServerRequest &request) { return requestCounts(request); });
}

QHttpServerResponse TableRestModule::requestCounts(const QHttpServerRequest &request) const
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    // QJsonObject keeps its keys sorted, so the output order does not depend on the hash order of
    // the counters.
    QJsonObject tables;
    for (auto table = m_requestCounts.cbegin(); table != m_requestCounts.cend(); ++table) {
        QJsonObject methods;
        for (auto method = table->cbegin(); method != table->cend(); ++method)
            methods.insert(method.key(), method.value());
        tables.insert(table.key(), methods);
    }
    return QHttpServerResponse(kJsonType, QJsonDocument(tables).toJson(QJsonDocument::Compact));
}

QHttpServerResponse TableRestModule::handle(const QString &table, const QHttpServerRequest &request)
{
    // The response type can only be moved, hence the std::move out of the optional.
    if (auto refusal = http::checkApiKey(request, m_context))
        return std::move(*refusal);
    // Counted after the key check and before the work: a refused key leaves no trace, while a
    // request that fails later still counts.
    ++m_requestCounts[table][methodName(request.method())];
    try {
        const auto method = request.method();
        if (method == QHttpServerRequest::Method::Get || method == QHttpServerRequest::Method::Head)
            return read(table, request);
        return write(table, request);
    } catch (const RestError &error) {
        // Keeps the status and code chosen where the error was thrown; other exceptions are logged
        // and answered as a plain 500.
        return errorResponse(error);
    } catch (const std::exception &error) {
        qCWarning(lcSandboxRest) << "table request failed:" << error.what();
        return errorResponse({500, QStringLiteral("XX000"), QString::fromUtf8(error.what()), {}, {}});
    }
}

QHttpServerResponse TableRestModule::read(const QString &tableName, const QHttpServerRequest &request)
{
    const RequestCaller caller = RequestCaller::from(identifyRequest(request, m_context));
    const TableInfo &table = exposedTable(m_context, tableName);
    // Not const, because the row cap below may lower the limit: with a cap of 1000, a limit of
    // 5000 or none at all becomes 1000, and a limit of 20 stays.
    TableQuery query = TableQuery::parse(http::queryItems(request.url()), http::header(request, "range"));
    // PostgREST's max-rows: an answer holds at most that many rows, and only its Content-Range
    // tells that more match.
    if (const qint64 maxRows = m_context.switches.maxRows; maxRows > 0)
        query.limit = std::min(query.limit.value_or(maxRows), maxRows);
    const Preferences preferences = Preferences::parse(http::header(request, "prefer"));
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    const bool single = wantsSingleObject(request);

    const TableReader reader(*m_context.database, table, caller.userId);
    // An exact total costs a second query, so it runs only on request.
    std::optional<qint64> total;
    if (preferences.countExact)
        total = reader.count(query);
    // Only checked when the total is known. With 40 rows, offset 40 is still valid and gives an
    // empty page, while 41 is refused.
    if (total && query.offset > *total)
        throw RestError::rangeNotSatisfiable(query.offset, *total);

    TableReader::Page page{QByteArrayLiteral("[]"), 0};
    // A limit of 0 is answered with `[]` without querying for rows. A single-object request still
    // goes on, and fails in singleObject() because zero rows are not one.
    if (!(query.limit && *query.limit == 0 && !single))
        page = reader.read(query);
    QByteArray body = single ? singleObject(page.json, page.rows) : page.json;

    int status = 200;
    // Partial content means fewer rows than the total, whether limit or offset caused it: 7 rows
    // from offset 50 of 57 also give 206. Without a count the status stays 200.
    if (total && page.rows < *total)
        status = 206;
    // HEAD does the same work as GET and drops only the body, so its status and range match.
    QHttpServerResponse response(single ? kObjectType : kJsonType, head ? QByteArray() : std::move(body),
                                 http::status(status));
    response.addHeader("Content-Range", contentRange(query.offset, page.rows, total));
    if (preferences.countExact)
        response.addHeader("Preference-Applied", preferences.applied());
    return response;
}

QHttpServerResponse TableRestModule::write(const QString &tableName, const QHttpServerRequest &request)
{
    const RequestCaller caller = RequestCaller::from(identifyRequest(request, m_context));
    const TableInfo &table = exposedTable(m_context, tableName);
    const TableQuery query = TableQuery::parse(http::queryItems(request.url()), {});
    const Preferences preferences = Preferences::parse(http::header(request, "prefer"));
    const bool single = wantsSingleObject(request);
    const auto method = request.method();

    SandboxDatabase &database = *m_context.database;
    TableWriter writer(database, m_context.changeFeed, table, caller.userId);
    TableWriter::Outcome outcome;
    int status = 200;
    {
        // The version bump and the single-object check also run in this block, so a failure in
        // either is thrown before commit() is reached.
        Transaction transaction(database);
        if (method == QHttpServerRequest::Method::Post) {
            outcome = writer.insert(jsonBody(request), preferences.resolution, query.onConflict);
            const bool merged = preferences.resolution == Preferences::Resolution::MergeDuplicates;
            // An upsert answers 200 only if it merged at least one row and created none. Two
            // merged rows give 200, one merged and one new give 201, and an empty array gives 201.
            status = merged && !outcome.inserted && !outcome.rows.isEmpty() ? 200 : 201;
        } else if (method == QHttpServerRequest::Method::Patch) {
            outcome = writer.update(jsonBody(request), query.filters);
        } else {
            outcome = writer.remove(query.filters);
        }
        if (single && outcome.rows.size() != 1)
            throw RestError::singleObjectMismatch(outcome.rows.size());
        // After a rollback the response is still built from the outcome, so the client sees what
        // the write would have returned.
        if (preferences.rollback)
            transaction.rollback();
        else
            transaction.commit();
    }

    const bool represent = preferences.returning == Preferences::Return::Representation;
    QByteArray body;
    if (represent) {
        const QJsonArray rows = TableWriter::project(table, query.select, outcome.rows);
        // first() has a row to return because the check above let only one-row outcomes through.
        body = single ? QJsonDocument(rows.first().toObject()).toJson(QJsonDocument::Compact)
                      : QJsonDocument(rows).toJson(QJsonDocument::Compact);
    } else if (method != QHttpServerRequest::Method::Post) {
        // Without a representation, PATCH and DELETE have nothing to send, while POST keeps its
        // 200 or 201 with an empty body.
        status = 204;
    }
    QHttpServerResponse response(single ? kObjectType : kJsonType, body, http::status(status));
    response.addHeader("Content-Range", method == QHttpServerRequest::Method::Post
                                            ? QByteArrayLiteral("*/*")
                                            : contentRange(0, outcome.rows.size(), std::nullopt));
    const QByteArray applied = preferences.applied();
    if (!applied.isEmpty())
        response.addHeader("Preference-Applied", applied);
    return response;
}

QHttpServerResponse TableRestModule::errorResponse(const RestError &error)
{
    QHttpServerResponse response(kJsonType, error.body(), http::status(error.status));
    response.addHeader("Proxy-Status", "PostgREST; error=" + error.code.toUtf8());
    // HTTP requires a 401 to carry this challenge header.
    if (error.status == 401) {
        response.addHeader("WWW-Authenticate",
                           "Bearer error=\"invalid_token\", error_description=\"" + error.message.toUtf8() + '"');
    }
    return response;
}

} // namespace tarvexa::sandbox
