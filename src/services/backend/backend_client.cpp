#include "services/backend/backend_client.h"

#include "core/json_util.h"
#include "core/logging.h"
#include "services/backend/json_answer.h"
#include "services/backend/service_error.h"
#include "services/backend/service_exchange.h"
#include "services/session_source.h"

#include <QHttpMultiPart>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>

namespace tarvexa {

namespace {

// Removes every header of the same name, ignoring case, before adding the winner, so
// "content-type" replaces "Content-Type" instead of standing beside it.
void overlay(HeaderList &headers, const HeaderList &winners)
{
    for (const auto &[name, value] : winners) {
        headers.removeIf([&name](const auto &pair) {
            return pair.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        headers.append({name, value});
    }
}

// Gives texts such as "GET /auth/status" for error messages; the query is left out.
QString describe(const BackendRequest &request)
{
    return QString::fromLatin1(request.method) + u' ' + request.path;
}

} // namespace

BackendClient::BackendClient(const QString &baseUrl, SessionSource *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_baseUrl(baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl)
    , m_network(new QNetworkAccessManager(this))
{
    // The jar belongs to this client's network manager and keeps cookies in memory only.
    m_network->setCookieJar(new QNetworkCookieJar(m_network));
}

BackendClient::~BackendClient() = default;

QString BackendClient::webSocketBaseUrl() const
{
    if (m_baseUrl.startsWith(QLatin1String("https")))
        return QStringLiteral("wss") + m_baseUrl.mid(5);
    const qsizetype colon = m_baseUrl.indexOf(u':');
    return QStringLiteral("ws") + (colon < 0 ? QString() : m_baseUrl.mid(colon));
}

QUrl BackendClient::url(const QString &path, const net::QueryItems &query) const
{
    return net::buildUrl(m_baseUrl, path, query);
}

QCoro::Task<QString> BackendClient::getAccessToken() const
{
    // Without a session source the token is empty, which callers treat like being signed out.
    if (!m_session)
        co_return QString();
    co_return co_await m_session->freshAccessToken();
}

QCoro::Task<HeaderList> BackendClient::getAuthHeaders() const
{
    HeaderList headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const QString token = co_await getAccessToken();
    if (token.isEmpty()) {
        qCWarning(lcBackend, "getAuthHeaders: No session access_token available");
    } else {
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    co_return headers;
}

QCoro::Task<HttpResponse> BackendClient::authFetch(QUrl url, FetchOptions options)
{
    HeaderList headers = co_await getAuthHeaders();
    // Applied after the standard headers so that the caller's win, Authorization included.
    overlay(headers, options.headers);
    net::OutgoingRequest outgoing;
    outgoing.request.setUrl(url);
    for (const auto &[name, value] : headers)
        outgoing.request.setRawHeader(name, value);
    outgoing.method = options.method;
    outgoing.body = options.body;
    co_return co_await serviceExchange(*m_network, std::move(outgoing), m_limits);
}

QCoro::Task<HttpResponse> BackendClient::send(BackendRequest request)
{
    FetchOptions options;
    options.method = request.method;
    // A request without a body leaves the options' body as it was by default, rather than sending
    // an empty JSON object.
    if (request.body)
        options.body = json::compact(*request.body);
    co_return co_await authFetch(url(request.path, request.query), std::move(options));
}

QCoro::Task<QJsonValue> BackendClient::strict(BackendRequest request, QString fallback)
{
    const QString context = describe(request);
    const HttpResponse response = co_await send(std::move(request));
    if (!response.ok()) {
        const QJsonValue body = parseAnswer(response, context);
        throw ServiceError(failureDetail(body, fallback), response.status);
    }
    if (response.status == 204 && response.body.isEmpty())
        co_return QJsonValue();
    co_return parseAnswer(response, context);
}

// Drops the status, so a caller can tell an error from a success only by the body.
QCoro::Task<QJsonValue> BackendClient::lenient(BackendRequest request)
{
    const JsonReply reply = co_await judged(std::move(request));
    co_return reply.body;
}

// Leaves the verdict on the HTTP status to the caller; the body is parsed for errors too.
QCoro::Task<JsonReply> BackendClient::judged(BackendRequest request)
{
    const QString context = describe(request);
    const HttpResponse response = co_await send(std::move(request));
    if (response.status == 204 && response.body.isEmpty())
        co_return JsonReply{response.status, QJsonValue()};
    co_return JsonReply{response.status, parseAnswer(response, context)};
}

QCoro::Task<bool> BackendClient::statusOnly(BackendRequest request)
{
    const HttpResponse response = co_await send(std::move(request));
    // The body is never parsed, so an answer that is not JSON does no harm here.
    co_return response.ok();
}

// Bypasses authFetch, whose "application/json" content type would clash with the multipart type
// and its boundary. Only the Authorization header is added.
QCoro::Task<HttpResponse> BackendClient::postMultipart(QString path, QHttpMultiPart *multiPart)
{
    net::OutgoingRequest outgoing;
    outgoing.request.setUrl(url(path));
    outgoing.method = QByteArrayLiteral("POST");
    outgoing.multiPart = multiPart;
    const QString token = co_await getAccessToken();
    if (token.isEmpty())
        qCWarning(lcBackend, "getAuthHeaders: No session access_token available");
    else
        outgoing.request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8());
    co_return co_await serviceExchange(*m_network, std::move(outgoing), m_limits);
}

} // namespace tarvexa
