/*
 * Turns each user message or batch of tool results into one HTTP POST to the model and gives back
 * the parsed answer. sendMessage() and sendFunctionResponses() only shape a turn; send() does the
 * exchange, with requestBody() putting the kept history in front of the new turn. The history is
 * the shared state: it is read before the request goes out and extended after the answer was
 * accepted, so a send must finish before the next one starts. A send that throws leaves the
 * history as it was, and the same turn can be sent again.
 */
#include "services/agent/gemini_chat.h"

#include "core/json_util.h"
#include "services/agent/agent_log.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace tarvexa::agent {

namespace {

QJsonObject textPart(const QString &text)
{
    return QJsonObject{{QLatin1String("text"), text}};
}

} // namespace

// The network manager is kept by reference and must outlive the chat; the settings, instruction
// and declarations are owned here and go into each request.
GeminiChat::GeminiChat(QNetworkAccessManager &network, ModelSettings settings, QString systemInstruction,
                       QList<FunctionDeclaration> declarations, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_settings(std::move(settings))
    , m_systemInstruction(std::move(systemInstruction))
    , m_declarations(std::move(declarations))
{
    while (m_settings.baseUrl.endsWith(u'/'))
        m_settings.baseUrl.chop(1);
    // A thinking model sends nothing until its whole answer is ready, which can take longer than
    // the stall limit other services get.
    m_limits.transferTimeout = std::chrono::seconds(120);
}

GeminiChat::~GeminiChat() = default;

QJsonObject GeminiChat::requestBody(const QJsonObject &nextTurn) const
{
    // Works on a copy, so building a body never changes the history; send() decides later whether
    // the turn is kept.
    QJsonArray contents = m_history;
    contents.append(nextTurn);
    QJsonObject body{{QLatin1String("contents"), contents}};
    if (!m_systemInstruction.isEmpty()) {
        const QJsonObject instruction{{QLatin1String("parts"), QJsonArray{textPart(m_systemInstruction)}}};
        body.insert(QLatin1String("systemInstruction"), instruction);
    }
    // One tool entry with every declaration; none at all when the tool service gave nothing.
    if (!m_declarations.isEmpty()) {
        const QJsonObject tool{{QLatin1String("functionDeclarations"), declarationsToJson(m_declarations)}};
        body.insert(QLatin1String("tools"), QJsonArray{tool});
    }
    return body;
}

QCoro::Task<ModelAnswer> GeminiChat::sendMessage(QString text)
{
    QJsonObject turn{{QLatin1String("role"), QStringLiteral("user")},
                     {QLatin1String("parts"), QJsonArray{textPart(text)}}};
    co_return co_await send(std::move(turn));
}

QCoro::Task<ModelAnswer> GeminiChat::sendFunctionResponses(QList<FunctionResponse> responses)
{
    QJsonArray parts;
    for (const FunctionResponse &response : responses) {
        // The tool's text is wrapped in an object under "result", because the API takes an object
        // as the response, not a bare string.
        QJsonObject functionResponse{{QLatin1String("name"), response.name},
                                     {QLatin1String("response"),
                                      QJsonObject{{QLatin1String("result"), response.result}}}};
        // The id ties a response to its call; when the call came without one the field is left out
        // rather than sent empty.
        if (!response.id.isEmpty())
            functionResponse.insert(QLatin1String("id"), response.id);
        parts.append(QJsonObject{{QLatin1String("functionResponse"), functionResponse}});
    }
    // Tool results go back under the "user" role, like typed text: the history knows just that
    // role and "model".
    QJsonObject turn{{QLatin1String("role"), QStringLiteral("user")}, {QLatin1String("parts"), parts}};
    co_return co_await send(std::move(turn));
}

QCoro::Task<ModelAnswer> GeminiChat::send(QJsonObject turn)
{
    const QUrl url(m_settings.baseUrl + QStringLiteral("/v1beta/models/") + m_settings.model
                   + QStringLiteral(":generateContent"));
    net::OutgoingRequest outgoing;
    outgoing.request.setUrl(url);
    outgoing.request.setRawHeader("Content-Type", "application/json");
    // In a header rather than the query, so the key never shows in a URL that gets logged.
    outgoing.request.setRawHeader("x-goog-api-key", m_settings.apiKey.toUtf8());
    outgoing.method = QByteArrayLiteral("POST");
    outgoing.body = json::compact(requestBody(turn));

    net::HttpResponse response;
    try {
        response = co_await net::exchange(m_network, std::move(outgoing), m_limits);
    } catch (const net::ReplyError &error) {
        throw ModelError(ModelError::Kind::Network, QStringLiteral("The chat model cannot be reached: ")
                                                        + error.message());
    }
    // Checked before parsing, since an error answer has its own shape and becomes a ModelError
    // built from status and body.
    if (response.status != 200)
        throw modelErrorFromAnswer(response.status, response.body);

    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // Invalid JSON gives a null document, so this one test catches both broken text and valid JSON
    // that is not an object, such as an array.
    if (!document.isObject())
        throw ModelError(ModelError::Kind::InvalidAnswer, QStringLiteral("The chat model's answer is not JSON"), 200);
    const QJsonObject body = document.object();
    ModelAnswer answer = ModelAnswer::fromJson(body);
    const bool hasCandidates = !body.value(QLatin1String("candidates")).toArray().isEmpty();
    // A block reason is an error only when no candidate came with it. With neither candidates nor
    // a reason, the empty answer is returned to the caller as it is.
    if (!hasCandidates && !answer.blockReason.isEmpty()) {
        throw ModelError(ModelError::Kind::Blocked,
                         QStringLiteral("The message was blocked by the chat model (%1)").arg(answer.blockReason),
                         200);
    }

    // The history grows only by a complete exchange, and the model's turn goes back exactly as
    // it came (thought signatures and fields this client does not know included).
    m_history.append(turn);
    // An answer without parts adds no model turn, so in that case the history grows by the sent
    // turn alone.
    if (!answer.content.value(QLatin1String("parts")).toArray().isEmpty()) {
        QJsonObject modelTurn = answer.content;
        if (!modelTurn.contains(QLatin1String("role")))
            modelTurn.insert(QLatin1String("role"), QStringLiteral("model"));
        m_history.append(modelTurn);
    }
    co_return answer;
}

} // namespace tarvexa::agent
