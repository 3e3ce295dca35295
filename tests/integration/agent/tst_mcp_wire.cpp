// The MCP connection against a scripted peer, for what the sandbox's server never does on
// purpose: endpoints in every form, a second endpoint, silence, stray ids and refused posts.
#include "scripted_sse_peer.h"

#include "fixtures/task_wait.h"
#include "services/agent/mcp_connection.h"
#include "services/agent/mcp_error.h"
#include "services/backend/backend_client.h"
#include "services/session_source.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;
using namespace tarvexa;
using namespace tarvexa::agent;
using tarvexa::testing::awaitTask;

namespace {

class TokenSource : public SessionSource
{
public:
    QString serviceUrl() const override { return {}; }
    QString anonKey() const override { return {}; }
    std::optional<AuthSession> currentSession() const override
    {
        AuthSession session;
        session.accessToken = QStringLiteral("token-1");
        return session;
    }
    QCoro::Task<QString> freshAccessToken() override { co_return QStringLiteral("token-1"); }
};

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray answer(const QJsonObject &request, const QByteArray &result)
{
    return ScriptedSsePeer::event("message", R"({"jsonrpc":"2.0","id":)"
                                                 + QByteArray::number(request.value("id").toInteger())
                                                 + R"(,"result":)" + result + "}");
}

// A well-behaved server: the handshake with two pages of tools.
QByteArray handshakeAnswers(const QJsonObject &message)
{
    const QString method = message.value("method").toString();
    if (method == u"initialize")
        return answer(message, R"({"protocolVersion":"2024-11-05","capabilities":{"tools":{}},"serverInfo":{"name":"s"}})");
    if (method == u"tools/list" && message.value("params").toObject().value("cursor").toString() == u"page-2")
        return answer(message, R"({"tools":[{"name":"read_email","inputSchema":{"type":"object","properties":{"id":{"type":"integer"}}}}]})");
    if (method == u"tools/list")
        return answer(message, R"({"tools":[{"name":"get_all_boards","description":"Boards"}],"nextCursor":"page-2"})");
    return {};
}

} // namespace

class TestMcpWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<ScriptedSsePeer>();
        m_backend = std::make_unique<BackendClient>(m_peer->baseUrl(), &m_session);
    }

    void endpointForms_data()
    {
        QTest::addColumn<QByteArray>("endpoint"); // %1 is the peer's port
        QTest::addColumn<QByteArray>("postedTo"); // empty: refused
        QTest::newRow("path") << QByteArray("/mcp/messages?session_id=abc") << QByteArray("/mcp/messages?session_id=abc");
        QTest::newRow("full url") << QByteArray("http://127.0.0.1:%1/elsewhere?s=1") << QByteArray("/elsewhere?s=1");
        QTest::newRow("other host") << QByteArray("http://localhost:%1/m?s=1") << QByteArray();
    }

    // The handshake in order, on the session URL the endpoint named, with the user's headers;
    // tools from every page in the server's order.
    void endpointForms()
    {
        QFETCH(QByteArray, endpoint);
        QFETCH(QByteArray, postedTo);
        endpoint.replace("%1", QByteArray::number(m_peer->port()));
        m_peer->streamOpening = ": hello\r\n\r\n" + ScriptedSsePeer::event("endpoint", endpoint);
        m_peer->onMessage = handshakeAnswers;

        McpConnection mcp(*m_backend, QStringLiteral("anna+test@example.com"));
        const QList<FunctionDeclaration> tools = awaitTask(mcp.connect());
        QCOMPARE(m_peer->streamTarget(), QByteArray("/mcp/sse?user_id=anna%2Btest%40example.com"));
        QCOMPARE(m_peer->streamAuthorization(), QByteArray("Bearer token-1"));
        if (postedTo.isEmpty()) {
            QVERIFY(tools.isEmpty());
            QVERIFY(m_peer->posts().isEmpty());
            QVERIFY(!mcp.lastError().isEmpty());
            return;
        }
        QCOMPARE(mcp.lastError(), QString());
        QStringList names;
        for (const FunctionDeclaration &tool : tools)
            names << tool.name;
        QCOMPARE(names, QStringList({"get_all_boards", "read_email"}));

        const QList<ScriptedSsePeer::Post> posts = m_peer->posts();
        QCOMPARE(posts.size(), 4);
        for (const auto &post : posts) {
            QCOMPARE(post.target, postedTo);
            QCOMPARE(post.authorization, QByteArray("Bearer token-1"));
            QCOMPARE(post.userId, QByteArray("anna+test@example.com"));
            QCOMPARE(post.contentType, QByteArray("application/json"));
        }
        QCOMPARE(compact(posts[0].message),
                 QByteArray(R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{},"clientInfo":{"name":"GeminiChatPanel","version":"1.0.0"},"protocolVersion":"2024-11-05"}})"));
        QCOMPARE(compact(posts[1].message), QByteArray(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
        QCOMPARE(compact(posts[2].message), QByteArray(R"({"id":2,"jsonrpc":"2.0","method":"tools/list"})"));
        QCOMPARE(compact(posts[3].message),
                 QByteArray(R"({"id":3,"jsonrpc":"2.0","method":"tools/list","params":{"cursor":"page-2"}})"));
    }

    void secondEndpointIgnored()
    {
        m_peer->streamOpening = ScriptedSsePeer::event("endpoint", "/first") + ScriptedSsePeer::event("endpoint", "/second");
        m_peer->onMessage = handshakeAnswers;
        McpConnection mcp(*m_backend, QStringLiteral("u@example.com"));
        QCOMPARE(awaitTask(mcp.connect()).size(), 2);
        m_peer->push(ScriptedSsePeer::event("endpoint", "/third"));
        QCOMPARE(awaitTask(mcp.request(QStringLiteral("tools/list"))).toObject().value("tools").toArray().size(), 1);
        for (const auto &post : m_peer->posts())
            QCOMPARE(post.target, QByteArray("/first"));
    }

    // No endpoint in time, or a refused stream: no tools, and connect() still finishes.
    void noSession_data()
    {
        QTest::addColumn<int>("streamStatus");
        QTest::addColumn<int>("atMostMs");
        QTest::newRow("silent stream") << 200 << 2000;
        QTest::newRow("refused stream") << 403 << 150;
    }

    void noSession()
    {
        QFETCH(int, streamStatus);
        QFETCH(int, atMostMs);
        m_peer->streamStatus = streamStatus;
        m_peer->streamOpening = ": nothing to say\n\n";
        McpConnection mcp(*m_backend, QStringLiteral("u@example.com"));
        McpTiming timing;
        timing.connectTimeout = 300ms;
        mcp.setTiming(timing);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(awaitTask(mcp.connect()).isEmpty());
        if (streamStatus == 200)
            QVERIFY(clock.elapsed() >= 270); // coarse timers may fire 5% early
        QVERIFY(clock.elapsed() < atMostMs);
        QCOMPARE(mcp.state(), McpConnection::State::Closed);
        QVERIFY(!mcp.lastError().isEmpty());
        QVERIFY(m_peer->posts().isEmpty());
        QCOMPARE(awaitTask(mcp.callTool(QStringLiteral("read_email"), {})),
                 QStringLiteral(R"({"error":"MCP session not established"})"));
    }

    // A tool call is answered only by its own id; strays are ignored, and without its answer
    // the call ends by its own timer with an error text for the model.
    void strayIdsAndTimeout()
    {
        m_peer->streamOpening = ScriptedSsePeer::event("endpoint", "/m");
        m_peer->onMessage = [](const QJsonObject &message) -> QByteArray {
            if (message.value("method").toString() != u"tools/call")
                return handshakeAnswers(message);
            const qint64 id = message.value("id").toInteger();
            return ScriptedSsePeer::event("message", R"({"jsonrpc":"2.0","id":)" + QByteArray::number(id + 7)
                                                         + R"(,"result":{"content":[]}})")
                   + ScriptedSsePeer::event("message", "not json")
                   + ScriptedSsePeer::event("message", R"({"jsonrpc":"2.0","method":"notifications/message"})");
        };
        McpConnection mcp(*m_backend, QStringLiteral("u@example.com"));
        McpTiming timing;
        timing.requestTimeout = 400ms;
        mcp.setTiming(timing);
        QCOMPARE(awaitTask(mcp.connect()).size(), 2);
        QSignalSpy started(&mcp, &McpConnection::toolStarted);
        QSignalSpy finished(&mcp, &McpConnection::toolFinished);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(awaitTask(mcp.callTool(QStringLiteral("search_emails"), {{"query", "x"}})),
                 QStringLiteral(R"({"error":"MCP request timeout"})"));
        QVERIFY(clock.elapsed() >= 360); // coarse timers may fire 5% early
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("search_emails"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(compact(m_peer->posts().last().message),
                 QByteArray(R"({"id":4,"jsonrpc":"2.0","method":"tools/call","params":{"arguments":{"query":"x"},"name":"search_emails"}})"));
    }

    void refusedPost()
    {
        m_peer->streamOpening = ScriptedSsePeer::event("endpoint", "/m");
        m_peer->onMessage = handshakeAnswers;
        McpConnection mcp(*m_backend, QStringLiteral("u@example.com"));
        QCOMPARE(awaitTask(mcp.connect()).size(), 2);
        m_peer->postStatus = 500;
        QCOMPARE(awaitTask(mcp.callTool(QStringLiteral("read_email"), {})),
                 QStringLiteral(R"({"error":"MCP request failed: 500"})"));
    }

    // A call still waiting for its answer when the connection is closed, or destroyed, ends
    // with the "closed" failure: the coroutine awaiting it runs on past its co_await. Closing
    // reports the tool done; a destroyed connection says nothing more.
    void closingEndsWaitingCall_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }

    void closingEndsWaitingCall()
    {
        QFETCH(bool, destroy);
        m_peer->streamOpening = ScriptedSsePeer::event("endpoint", "/m");
        m_peer->onMessage = handshakeAnswers; // never answers the call
        auto mcp = std::make_unique<McpConnection>(*m_backend, QStringLiteral("u@example.com"));
        QCOMPARE(awaitTask(mcp->connect()).size(), 2);
        QSignalSpy finished(mcp.get(), &McpConnection::toolFinished);
        QString ended;
        auto call = [&](McpConnection &connection) -> QCoro::Task<> {
            try {
                ended = QStringLiteral("answered: ") + co_await connection.callTool(QStringLiteral("read_email"), {});
            } catch (const McpClosedError &error) {
                ended = error.message();
            }
        };
        QCoro::Task<> calling = call(*mcp);
        QTRY_COMPARE(m_peer->posts().size(), 5); // the handshake's four and the call
        QVERIFY(ended.isEmpty());
        if (destroy)
            mcp.reset();
        else
            mcp->close();
        QTRY_COMPARE(ended, QStringLiteral("Tool connection closed"));
        QCOMPARE(finished.size(), destroy ? 0 : 1);
        if (!destroy)
            QCOMPARE(mcp->state(), McpConnection::State::Closed);
    }

    // A connection destroyed while it waits for its session still lets connect() finish.
    void destroyedWhileConnecting()
    {
        m_peer->streamOpening = ": nothing to say\n\n";
        auto mcp = std::make_unique<McpConnection>(*m_backend, QStringLiteral("u@example.com"));
        std::optional<qsizetype> tools;
        auto connecting = [&](McpConnection &connection) -> QCoro::Task<> {
            tools = (co_await connection.connect()).size();
        };
        QCoro::Task<> running = connecting(*mcp);
        QTRY_VERIFY(!m_peer->streamTarget().isEmpty());
        mcp.reset();
        QTRY_VERIFY(tools.has_value());
        QCOMPARE(*tools, 0);
    }

    // The server may ask first; a ping gets its answer posted back, and is no answer to ours.
    void answersPing()
    {
        m_peer->streamOpening = ScriptedSsePeer::event("endpoint", "/m");
        m_peer->onMessage = handshakeAnswers;
        McpConnection mcp(*m_backend, QStringLiteral("u@example.com"));
        QCOMPARE(awaitTask(mcp.connect()).size(), 2);
        const qsizetype before = m_peer->posts().size();
        m_peer->push(ScriptedSsePeer::event("message", R"({"jsonrpc":"2.0","id":"p1","method":"ping"})"));
        QTRY_COMPARE(m_peer->posts().size(), before + 1);
        QCOMPARE(compact(m_peer->posts().last().message), QByteArray(R"({"id":"p1","jsonrpc":"2.0","result":{}})"));
    }

private:
    TokenSource m_session;
    std::unique_ptr<ScriptedSsePeer> m_peer;
    std::unique_ptr<BackendClient> m_backend;
};

QTEST_GUILESS_MAIN(TestMcpWire)
#include "tst_mcp_wire.moc"
