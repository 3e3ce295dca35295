/*
 * Wraps the account endpoints as coroutines that build a request, send it through BackendClient
 * and turn the answer into a record or hand on its JSON. The client method chosen decides how an
 * HTTP error surfaces: strict throws, lenient returns the error's body like any other, and judged
 * also gives the status. Context texts such as "GET /auth/status" go along with the answer to name
 * the call it came from.
 */
#include "services/backend/account_api.h"

#include "services/backend/backend_client.h"
#include "services/backend/http_response.h"
#include "services/backend/json_answer.h"
#include "services/backend/service_error.h"

#include <QJsonObject>

namespace tarvexa {

namespace {

// The keys are the backend's parameter names; each choice is listed, even one left empty.
net::QueryItems initialFormQuery(const InitialFormChoices &choices)
{
    return {{QStringLiteral("time_format"), choices.timeFormat},
            {QStringLiteral("language"), choices.language},
            {QStringLiteral("theme"), choices.theme},
            {QStringLiteral("agent_language"), choices.agentLanguage},
            {QStringLiteral("timezone"), choices.timezone}};
}

} // namespace

QCoro::Task<AuthStatus> AccountApi::status()
{
    // judged is used because an error status can still carry a usable answer: a 401 with
    // "authenticated": false goes on to fromJson, while a 503 with only a detail throws below.
    const JsonReply reply = co_await m_client.judged(BackendRequest::get(QStringLiteral("/auth/status")));
    // An error answer that does not say whether the user is signed in tells nothing about the
    // session: a backend in trouble must not read as "signed out".
    if (!reply.ok() && !reply.body.toObject().value(QLatin1String("authenticated")).isBool()) {
        // The backend's own explanation is preferred; the fixed text covers an answer without one.
        const QString detail = reply.detail();
        throw ServiceError(detail.isEmpty() ? QStringLiteral("Failed to check auth status") : detail, reply.status);
    }
    co_return AuthStatus::fromJson(answerObject(reply.body, QStringLiteral("GET /auth/status")));
}

QCoro::Task<QJsonValue> AccountApi::logout()
{
    // The body is returned whatever the status, so an HTTP error here does not throw by itself.
    co_return co_await m_client.lenient(BackendRequest::post(QStringLiteral("/auth/logout")));
}

QCoro::Task<TokenHandover> AccountApi::storeProviderTokens(QString providerToken,
                                                          std::optional<QString> providerRefreshToken)
{
    QJsonObject body{{QLatin1String("provider_token"), providerToken}};
    // No value omits the key altogether, whereas an empty text would be sent as such.
    if (providerRefreshToken)
        body.insert(QLatin1String("provider_refresh_token"), *providerRefreshToken);
    const QString path = QStringLiteral("/auth/store-provider-tokens");
    // An error status does not throw here, so a refusal can reach the caller as success and error
    // in TokenHandover.
    const QJsonValue answer = co_await m_client.lenient(BackendRequest::post(path, body));
    co_return TokenHandover::fromJson(answerObject(answer, QStringLiteral("POST ") + path));
}

QCoro::Task<ProviderStatus> AccountApi::providerStatus()
{
    const QString path = QStringLiteral("/auth/provider-status");
    // An HTTP error throws with the backend's detail, or with this text when the detail is not a
    // string.
    const QJsonValue answer = co_await m_client.strict(BackendRequest::get(path),
                                                       QStringLiteral("Failed to fetch provider status"));
    co_return ProviderStatus::fromJson(answerObject(answer, QStringLiteral("GET ") + path));
}

QCoro::Task<SmtpTestResult> AccountApi::testSmtp(MailServerCredentials credentials)
{
    const QString path = QStringLiteral("/auth/smtp/test");
    // A finished test that found a faulty server comes back as flags and errors in the result; an
    // HTTP error throws instead.
    const QJsonValue answer = co_await m_client.strict(
        BackendRequest::post(path, credentials.toJson()), QStringLiteral("Failed to test connection"));
    co_return SmtpTestResult::fromJson(answerObject(answer, QStringLiteral("POST ") + path));
}

QCoro::Task<SmtpConnectResult> AccountApi::connectSmtp(MailServerCredentials credentials)
{
    const QString path = QStringLiteral("/auth/smtp/connect");
    // Sends the same credentials body as testSmtp and throws on an HTTP error in the same way.
    const QJsonValue answer = co_await m_client.strict(
        BackendRequest::post(path, credentials.toJson()), QStringLiteral("Failed to connect account"));
    co_return SmtpConnectResult::fromJson(answerObject(answer, QStringLiteral("POST ") + path));
}

QCoro::Task<QJsonValue> AccountApi::defaults()
{
    // Handed on as plain JSON, without a check of its shape.
    co_return co_await m_client.lenient(BackendRequest::get(QStringLiteral("/auth/defaults")));
}

QCoro::Task<QJsonValue> AccountApi::completeInitialForm(InitialFormChoices choices)
{
    const net::QueryItems query = initialFormQuery(choices);
    // The choices travel in the query; std::nullopt means the POST has no body.
    co_return co_await m_client.lenient(
        BackendRequest::post(QStringLiteral("/auth/complete-initial-form"), std::nullopt, query));
}

// Sends neither body nor query; the answer's JSON is returned even on an HTTP error.
QCoro::Task<QJsonValue> AccountApi::completeOnboarding()
{
    co_return co_await m_client.lenient(BackendRequest::post(QStringLiteral("/auth/complete-onboarding")));
}

} // namespace tarvexa
