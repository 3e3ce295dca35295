#pragma once

// A multi-turn chat with the generative-language API (v1beta generateContent, not streamed).
// The service keeps no state: every send carries the whole history, which grows by the sent
// turn and the model's answer only when the exchange succeeded.
//
//   GeminiChat chat(network, {baseUrl, apiKey}, systemInstruction, declarations);
//   ModelAnswer answer = co_await chat.sendMessage(QStringLiteral("Find invoices"));
//   while (!answer.functionCalls.isEmpty()) {
//       QList<FunctionResponse> responses;  // one per call, in the calls' order
//       ...
//       answer = co_await chat.sendFunctionResponses(responses);
//   }
//   // failures throw ModelError (wrong key, quota with retry delay, blocked prompt, ...)
//
// The API key goes in the x-goog-api-key header, never in the URL, and is never logged.

#include "net/reply_reader.h"
#include "services/agent/function_declaration.h"
#include "services/agent/model_answer.h"
#include "services/agent/model_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace tarvexa::agent {

inline constexpr auto kChatModelName = "gemini-3-flash-preview";

struct ModelSettings
{
    QString baseUrl;   // the `chat_model_base_url` setting
    QString apiKey;    // the `chat_model_api_key` setting
    QString model = QString::fromLatin1(kChatModelName);
};

class GeminiChat : public QObject
{
    Q_OBJECT
public:
    GeminiChat(QNetworkAccessManager &network, ModelSettings settings, QString systemInstruction,
               QList<FunctionDeclaration> declarations, QObject *parent = nullptr);
    ~GeminiChat() override;

    // Body cap and stall limit of each send (120 s without data by default).
    void setReplyLimits(const net::ReplyLimits &limits) { m_limits = limits; }

    QCoro::Task<ModelAnswer> sendMessage(QString text);
    QCoro::Task<ModelAnswer> sendFunctionResponses(QList<FunctionResponse> responses);

    // The turns so far, as sent.
    QJsonArray history() const { return m_history; }
    // The request body for the history followed by nextTurn.
    QJsonObject requestBody(const QJsonObject &nextTurn) const;

private:
    QCoro::Task<ModelAnswer> send(QJsonObject turn);

    QNetworkAccessManager &m_network;
    ModelSettings m_settings;
    QString m_systemInstruction;
    QList<FunctionDeclaration> m_declarations;
    QJsonArray m_history;
    net::ReplyLimits m_limits;
};

} // namespace tarvexa::agent
