/*
 * Builds the requests to the auth service and turns its answers into JSON objects. The public
 * methods choose path, query, body and bearer, call() assembles and sends the request, and
 * answer() throws or parses. Password, refresh and code sign-in share tokenGrant() and differ only
 * in grant type and body. The coroutines take their parameters by value, because a reference to a
 * caller's temporary could dangle once they suspend.
 */
#include "services/auth/auth_api.h"

#include "core/json_util.h"
#include "services/auth/auth_error.h"
#include "services/backend/http_response.h"
#include "services/backend/json_answer.h"
#include "services/backend/service_exchange.h"

#include <QUrl>

namespace tarvexa {

namespace {

// The status is checked before parsing, so a failed answer whose body is not JSON is still
// reported as an auth error and not as an unreadable answer.
QJsonObject answer(const HttpResponse &response, const QString &context)
{
    if (!response.ok())
        throw authErrorFrom(response);
    return answerObject(parseAnswer(response, context), context);
}

} // namespace

// One trailing slash is cut because call() appends a path that starts with one. The network
// manager is not owned; it must not be null and has to outlive the calls.
AuthApi::AuthApi(const QString &serviceUrl, const QString &anonKey, QNetworkAccessManager *network)
    : m_serviceUrl(serviceUrl.endsWith(u'/') ? serviceUrl.chopped(1) : serviceUrl)
    , m_anonKey(anonKey)
    , m_network(network)
{
}

QCoro::Task<HttpResponse> AuthApi::call(QByteArray method, QString path, QString query,
                                        std::optional<QJsonObject> body, QString bearer)
{
    QUrl url(m_serviceUrl + QStringLiteral("/auth/v1") + path);
    // StrictMode does not repair the query, so callers must pass it already percent-encoded, as
    // signUp() does with its redirect address.
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    net::OutgoingRequest outgoing;
    outgoing.request.setUrl(url);
    outgoing.request.setRawHeader("apikey", m_anonKey.toUtf8());
    outgoing.request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    outgoing.request.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    outgoing.request.setRawHeader("X-Client-Info", "tarvexa-desktop");
    outgoing.method = method;
    // Without a body, as in user() and logout(), no Content-Type is sent. An empty object would
    // still count as a body.
    if (body) {
        outgoing.request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
        outgoing.body = json::compact(*body);
    }
    co_return co_await serviceExchange(*m_network, std::move(outgoing), m_limits);
}

QCoro::Task<QJsonObject> AuthApi::signUp(QString email, QString password, QString redirectTo)
{
    // The challenge fields are sent as explicit nulls, so this sign-up starts no code exchange.
    const QJsonObject body{{QLatin1String("email"), email},
                           {QLatin1String("password"), password},
                           {QLatin1String("data"), QJsonObject()},
                           {QLatin1String("gotrue_meta_security"), QJsonObject()},
                           {QLatin1String("code_challenge"), QJsonValue::Null},
                           {QLatin1String("code_challenge_method"), QJsonValue::Null}};
    // Unencoded, an "&" inside the address would begin a new query parameter: "a?b=1&c=2" has to
    // go out as "a%3Fb%3D1%26c%3D2".
    const QString query = redirectTo.isEmpty()
        ? QString()
        : QStringLiteral("redirect_to=") + QString::fromLatin1(QUrl::toPercentEncoding(redirectTo));
    const HttpResponse response = co_await call("POST", QStringLiteral("/signup"), query, body, m_anonKey);
    co_return answer(response, QStringLiteral("POST /auth/v1/signup"));
}

QCoro::Task<QJsonObject> AuthApi::tokenGrant(QString grantType, QJsonObject body)
{
    // The grant type goes into the query unencoded, which works because the callers pass plain
    // words such as "refresh_token".
    const HttpResponse response = co_await call("POST", QStringLiteral("/token"),
                                                QStringLiteral("grant_type=") + grantType, body, m_anonKey);
    co_return answer(response, QStringLiteral("POST /auth/v1/token"));
}

QCoro::Task<QJsonObject> AuthApi::signInWithPassword(QString email, QString password)
{
    const QJsonObject body{{QLatin1String("email"), email},
                           {QLatin1String("password"), password},
                           {QLatin1String("gotrue_meta_security"), QJsonObject()}};
    const QString grant = QStringLiteral("password");
    co_return co_await tokenGrant(grant, body);
}

QCoro::Task<QJsonObject> AuthApi::refresh(QString refreshToken)
{
    const QJsonObject body{{QLatin1String("refresh_token"), refreshToken}};
    const QString grant = QStringLiteral("refresh_token");
    co_return co_await tokenGrant(grant, body);
}

QCoro::Task<QJsonObject> AuthApi::exchangeCode(QString authCode, QString codeVerifier)
{
    // Under PKCE the verifier must be the one whose challenge started this sign-in; the service
    // refuses the code otherwise.
    const QJsonObject body{{QLatin1String("auth_code"), authCode},
                           {QLatin1String("code_verifier"), codeVerifier}};
    const QString grant = QStringLiteral("pkce");
    co_return co_await tokenGrant(grant, body);
}

QCoro::Task<QJsonObject> AuthApi::user(QString accessToken)
{
    // The user's own token is the bearer here, and it alone tells the service whose record to
    // return.
    const HttpResponse response = co_await call("GET", QStringLiteral("/user"), {}, std::nullopt, accessToken);
    co_return answer(response, QStringLiteral("GET /auth/v1/user"));
}

QCoro::Task<void> AuthApi::logout(QString accessToken, QString scope)
{
    const HttpResponse response = co_await call("POST", QStringLiteral("/logout"),
                                                QStringLiteral("scope=") + scope, std::nullopt, accessToken);
    // The body is not parsed, so a success without content is fine. Other failures, such as 500,
    // throw, since the session may then still be open on the service.
    if (response.ok() || response.status == 401 || response.status == 403 || response.status == 404)
        co_return;
    throw authErrorFrom(response);
}

} // namespace tarvexa
