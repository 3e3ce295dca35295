/*
 * Runs the assistant's conversation from opening to teardown. Opening connects the tools, fetches
 * the model settings and creates the chat. Typed messages, posted ones and the automatic greeting
 * then pass through one turn queue into runTurn, which goes back and forth between model and tools
 * until an answer holds no more calls. Closing undoes all of this. The work runs in coroutines
 * that can resume after the panel was closed, reconnected or deleted, so connectTask and runTurn
 * compare m_generation after their waits and stop once it has moved.
 */
#include "chat/gemini_chat_panel.h"

#include "chat/chat_log.h"
#include "chat/chat_message_model.h"
#include "chat/empty_answer_report.h"
#include "chat/loading_phrase.h"
#include "chat/system_instruction.h"
#include "frame/pending_agent_message.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "services/agent/mcp_connection.h"
#include "services/backend/activity_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/usage_api.h"
#include "services/data/data_error.h"
#include "services/data/table_client.h"
#include "suggestions/suggestion_manager.h"
#include "suggestions/suggestion_tables.h"

#include <QNetworkAccessManager>
#include <QTimer>

namespace tarvexa {

namespace {

constexpr int kGreetDelayMs = 100;

} // namespace

struct GeminiChatPanel::Connections
{
    explicit Connections(SessionSource &session) : tables(session, network) {}

    // Declared before tables, which is handed it on construction, so it is built first and
    // destroyed last.
    QNetworkAccessManager network;
    data::TableClient tables;
};

GeminiChatPanel::GeminiChatPanel(ChatServices services, SuggestionHighlight *highlight, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_connections(std::make_shared<Connections>(*m_services.session))
    , m_messages(new ChatMessageModel(this))
    , m_phrase(new LoadingPhrase(m_services.catalog, this))
    , m_suggestions(nullptr)
    , m_turns(new ChatTurnQueue([this](Turn turn) { return runTurn(std::move(turn)); },
                                [this] { return m_chat != nullptr; }, this))
{
    // If one of the three is missing, m_suggestions stays null, which is why the setters test it
    // before passing a value on.
    if (highlight && m_services.backend && m_services.messages) {
        m_suggestions = new SuggestionManager(tables(), *m_services.backend, *m_services.messages, *highlight, this);
        m_suggestions->setUserId(m_userId);
        m_suggestions->setUserLanguage(m_userLanguage);
    }
    if (m_services.messages)
        connect(m_services.messages, &PendingAgentMessage::posted, this, &GeminiChatPanel::takePosted);
}

std::shared_ptr<data::TableClient> GeminiChatPanel::tables() const
{
    // Shares the ownership of the whole connection: the client never outlives its network.
    return std::shared_ptr<data::TableClient>(m_connections, &m_connections->tables);
}

GeminiChatPanel::~GeminiChatPanel()
{
    if (m_open)
        teardown();
}

void GeminiChatPanel::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
    // Told before the connection starts or ends, so suggestions already know the chat's state
    // while that runs.
    if (m_suggestions)
        m_suggestions->setChatOpen(open);
    if (open)
        connectTask();
    else
        teardown();
}

void GeminiChatPanel::setUserId(const QString &userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    if (m_suggestions)
        m_suggestions->setUserId(userId);
    Q_EMIT settingsChanged();
}

void GeminiChatPanel::setUserLanguage(const QString &language)
{
    if (m_userLanguage == language)
        return;
    m_userLanguage = language;
    m_phrase->setLanguage(language);
    if (m_suggestions)
        m_suggestions->setUserLanguage(language);
    Q_EMIT settingsChanged();
}

void GeminiChatPanel::setUserTimezone(const QString &timezone)
{
    if (m_userTimezone == timezone)
        return;
    m_userTimezone = timezone;
    Q_EMIT settingsChanged();
}

void GeminiChatPanel::setAutoGreet(bool greet)
{
    if (m_autoGreet == greet)
        return;
    m_autoGreet = greet;
    Q_EMIT settingsChanged();
}

void GeminiChatPanel::setHasPendingSuggestions(bool pending)
{
    if (m_hasPendingSuggestions == pending)
        return;
    m_hasPendingSuggestions = pending;
    Q_EMIT settingsChanged();
}

void GeminiChatPanel::setCanMinimize(bool can)
{
    if (m_canMinimize == can)
        return;
    m_canMinimize = can;
    Q_EMIT settingsChanged();
}

bool GeminiChatPanel::idle() const
{
    // A running turn has already left the queue, so m_loading stands for it; m_sending covers a
    // message that has left the input but is not queued yet.
    return !m_loading && m_turns->isEmpty() && m_sending == 0;
}

void GeminiChatPanel::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    Q_EMIT inputChanged();
    // canSend() depends on the input, so an edit counts as a state change too.
    Q_EMIT stateChanged();
}

bool GeminiChatPanel::canSend() const
{
    return !m_input.trimmed().isEmpty() && !m_loading && m_connected;
}

QString GeminiChatPanel::agentLocale() const
{
    // The agent's phrases are looked up in Swedish or English only: "sv" stays, while "de" or an
    // empty setting gives "en".
    return m_userLanguage == QLatin1String("sv") ? QStringLiteral("sv") : QStringLiteral("en");
}

QCoro::Task<void> GeminiChatPanel::connectTask()
{
    // Lets a repeated call pass without effect while an attempt runs or a connection stands; only
    // an open, unconnected panel goes on.
    if (!m_open || m_connected || m_connecting)
        co_return;
    QPointer<GeminiChatPanel> self(this);
    const quint64 generation = ++m_generation;
    // Tests self first, because m_generation can't be read once the panel is deleted.
    auto current = [&] { return self && generation == m_generation; };
    m_connecting = true;
    m_connectionError.clear();
    m_messages->clear();
    m_turns->clear();
    Q_EMIT stateChanged();

    // A failed attempt leaves its tool connection behind, so a retry closes that one before making
    // its own.
    if (m_mcp) {
        m_mcp->close();
        m_mcp->deleteLater();
    }
    auto *mcp = new agent::McpConnection(*m_services.backend, m_userId, this);
    m_mcp = mcp;
    mcp->setTiming(m_services.mcpTiming);
    connect(mcp, &agent::McpConnection::toolStarted, m_phrase, &LoadingPhrase::startTool);
    connect(mcp, &agent::McpConnection::toolFinished, m_phrase, &LoadingPhrase::stopTool);
    connect(mcp, &agent::McpConnection::draftReceived, this, &GeminiChatPanel::draftReceived);
    connect(mcp, &agent::McpConnection::actionCompleted, this, [this](const QString &tool) {
        // The badge shows the first phrase the catalog has for the tool, or "Done" without a
        // catalog or a phrase; the tool's name goes along in the entry.
        const QString key = agent::completedActionKey(tool);
        const QStringList texts = m_services.catalog ? m_services.catalog->phrases(key, agentLocale()) : QStringList();
        m_messages->append({QStringLiteral("completed-action"), texts.isEmpty() ? QStringLiteral("Done") : texts.first(), false, tool});
    });

    const QList<agent::FunctionDeclaration> declarations = co_await mcp->connect();
    // The chat may have been closed or reopened during the wait, and then the state belongs to
    // someone else.
    if (!current())
        co_return;
    try {
        const agent::ModelSettings settings = co_await m_services.modelSettings();
        if (!current())
            co_return;
        chat::InstructionContext context;
        // The model is told the user's date and time, in the zone the account is set to.
        context.now = m_services.clock().toTimeZone(DisplayConventions::zoneFromSetting(m_userTimezone));
        context.userId = m_userId;
        context.userTimezone = m_userTimezone;
        context.userLanguage = m_userLanguage;
        context.hasPendingSuggestions = m_hasPendingSuggestions;
        // Built once per connection. The preference setters don't rebuild it, so a new language or
        // time zone reaches the model with the next connection.
        m_systemInstruction = chat::systemInstruction(context);
        m_chat = std::make_shared<agent::GeminiChat>(m_connections->network, settings, m_systemInstruction, declarations);
        m_toolCount = int(declarations.size());
        // Set, like m_chat, before a message is taken below: sendHidden drops its text unless both
        // are there, and the queue starts no turn without a chat.
        m_connected = true;
        m_connecting = false;
        Q_EMIT stateChanged();
        qCInfo(lcChat) << "Gemini Chat: Connected with" << m_toolCount << "tools";

        // Collects a message posted before the connection was ready, which takePosted left in
        // place. It takes the greeting's place, so the two never start the conversation together.
        std::optional<AgentMessage> posted = m_services.messages ? m_services.messages->take() : std::nullopt;
        if (posted) {
            take(*posted);
        } else if (m_autoGreet && m_hasPendingSuggestions) {
            // The panel is the timer's context, so deleting it cancels the greeting; the
            // generation check covers a chat closed or reopened within the delay.
            QTimer::singleShot(kGreetDelayMs, this, [this, generation] {
                if (generation != m_generation || !m_connected)
                    return;
                sendHidden(m_userLanguage == QLatin1String("sv")
                               ? QStringLiteral("Visa mina inkorgförslag. Kör get_suggestion direkt.")
                               : QStringLiteral("Show my inbox suggestions. Run get_suggestion now."));
                // Tells the board's panel state that the greeting went out; createBoardChat makes
                // that connection.
                Q_EMIT greetSent();
            });
        }
    } catch (const std::exception &error) {
        // The error of an outdated attempt is dropped, or it would overwrite the state of the one
        // that replaced it.
        if (!current())
            co_return;
        qCWarning(lcChat) << "Failed to connect to Gemini:" << error.what();
        const QString message = QString::fromUtf8(error.what());
        // The exception's own text comes first, then the catalog's sentence, and the fixed English
        // one only without a catalog.
        m_connectionError = !message.isEmpty()  ? message
                            : m_services.catalog ? m_services.catalog->t(QStringLiteral("chat.connectFailed"))
                                                 : QStringLiteral("Failed to connect to Gemini");
        // Opens the guard at the top of connectTask again, so that retry() can make a new attempt.
        m_connecting = false;
        Q_EMIT stateChanged();
    }
}

void GeminiChatPanel::retry()
{
    connectTask();
}

void GeminiChatPanel::takePosted()
{
    if (!m_connected || !m_chat || !m_services.messages)
        return; // taken when the connection is ready
    if (std::optional<AgentMessage> posted = m_services.messages->take())
        take(*posted);
}

void GeminiChatPanel::take(const AgentMessage &message)
{
    if (message.hidden)
        sendHidden(message.text);
    else
        enqueue({message.text, false});
}

void GeminiChatPanel::sendHidden(const QString &text)
{
    // Without a connection the text is dropped, not kept for later.
    if (!m_connected || !m_chat)
        return;
    enqueue({text, true});
    qCInfo(lcChat) << "Sent hidden message to Gemini:" << text;
}

void GeminiChatPanel::send()
{
    sendTask();
}

QCoro::Task<void> GeminiChatPanel::sendTask()
{
    if (!canSend())
        co_return;
    QPointer<GeminiChatPanel> self(this);
    const QString text = m_input.trimmed();
    // The input is emptied before the request below, so the user can type the next message while
    // this one waits.
    setInput(QString());
    // A count and not a flag: canSend() does not look at it, so a second message can be sent while
    // the first still waits for its request.
    ++m_sending;
    try {
        ActivityApi activity(*m_services.backend);
        const bool cleared = co_await activity.clearActionButtons();
        if (cleared)
            qCInfo(lcChat) << "GeminiChatPanel: Cleared action buttons after user text message";
        else
            qCWarning(lcChat) << "GeminiChatPanel: Failed to clear action buttons:" << "refused";
    } catch (const std::exception &error) {
        // Clearing the buttons is a side task; whether it is refused or throws, the message still
        // goes to the model.
        qCWarning(lcChat) << "GeminiChatPanel: Failed to clear action buttons:" << error.what();
    }
    if (!self)
        co_return;
    --m_sending;
    // The chat can have closed during the request, and then the text is not queued.
    if (m_connected)
        enqueue({text, false});
}

void GeminiChatPanel::enqueue(Turn turn)
{
    m_turns->enqueue(std::move(turn));
}

// Carries out one turn for the queue, which starts the next only when this coroutine ends.
// Everything up to the usage report is awaited here, so turns never overlap within a connection.
QCoro::Task<void> GeminiChatPanel::runTurn(Turn message)
{
    QPointer<GeminiChatPanel> self(this);
    const quint64 generation = m_generation;
    // The chat was built on this object's network, so the turn holds both. Teardown can reset
    // m_chat during a wait without pulling either away, and the chat, declared later, is released
    // first.
    const std::shared_ptr<Connections> connections = m_connections;
    const std::shared_ptr<agent::GeminiChat> chat = m_chat;
    const QPointer<agent::McpConnection> mcp = m_mcp;
    auto current = [&] { return self && generation == m_generation; };
    if (!chat)
        co_return;
    // Added when the turn starts and not when it is queued, so a waiting message shows up only
    // after the answer before it.
    m_messages->append({QStringLiteral("user"), message.text, message.hidden, {}});
    setLoading(true);
    m_phrase->startTurn();
    // Summed over all requests of the turn: 1200 in and 50 out, then 1300 in and 80 out after a
    // tool call, are reported once as 2500 and 130.
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    try {
        agent::ModelAnswer answer = co_await chat->sendMessage(message.text);
        if (!current())
            co_return;
        inputTokens += answer.promptTokenCount;
        outputTokens += answer.candidatesTokenCount;
        // Each round runs the calls of one answer in order and sends their results back together,
        // so two calls give two responses in one request. The answer to that may ask for tools
        // again.
        while (!answer.functionCalls.isEmpty()) {
            QList<agent::FunctionResponse> responses;
            for (const agent::FunctionCall &call : std::as_const(answer.functionCalls)) {
                qCInfo(lcChat) << "Gemini requesting tool:" << call.name;
                QString result;
                if (mcp) {
                    const QString name = call.name;
                    const QJsonObject args = call.args;
                    result = co_await mcp->callTool(name, args);
                } else {
                    // The missing connection is reported to the model as the tool's result, so the
                    // turn goes on and the model can answer in words.
                    result = agent::toolErrorText(QStringLiteral("MCP session not established"));
                }
                if (!current())
                    co_return;
                // The name and id of the call go back with the result, so the model can match
                // them.
                responses.append({call.name, result, call.id});
            }
            answer = co_await chat->sendFunctionResponses(responses);
            if (!current())
                co_return;
            inputTokens += answer.promptTokenCount;
            outputTokens += answer.candidatesTokenCount;
        }
        if (!answer.text.isEmpty()) {
            appendAssistant(answer.text);
        } else {
            qCWarning(lcChat) << "Gemini returned no text and no function calls";
            appendAssistant(chat::emptyAnswerReport(answer));
        }
        if (inputTokens > 0 || outputTokens > 0) {
            // Has its own try block so that a failed usage report is only logged and doesn't add
            // an error below an answer already shown.
            try {
                const QString model = QString::fromLatin1(agent::kChatModelName);
                UsageApi usage(*m_services.backend);
                const QString userId = m_userId;
                const bool tracked = co_await usage.track(userId, model, inputTokens, outputTokens);
                if (!tracked)
                    qCWarning(lcChat) << "Failed to track chat agent usage:" << "refused";
            } catch (const std::exception &error) {
                qCWarning(lcChat) << "Failed to track chat agent usage:" << error.what();
            }
            if (!current())
                co_return;
        }
    } catch (const std::exception &error) {
        // The panel closes the tool connection only after moving on to a new generation (closing
        // the chat, reconnecting), so a tool call it cut short ends the turn quietly here; a
        // connection closed by anything else is an error of the turn.
        if (!current())
            co_return;
        // The failure becomes an assistant entry and the connection stays, so the next queued turn
        // still runs.
        qCWarning(lcChat) << "Gemini chat error:" << error.what();
        appendAssistant(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
    // Reached by finished and failed turns alike, but not by the early returns: teardown has reset
    // both by then, and a newer turn may be using them.
    m_phrase->stop();
    setLoading(false);
}

void GeminiChatPanel::appendAssistant(const QString &text)
{
    m_messages->append({QStringLiteral("assistant"), text, false, {}});
}

void GeminiChatPanel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT stateChanged();
}

void GeminiChatPanel::close()
{
    // Only asks. The panel state decides, and its change comes back as setOpen(false), which does
    // the teardown.
    Q_EMIT closeRequested();
}

void GeminiChatPanel::minimize()
{
    if (m_canMinimize)
        Q_EMIT minimizeRequested();
}

void GeminiChatPanel::teardown()
{
    // Moves first, so whatever resumes because of the steps below already finds itself outdated.
    ++m_generation;
    if (m_mcp) {
        m_mcp->close();
        m_mcp->deleteLater();
        m_mcp = nullptr;
    }
    m_phrase->stop();
    m_chat.reset();
    // Also ends the queue's drain, which may still be waiting for an interrupted turn.
    m_turns->clear();
    m_connected = false;
    m_connecting = false;
    // An interrupted turn returns without touching this flag, so it is reset here; otherwise the
    // reopened chat could not send.
    m_loading = false;
    m_toolCount = 0;
    m_messages->clear();
    Q_EMIT stateChanged();
    if (!m_userId.isEmpty())
        clearUserState(m_userId);
}

// Takes the id by value and holds the connection itself, because the destructor starts it too and
// the request can then outlive the panel. After that, self only decides whether the outcome is
// logged.
QCoro::Task<void> GeminiChatPanel::clearUserState(QString userId)
{
    QPointer<GeminiChatPanel> self(this);
    const std::shared_ptr<Connections> connections = m_connections;
    try {
        co_await suggestions::clearUserFocus(connections->tables, userId);
        if (self)
            qCInfo(lcChat) << "GeminiChatPanel: Cleared user state on mount";
    } catch (const data::DataError &error) {
        if (self)
            qCWarning(lcChat) << "GeminiChatPanel: Could not clear user state:" << error.what();
    } catch (const std::exception &error) {
        if (self)
            qCWarning(lcChat) << "GeminiChatPanel: Exception clearing user state:" << error.what();
    }
}

} // namespace tarvexa
