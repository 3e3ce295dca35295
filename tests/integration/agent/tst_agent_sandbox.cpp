// The tool service connection and the model client against the sandbox's MCP server and
// scripted model, signed in through the real auth client.
#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"

#include "services/agent/gemini_chat.h"
#include "services/agent/mcp_connection.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/backend_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::agent;
using tarvexa::testing::awaitTask;
using tarvexa::testing::SandboxInstance;

Q_DECLARE_METATYPE(tarvexa::agent::ModelError::Kind)

class TestAgentSandbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        m_email = SandboxInstance::uniqueEmail();
        QVERIFY2(!m_sandbox.createUser(m_email, QStringLiteral("secret-pass-1")).isEmpty(),
                 qPrintable(m_sandbox.errorString()));
        m_store = std::make_unique<MemorySessionStore>();
        m_auth = std::make_unique<AuthClient>(m_sandbox.authUrl(), m_sandbox.anonKey(), m_store.get());
        awaitTask(m_auth->signInWithEmail(m_email, QStringLiteral("secret-pass-1")));
        m_backend = std::make_unique<BackendClient>(m_sandbox.backendUrl(), m_auth.get());
        m_key = m_sandbox.config().value(QStringLiteral("chat_model_api_key")).toString();
        if (m_key.isEmpty())
            m_key = m_sandbox.appConfig().chatModelApiKey;
    }

    // Every page of the server's list, each tool declared in the form the model accepts.
    void connectListsEveryTool()
    {
        McpConnection mcp(*m_backend, m_email);
        const QList<FunctionDeclaration> tools = awaitTask(mcp.connect());
        QCOMPARE(mcp.lastError(), QString());
        QCOMPARE(mcp.state(), McpConnection::State::Ready);
        QVERIFY2(tools.size() > 20, qPrintable(QString::number(tools.size())));
        QStringList names;
        for (const FunctionDeclaration &tool : tools) {
            names << tool.name;
            QVERIFY(!tool.parameters || tool.parameters->value("type").toString() == u"OBJECT");
        }
        QCOMPARE(names.removeDuplicates(), 0);
        QVERIFY(names.contains(QStringLiteral("create_email")));
        mcp.close();
        QCOMPARE(mcp.state(), McpConnection::State::Closed);
    }

    // Effects follow the result: a draft for compose, a badge for a finished action, nothing
    // for a failed one; the model always gets text.
    void callToolEffects()
    {
        McpConnection mcp(*m_backend, m_email);
        QVERIFY(!awaitTask(mcp.connect()).isEmpty());
        QSignalSpy drafts(&mcp, &McpConnection::draftReceived);
        QSignalSpy badges(&mcp, &McpConnection::actionCompleted);
        QSignalSpy finished(&mcp, &McpConnection::toolFinished);

        const QJsonObject draftArgs{{"to", QJsonArray{"someone@example.com"}},
                                    {"subject", "Lunch"},
                                    {"body_text", "Shall we meet at noon?"}};
        const QString draftText = awaitTask(mcp.callTool(QStringLiteral("create_email"), draftArgs));
        QCOMPARE(QJsonDocument::fromJson(draftText.toUtf8()).object().value("status").toString(), "success");
        QCOMPARE(drafts.size(), 1);
        const auto draft = drafts.at(0).at(0).value<ToolDraft>();
        QCOMPARE(draft.to, QStringList{"someone@example.com"});
        QCOMPARE(draft.subject, QStringLiteral("Lunch"));
        QVERIFY(draft.body.contains(QStringLiteral("noon")));
        QCOMPARE(badges.size(), 0);

        const QJsonObject searchArgs{{"query", "a"}};
        const QString searchText = awaitTask(mcp.callTool(QStringLiteral("search_emails"), searchArgs));
        QCOMPARE(QJsonDocument::fromJson(searchText.toUtf8()).object().value("status").toString(), "success");
        QCOMPARE(badges.size(), 1);
        QCOMPARE(badges.at(0).at(0).toString(), QStringLiteral("search_emails"));

        const QJsonObject badRead{{"email_id", "no-such-email"}};
        const QString readText = awaitTask(mcp.callTool(QStringLiteral("read_email"), badRead));
        QVERIFY2(readText.contains(QLatin1String("error")), qPrintable(readText));
        QCOMPARE(badges.size(), 1);
        QCOMPARE(finished.size(), 3);
    }

    // A turn with a tool: the model asks, the tool runs, the answer goes back after the model's
    // own turn as received (the sandbox refuses an altered or missing thought signature).
    void modelTurnWithTool()
    {
        McpConnection mcp(*m_backend, m_email);
        const QList<FunctionDeclaration> tools = awaitTask(mcp.connect());
        QNetworkAccessManager network;
        ModelSettings settings;
        settings.baseUrl = m_sandbox.chatModelUrl();
        settings.apiKey = m_key;
        GeminiChat chat(network, settings, QStringLiteral("You are an email assistant."), tools);

        ModelAnswer answer = awaitTask(chat.sendMessage(QStringLiteral("Which boards do I have?")));
        QCOMPARE(answer.functionCalls.size(), 1);
        QCOMPARE(answer.functionCalls[0].name, QStringLiteral("get_all_boards"));
        QVERIFY(answer.promptTokenCount > 0);

        QList<FunctionResponse> responses;
        for (const FunctionCall &call : answer.functionCalls)
            responses.append({call.name, awaitTask(mcp.callTool(call.name, call.args)), call.id});
        answer = awaitTask(chat.sendFunctionResponses(responses));
        QVERIFY(answer.functionCalls.isEmpty());
        QVERIFY(!answer.text.isEmpty());

        const QJsonArray history = chat.history();
        QCOMPARE(history.size(), 4);
        QCOMPARE(history[1].toObject().value("role").toString(), QStringLiteral("model"));
        QVERIFY(!history[1].toObject().value("parts").toArray().at(0).toObject().value("thoughtSignature")
                     .toString().isEmpty());
        QVERIFY(history[2].toObject().value("parts").toArray().at(0).toObject().contains("functionResponse"));
    }

    void modelRefusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("untypedRoot");
        QTest::addColumn<ModelError::Kind>("kind");
        QTest::newRow("wrong key") << "AIzaWrongWrongWrongWrongWrongWrongWrong" << false << ModelError::Kind::InvalidKey;
        // The declaration a literal conversion would send for a tool without a schema.
        QTest::newRow("non-object parameters") << QString() << true << ModelError::Kind::InvalidArgument;
    }

    void modelRefusals()
    {
        QFETCH(QString, key);
        QFETCH(bool, untypedRoot);
        QFETCH(ModelError::Kind, kind);
        QNetworkAccessManager network;
        ModelSettings settings;
        settings.baseUrl = m_sandbox.chatModelUrl();
        settings.apiKey = key.isEmpty() ? m_key : key;
        QList<FunctionDeclaration> declarations;
        if (untypedRoot)
            declarations.append({QStringLiteral("get_all_boards"), QString(), QJsonObject{{"type", "STRING"}}});
        GeminiChat chat(network, settings, QString(), declarations);
        try {
            awaitTask(chat.sendMessage(QStringLiteral("Hello")));
            QFAIL("the model accepted the request");
        } catch (const ModelError &error) {
            QCOMPARE(error.kind(), kind);
            QCOMPARE(error.status(), 400);
            QVERIFY(!error.message().contains(settings.apiKey));
        }
        QVERIFY(chat.history().isEmpty());
    }

private:
    SandboxInstance m_sandbox{QStringLiteral("empty")};
    QString m_email;
    QString m_key;
    std::unique_ptr<MemorySessionStore> m_store;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<BackendClient> m_backend;
};

QTEST_GUILESS_MAIN(TestAgentSandbox)
#include "tst_agent_sandbox.moc"
