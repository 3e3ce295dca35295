/*
 * Answers generateContent calls over HTTP with scripted replies. A request passes the key check,
 * the split of the path into model and method, JSON parsing and the request check, and the first
 * failure decides the error response. Only a body that passed them all reaches the script. One
 * part of the reply is then signed with the same signature object the request check receives, and
 * the reply is wrapped with token counts.
 */
#include "agent/chat_model_service.h"

#include "agent/chat_model_errors.h"
#include "agent/chat_model_request_check.h"
#include "agent/chat_model_script.h"
#include "core/http_util.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvexa::sandbox {

namespace {

// About four characters a token, as a rough stand-in for the real tokenizer.
int tokens(const QByteArray &bytes)
{
    // Integer division plus one keeps the count at 1 or more: 10 bytes give 10 / 4 + 1 = 3, and no
    // bytes give 1.
    return int(bytes.size() / 4) + 1;
}

bool sameKey(const QByteArray &given, const QByteArray &expected)
{
    // Compare digests so that the time taken says nothing about the key.
    return QCryptographicHash::hash(given, QCryptographicHash::Sha256) == QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
}

} // namespace

// The suffix makes the signing secret differ from the bare JWT secret, though a change of that
// secret still changes the signatures.
ChatModelService::ChatModelService(SandboxContext &context)
    : m_context(context), m_signatures(context.jwtSecret + QByteArrayLiteral("/thought-signature"))
{
}

void ChatModelService::install(QHttpServer &server)
{
    // The placeholder takes model and method as one path segment. The handler captures `this`, so
    // the service must live as long as the server can call the route.
    server.route(QStringLiteral("/v1beta/models/<arg>"), QHttpServerRequest::Method::Post,
                 [this](const QString &modelAndMethod, const QHttpServerRequest &request) { return generate(modelAndMethod, request); });
}

QHttpServerResponse ChatModelService::generate(const QString &modelAndMethod, const QHttpServerRequest &request)
{
    QByteArray key = http::header(request, "x-goog-api-key");
    // The header wins; the query value is read only when the header is missing or empty.
    if (key.isEmpty())
        key = http::queryValue(request.url(), QStringLiteral("key")).value_or(QString()).toUtf8();
    if (key.isEmpty())
        return chat_model::missingApiKey();
    // With no key configured, every key is refused before any comparison.
    if (m_context.chatModelApiKey.isEmpty() || !sameKey(key, m_context.chatModelApiKey.toUtf8()))
        return chat_model::invalidApiKey();

    // "gemini-x:generateContent" splits into "gemini-x" and "generateContent". Without a colon the
    // method is empty and the request ends as model not found.
    const QString model = modelAndMethod.section(u':', 0, 0);
    const QString method = modelAndMethod.section(u':', 1);
    if (method != QLatin1String("generateContent") || !model.startsWith(QLatin1String("gemini-")))
        return chat_model::modelNotFound(model);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &parseError);
    if (!document.isObject())
        return chat_model::invalidArgument(QStringLiteral("Invalid JSON payload received. %1").arg(parseError.errorString()));
    const QJsonObject body = document.object();
    const QString refusal = chat_model::checkRequest(body, m_signatures);
    if (!refusal.isEmpty())
        return chat_model::invalidArgument(refusal);

    QJsonArray parts = chat_model::scriptedReply(body);
    // A thinking model signs the first function call of a step, or else its last part.
    qsizetype signedPart = parts.size() - 1;
    // For text, call, call the index becomes 1; with no call it stays on the last part.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts.at(i).toObject().contains(QLatin1String("functionCall"))) {
            signedPart = i;
            break;
        }
    }
    // Values read from a QJsonArray are copies, so the changed part has to be put back with
    // replace().
    QJsonObject part = parts.at(signedPart).toObject();
    part.insert(QStringLiteral("thoughtSignature"),
                m_signatures.sign(part.value(QLatin1String("functionCall")).toObject().value(QLatin1String("name")).toString()));
    parts.replace(signedPart, part);

    // The prompt count covers the raw body, JSON syntax included, and the answer count includes
    // the signature. A 400-byte body and 80 bytes of parts give 101 + 21 = 122.
    const int prompt = tokens(request.body());
    const int answer = tokens(QJsonDocument(parts).toJson(QJsonDocument::Compact));
    return http::json(QJsonObject{
        {QStringLiteral("candidates"),
         QJsonArray{QJsonObject{{QStringLiteral("content"), QJsonObject{{QStringLiteral("role"), QStringLiteral("model")}, {QStringLiteral("parts"), parts}}},
                                {QStringLiteral("finishReason"), QStringLiteral("STOP")},
                                {QStringLiteral("index"), 0}}}},
        {QStringLiteral("usageMetadata"), QJsonObject{{QStringLiteral("promptTokenCount"), prompt},
                                                      {QStringLiteral("candidatesTokenCount"), answer},
                                                      {QStringLiteral("totalTokenCount"), prompt + answer}}},
        {QStringLiteral("modelVersion"), model},
        {QStringLiteral("responseId"), http::randomToken(22, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")},
    });
}

} // namespace tarvexa::sandbox
