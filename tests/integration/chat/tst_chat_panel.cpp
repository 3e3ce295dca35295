#include "board_services.h"

#include "chat/chat_message_model.h"
#include "chat/gemini_chat_panel.h"
#include "chat/loading_phrase.h"
#include "fixtures/network_watch.h"
#include "fixtures/sandbox_instance.h"
#include "frame/pending_agent_message.h"
#include "services/agent/mcp_connection.h"
#include "services/backend/backend_client.h"
#include "services/backend/usage_api.h"
#include "services/data/table_query.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace tarvexa;
using namespace tarvexa::testing;

class TstChatPanel : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // A fresh user per test: the conversation, the usage records and the user's state are theirs.
    struct Session
    {
        BoardServices services;
        PendingAgentMessage messages;
        std::unique_ptr<GeminiChatPanel> chat;
        // Checks every change of the conversation the test drives.
        std::unique_ptr<QAbstractItemModelTester> tester;

        Session(SandboxInstance &sandbox, const QString &apiKey)
            : services(sandbox)
        {
            QString error;
            if (!services.createSignedInUser(sandbox, QStringLiteral("12"), &error))
                qFatal("cannot create user: %s", qPrintable(error));
            ChatServices deps;
            deps.backend = &services.backend;
            deps.session = &services.auth;
            deps.catalog = &services.catalog;
            deps.messages = &messages;
            agent::ModelSettings settings;
            settings.baseUrl = sandbox.chatModelUrl();
            settings.apiKey = apiKey;
            deps.modelSettings = [settings]() -> QCoro::Task<agent::ModelSettings> { co_return settings; };
            deps.clock = [] { return QDateTime(QDate(2025, 1, 6), QTime(0, 5), QTimeZone(3600)); };
            chat = std::make_unique<GeminiChatPanel>(std::move(deps));
            chat->setUserId(services.email);
            tester = std::make_unique<QAbstractItemModelTester>(chat->messages(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        }

        bool openAndConnect()
        {
            chat->setOpen(true);
            return QTest::qWaitFor([&] { return chat->connected(); }, 15000);
        }
        bool settle() { return QTest::qWaitFor([&] { return chat->idle(); }, 30000); }
        QList<ChatMessage> entries() const { return chat->messages()->messages(); }
        QStringList roles() const
        {
            QStringList roles;
            for (const ChatMessage &m : entries())
                roles.append(m.role + (m.hidden ? QStringLiteral("(hidden)") : QString()));
            return roles;
        }
        QString usageReport()
        {
            const JsonReply reply = awaitTask(UsageApi(services.backend).monthly(services.email));
            return QString::fromUtf8(QJsonDocument(reply.body.toObject()).toJson(QJsonDocument::Compact));
        }
    };

    QString apiKey() const { return m_sandbox.config().value(QStringLiteral("chat_model_api_key")).toString(); }

    static void verifyNoErrors(const QList<ChatMessage> &entries)
    {
        for (const ChatMessage &m : entries)
            QVERIFY2(!m.content.startsWith(QStringLiteral("Error:")), qPrintable(m.content));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        QVERIFY2(!apiKey().isEmpty(), "the sandbox names no chat model key");
    }

    // With the tool service out of reach the chat still connects to the model, with no tools.
    void unreachableToolsLeaveNoTools()
    {
        Session s(m_sandbox, apiKey());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        BackendClient closed(QStringLiteral("http://127.0.0.1:%1").arg(port), &s.services.auth);
        ChatServices deps;
        deps.backend = &closed;
        deps.session = &s.services.auth;
        deps.catalog = &s.services.catalog;
        agent::ModelSettings settings;
        settings.baseUrl = m_sandbox.chatModelUrl();
        settings.apiKey = apiKey();
        deps.modelSettings = [settings]() -> QCoro::Task<agent::ModelSettings> { co_return settings; };
        GeminiChatPanel chat(std::move(deps));
        chat.setUserId(s.services.email);
        chat.setOpen(true);
        QTRY_VERIFY_WITH_TIMEOUT(chat.connected(), 15000);
        QCOMPARE(chat.toolCount(), 0);
        QVERIFY(chat.connectionError().isEmpty());
    }

    // The model hears the date and time of the user's zone, not the machine's: 00:05 on the 6th
    // at +01:00 is 18:05 on the 5th in New York.
    void theInstructionTellsTheTimeInTheUsersZone()
    {
        Session s(m_sandbox, apiKey());
        s.chat->setUserTimezone(QStringLiteral("America/New_York"));
        QVERIFY(s.openAndConnect());
        const QString instruction = s.chat->systemInstructionText();
        QVERIFY2(instruction.contains(QStringLiteral("Todays date is: 2025-01-05\n")), qPrintable(instruction));
        QVERIFY2(instruction.contains(QStringLiteral("The time now is: 18:05\n")), qPrintable(instruction));
        QVERIFY2(instruction.contains(QStringLiteral("The users timezone is: America/New_York\n")), qPrintable(instruction));
    }

    // The tools are listed, the instruction carries the user and the local date, and a question
    // about the boards runs a tool before the model answers in text; the turn is accounted.
    void turnRunsToolsUntilText()
    {
        Session s(m_sandbox, apiKey());
        QVERIFY(s.openAndConnect());
        QVERIFY(s.chat->toolCount() > 0);
        QVERIFY(s.entries().isEmpty());
        const QString instruction = s.chat->systemInstructionText();
        QVERIFY(instruction.contains(QStringLiteral("The current user's email/ID is: ") + s.services.email));
        QVERIFY(instruction.contains(QStringLiteral("Todays date is: 2025-01-06\n")));
        QVERIFY(s.usageReport().contains(QStringLiteral("\"models\":[]")));

        s.chat->setInput(QStringLiteral("   "));
        QVERIFY(!s.chat->canSend());
        s.chat->setInput(QStringLiteral("  Which boards do I have?  "));
        QVERIFY(s.chat->canSend());
        s.chat->send();
        QVERIFY(s.chat->input().isEmpty());
        QTRY_VERIFY(s.chat->loading());
        QVERIFY(!s.chat->canSend()); // one visible turn at a time
        QVERIFY(s.settle());
        verifyNoErrors(s.entries());
        QCOMPARE(s.entries().first(), (ChatMessage{QStringLiteral("user"), QStringLiteral("Which boards do I have?"), false, {}}));
        QCOMPARE(s.entries().last().role, QStringLiteral("assistant"));
        QVERIFY(!s.entries().last().content.isEmpty());
        QVERIFY(!s.chat->loading());
        QTRY_VERIFY(s.usageReport().contains(QLatin1String(agent::kChatModelName)));
    }

    // A hidden message posted while a turn is still running its tools waits for the turn: the
    // model gets every call's answer right after the call and refuses nothing.
    void hiddenMessageWaitsForRunningTurn()
    {
        Session s(m_sandbox, apiKey());
        QVERIFY(s.openAndConnect());
        // Posted the moment a tool call starts, while the model waits for its answer.
        bool posted = false;
        connect(s.chat->phrase(), &LoadingPhrase::textChanged, this, [&] {
            if (!posted && !s.chat->phrase()->tool().isEmpty()) {
                posted = true;
                s.messages.postAgentMessage(QStringLiteral("Show my inbox suggestions."), true);
            }
        });
        s.chat->setInput(QStringLiteral("Which boards do I have?"));
        s.chat->send();
        QTRY_VERIFY(posted);
        QVERIFY(!s.messages.waiting());
        QVERIFY(s.settle());
        verifyNoErrors(s.entries());
        const QStringList roles = s.roles();
        const qsizetype hidden = roles.indexOf(QStringLiteral("user(hidden)"));
        QVERIFY2(hidden > 0, qPrintable(roles.join(',')));
        QCOMPARE(roles.at(hidden - 1), QStringLiteral("assistant"));
        QCOMPARE(roles.last(), QStringLiteral("assistant"));
        QCOMPARE(s.chat->messages()->shownCount(), s.entries().size() - 1);
    }

    // A message posted while the chat is closed is sent once when the connection is ready, and
    // then no greeting follows; without one, the greeting goes out once when suggestions wait.
    void postedMessageAndGreeting_data()
    {
        QTest::addColumn<QString>("posted");
        QTest::addColumn<bool>("autoGreet");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("firstMessage"); // empty: nothing is sent
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("greetings");
        QTest::newRow("posted, suggestions wait") << "Which boards do I have?" << true << true << "en"
                                                  << "Which boards do I have?" << false << 0;
        QTest::newRow("greeting") << QString() << true << true << "en"
                                  << "Show my inbox suggestions. Run get_suggestion now." << true << 1;
        QTest::newRow("greeting, Swedish") << QString() << true << true << "sv"
                                           << "Visa mina inkorgförslag. Kör get_suggestion direkt." << true << 1;
        QTest::newRow("nothing waits") << QString() << true << false << "en" << QString() << false << 0;
        QTest::newRow("not asked to greet") << QString() << false << true << "en" << QString() << false << 0;
    }
    void postedMessageAndGreeting()
    {
        QFETCH(QString, posted);
        QFETCH(bool, autoGreet);
        QFETCH(bool, pending);
        QFETCH(QString, language);
        QFETCH(QString, firstMessage);
        QFETCH(bool, hidden);
        QFETCH(int, greetings);

        Session s(m_sandbox, apiKey());
        if (!posted.isEmpty())
            s.messages.postAgentMessage(posted, false);
        s.chat->setAutoGreet(autoGreet);
        s.chat->setHasPendingSuggestions(pending);
        s.chat->setUserLanguage(language);
        QSignalSpy greeted(s.chat.get(), &GeminiChatPanel::greetSent);
        QVERIFY(s.openAndConnect());
        if (greetings > 0) {
            QTRY_COMPARE(greeted.count(), greetings);
        } else {
            // The panel greets one short pause after it connects. Timers of one length fire in
            // the order they were started, so a pause as long begun once the connection was
            // seen ends after any greeting would have gone.
            constexpr int kGreetingPauseMs = 100;
            QTimer pause;
            pause.setSingleShot(true);
            pause.setTimerType(Qt::PreciseTimer);
            QSignalSpy paused(&pause, &QTimer::timeout);
            pause.start(kGreetingPauseMs);
            QVERIFY(paused.wait());
        }
        QVERIFY(s.settle());
        QCOMPARE(greeted.count(), greetings);
        QVERIFY(!s.messages.waiting());
        const QList<ChatMessage> entries = s.entries();
        if (firstMessage.isEmpty()) {
            QVERIFY(entries.isEmpty());
            return;
        }
        QCOMPARE(entries.first().content, firstMessage);
        QCOMPARE(entries.first().hidden, hidden);
        int sent = 0;
        for (const ChatMessage &m : entries)
            sent += m.role == QLatin1String("user") ? 1 : 0;
        QCOMPARE(sent, 1);
    }

    // Accepting a suggestion runs two tool rounds in one turn (its action, then the next
    // suggestion) before the model answers; the finished move shows its badge.
    void acceptRunsSeveralToolRounds()
    {
        Session s(m_sandbox, apiKey());
        data::TableQuery mail(QStringLiteral("emails"));
        mail.select(QStringLiteral("id")).order(QStringLiteral("id")).limit(2);
        const QJsonArray emails = awaitTask(s.services.tables.select(std::move(mail)));
        QCOMPARE(emails.size(), 2);
        QJsonObject suggestion;
        suggestion.insert(QStringLiteral("user_id"), s.services.email);
        suggestion.insert(QStringLiteral("status"), QStringLiteral("pending"));
        suggestion.insert(QStringLiteral("tool_calls"),
                          QJsonDocument::fromJson(R"([{"tool":"move_emails","arguments":{"board_slug":"clients"}}])").array());
        const QString id = awaitTask(s.services.tables.insert(data::TableQuery(QStringLiteral("suggestions")), suggestion))
                               .at(0).toObject().value(QStringLiteral("id")).toString();
        QJsonArray links;
        for (const QJsonValue &email : emails)
            links.append(QJsonObject{{QStringLiteral("suggestion_id"), id}, {QStringLiteral("email_id"), email.toObject().value(QStringLiteral("id"))}});
        awaitTask(s.services.tables.insert(data::TableQuery(QStringLiteral("suggestion_emails")), links));

        s.chat->setAutoGreet(true);
        s.chat->setHasPendingSuggestions(true);
        QVERIFY(s.openAndConnect());
        QTRY_VERIFY(!s.entries().isEmpty()); // the greeting
        QVERIFY(s.settle());
        verifyNoErrors(s.entries());

        QStringList tools;
        connect(s.chat->phrase(), &LoadingPhrase::textChanged, this, [&] {
            const QString tool = s.chat->phrase()->tool();
            if (!tool.isEmpty() && (tools.isEmpty() || tools.last() != tool))
                tools.append(tool);
        });
        s.messages.postAgentMessage(QStringLiteral("Execute the suggestion, then get the next one."));
        QTRY_VERIFY(s.chat->loading());
        QVERIFY(s.settle());
        verifyNoErrors(s.entries());
        QCOMPARE(tools, (QStringList{QStringLiteral("move_emails"), QStringLiteral("get_suggestion")}));
        bool badge = false;
        for (const ChatMessage &m : s.entries())
            badge = badge || (m.role == QLatin1String("completed-action") && m.content == QLatin1String("Emails moved") && m.actionTool == QLatin1String("move_emails"));
        QVERIFY(badge);
        QCOMPARE(s.entries().last().role, QStringLiteral("assistant"));
    }

    // A refused model request is a message in the conversation, which goes on; a turn without
    // tokens records no usage.
    void failedTurnIsReported()
    {
        Session s(m_sandbox, QStringLiteral("AIzaSy-not-the-sandbox-key-000000000000"));
        QVERIFY(s.openAndConnect());
        s.chat->setInput(QStringLiteral("Which boards do I have?"));
        s.chat->send();
        QVERIFY(s.settle());
        QCOMPARE(s.entries().size(), 2);
        QVERIFY2(s.entries().last().content.startsWith(QStringLiteral("Error: ")), qPrintable(s.entries().last().content));
        QVERIFY(s.chat->connected());
        // A turn's usage is stored before the turn ends, so a settled chat has stored any.
        QVERIFY(s.usageReport().contains(QStringLiteral("\"models\":[]")));
    }

    // A tool call the sandbox holds back is cut short when its connection closes. Closing the
    // chat ends the turn quietly; a connection closed under the open chat ends it with an error.
    void closingDuringToolCall_data()
    {
        QTest::addColumn<bool>("closeChat");
        QTest::addColumn<QString>("lastEntry"); // empty: the conversation is gone
        QTest::newRow("the user closes the chat") << true << QString();
        QTest::newRow("the connection closes under the chat") << false << "Error: Tool connection closed";
    }
    void closingDuringToolCall()
    {
        QFETCH(bool, closeChat);
        QFETCH(QString, lastEntry);
        constexpr int heldMs = 2000;
        Session s(m_sandbox, apiKey());
        QVERIFY(s.openAndConnect());
        auto *mcp = s.chat->findChild<agent::McpConnection *>();
        QVERIFY(mcp);
        QSignalSpy finished(mcp, &agent::McpConnection::toolFinished);
        NetworkWatch watch(*s.services.backend.network());
        QVERIFY(m_sandbox.addFault(QJsonObject{{"path", "/mcp/messages*"}, {"method", "POST"}, {"delay_ms", heldMs},
                                               {"status", 503}, {"times", 1}}) > 0);
        s.chat->setInput(QStringLiteral("Which boards do I have?"));
        s.chat->send();
        // The fault is used up once the call's post reaches the sandbox, which now holds it.
        QTRY_VERIFY(m_sandbox.request("GET", QStringLiteral("/__sandbox/faults")).value("faults").toArray().isEmpty());
        QVERIFY(s.chat->loading());
        QCOMPARE(finished.size(), 0);

        if (closeChat)
            s.chat->setOpen(false);
        else
            mcp->close();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(s.settle());
        QVERIFY(!s.chat->loading());
        QCOMPARE(s.chat->connected(), !closeChat);
        if (lastEntry.isEmpty())
            QVERIFY(s.entries().isEmpty());
        else
            QCOMPARE(s.entries().last().content, lastEntry);
        // The held post ends before its client goes.
        QTRY_VERIFY_WITH_TIMEOUT(watch.answered({QStringLiteral("/mcp/messages")}), heldMs * 5);
    }

    // Closing ends the conversation and clears the user's suggestion focus; opening again
    // starts an empty one.
    void closingClearsFocusAndConversation()
    {
        Session s(m_sandbox, apiKey());
        data::TableQuery target(QStringLiteral("user_states"));
        target.eq(QStringLiteral("user_id"), s.services.email);
        QJsonObject focus;
        focus.insert(QStringLiteral("action_buttons"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("accept")},
                                                                              {QStringLiteral("label"), QStringLiteral("Yes")}}});
        awaitTask(s.services.tables.update(target, focus));
        QVERIFY(s.openAndConnect());
        s.chat->setInput(QStringLiteral("Which boards do I have?"));
        s.chat->send();
        QVERIFY(s.settle());
        QVERIFY(!s.entries().isEmpty());

        s.chat->setOpen(false);
        QVERIFY(!s.chat->connected());
        QVERIFY(s.entries().isEmpty());
        data::TableQuery read(QStringLiteral("user_states"));
        read.select(QStringLiteral("action_buttons")).eq(QStringLiteral("user_id"), s.services.email);
        QTRY_VERIFY(awaitTask(s.services.tables.selectSingle(read)).value(QStringLiteral("action_buttons")).isNull());

        QVERIFY(s.openAndConnect());
        QVERIFY(s.entries().isEmpty());
    }
};

QTEST_MAIN(TstChatPanel)
#include "tst_chat_panel.moc"
