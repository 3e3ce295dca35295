#pragma once

#include "chat/chat_turn_queue.h"
#include "services/agent/gemini_chat.h"
#include "services/agent/mcp_timing.h"
#include "services/agent/tool_result.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

Q_MOC_INCLUDE("chat/chat_message_model.h")
Q_MOC_INCLUDE("chat/loading_phrase.h")
Q_MOC_INCLUDE("suggestions/suggestion_manager.h")

namespace tarvexa {

class BackendClient;
class ChatMessageModel;
class LoadingPhrase;
class MessageCatalog;
class PendingAgentMessage;
class SessionSource;
class SuggestionHighlight;
class SuggestionManager;
struct AgentMessage;

namespace agent {
class McpConnection;
}
namespace data {
class TableClient;
}

// What the chat panel talks to.
struct ChatServices
{
    BackendClient *backend = nullptr;   // tools, usage records, answer buttons
    SessionSource *session = nullptr;   // the user's state row
    MessageCatalog *catalog = nullptr;  // phrases and badges in the agent language
    PendingAgentMessage *messages = nullptr;
    // The model's address and key, asked for at each connection (the key may live in the keychain).
    std::function<QCoro::Task<agent::ModelSettings>()> modelSettings;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    agent::McpTiming mcpTiming;
};

// One conversation with the chat model while the panel is open: connects the backend's tools
// and the model, runs each turn through the model's tool calls until it answers with text,
// takes messages other parts of the board post for the agent, and leaves nothing behind when
// it closes.
class GeminiChatPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board for its chat slot")
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY settingsChanged)
    Q_PROPERTY(QString userLanguage READ userLanguage WRITE setUserLanguage NOTIFY settingsChanged)
    Q_PROPERTY(QString userTimezone READ userTimezone WRITE setUserTimezone NOTIFY settingsChanged)
    Q_PROPERTY(bool autoGreet READ autoGreet WRITE setAutoGreet NOTIFY settingsChanged)
    Q_PROPERTY(bool hasPendingSuggestions READ hasPendingSuggestions WRITE setHasPendingSuggestions NOTIFY settingsChanged)
    Q_PROPERTY(bool canMinimize READ canMinimize WRITE setCanMinimize NOTIFY settingsChanged)
    Q_PROPERTY(tarvexa::ChatMessageModel *messages READ messages CONSTANT)
    Q_PROPERTY(tarvexa::LoadingPhrase *phrase READ phrase CONSTANT)
    Q_PROPERTY(tarvexa::SuggestionManager *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    Q_PROPERTY(QString connectionError READ connectionError NOTIFY stateChanged)
    Q_PROPERTY(int toolCount READ toolCount NOTIFY stateChanged)
public:
    // With a highlight, the panel follows the user's focused suggestion and publishes it there.
    GeminiChatPanel(ChatServices services, SuggestionHighlight *highlight = nullptr, QObject *parent = nullptr);
    ~GeminiChatPanel() override;

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId);
    QString userLanguage() const { return m_userLanguage; }
    void setUserLanguage(const QString &language);
    QString userTimezone() const { return m_userTimezone; }
    void setUserTimezone(const QString &timezone);
    bool autoGreet() const { return m_autoGreet; }
    void setAutoGreet(bool greet);
    bool hasPendingSuggestions() const { return m_hasPendingSuggestions; }
    void setHasPendingSuggestions(bool pending);
    bool canMinimize() const { return m_canMinimize; }
    void setCanMinimize(bool can);

    ChatMessageModel *messages() const { return m_messages; }
    LoadingPhrase *phrase() const { return m_phrase; }
    SuggestionManager *suggestions() const { return m_suggestions; }
    QString input() const { return m_input; }
    void setInput(const QString &input);
    bool canSend() const;
    bool loading() const { return m_loading; }
    bool connecting() const { return m_connecting; }
    bool connected() const { return m_connected; }
    QString connectionError() const { return m_connectionError; }
    int toolCount() const { return m_toolCount; }
    std::shared_ptr<data::TableClient> tables() const;
    QString systemInstructionText() const { return m_systemInstruction; }
    // No turn runs and none waits.
    bool idle() const;

    QCoro::Task<void> connectTask();
    Q_INVOKABLE void retry();
    // The send button and Enter.
    Q_INVOKABLE void send();
    QCoro::Task<void> sendTask();
    // A message the user does not see; dropped while not connected.
    void sendHidden(const QString &text);
    Q_INVOKABLE void close();
    Q_INVOKABLE void minimize();

Q_SIGNALS:
    void openChanged();
    void settingsChanged();
    void inputChanged();
    void stateChanged();
    void closeRequested();
    void minimizeRequested();
    void greetSent();
    void draftReceived(const tarvexa::agent::ToolDraft &draft);

private:
    using Turn = ChatTurnQueue::Turn;

    void takePosted();
    void take(const AgentMessage &message);
    void enqueue(Turn turn);
    QCoro::Task<void> runTurn(Turn turn);
    void teardown();
    QCoro::Task<void> clearUserState(QString userId);
    void setLoading(bool loading);
    void appendAssistant(const QString &text);
    QString agentLocale() const;

    // Requests may outlive the panel (the clearing at teardown, a turn's last answer); what they
    // run on is shared with them.
    struct Connections;
    ChatServices m_services;
    std::shared_ptr<Connections> m_connections;
    ChatMessageModel *m_messages;
    LoadingPhrase *m_phrase;
    SuggestionManager *m_suggestions;
    bool m_open = false;
    QString m_userId;
    QString m_userLanguage = QStringLiteral("en");
    QString m_userTimezone = QStringLiteral("Europe/Stockholm");
    bool m_autoGreet = false;
    bool m_hasPendingSuggestions = false;
    bool m_canMinimize = false;
    QString m_input;
    bool m_loading = false;
    bool m_connecting = false;
    bool m_connected = false;
    QString m_connectionError;
    int m_toolCount = 0;
    QString m_systemInstruction;
    std::shared_ptr<agent::GeminiChat> m_chat;
    QPointer<agent::McpConnection> m_mcp;
    ChatTurnQueue *m_turns;
    int m_sending = 0; // user messages waiting for their answer buttons to be cleared
    // Moves on at every connection and teardown; work begun for an older one stops there.
    quint64 m_generation = 0;
};

} // namespace tarvexa
