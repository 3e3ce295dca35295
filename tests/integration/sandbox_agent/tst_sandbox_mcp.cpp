// The sandbox's MCP tool service over real sockets: the event stream read raw, JSON-RPC posted
// with QNetworkAccessManager, and the tools' effects checked in the tables.

#include "fixtures/sandbox_instance.h"
#include "sandbox_http.h"
#include "sse_reader.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace tarvexa::testing;

namespace {

// The address doubles as the user id in the stream's query and in the `x-user-id` header, while
// the token is sent as the Bearer credential.
struct Account
{
    QString email;
    QByteArray token;
};

// One MCP session of one account: the stream and the message URL it named.
class McpClient
{
public:
    // Keeps a reference to the sandbox, which must outlive the client, but its own copy of the
    // account. Nothing is connected until `open()`.
    McpClient(SandboxInstance &sandbox, const Account &account) : m_sandbox(sandbox), m_account(account) {}

    // Has to succeed before `post()` or `request()` is used, because the message URL is only
    // learned from the stream. The first event must be of type `endpoint`; a failed connection,
    // missing headers or another first event all give false.
    bool open()
    {
        const QByteArray path = "/mcp/sse?user_id=" + QUrl::toPercentEncoding(m_account.email);
        if (!m_stream.open(m_sandbox.port(), path, m_account.token) || !m_stream.waitForHeaders())
            return false;
        const SseReader::Event endpoint = m_stream.next();
        if (endpoint.type != "endpoint")
            return false;
        // The event carries only a path with its query, so the backend's base URL is put in front
        // of it.
        m_messageUrl = m_sandbox.backendUrl() + QString::fromUtf8(endpoint.data);
        return true;
    }

    // Returns just the HTTP reply to the post. The JSON-RPC answer comes over the stream and is
    // fetched by `request()`. The content type is a parameter so that a test can send one the
    // service refuses.
    HttpReply post(const QJsonObject &message, const QByteArray &contentType = "application/json")
    {
        return httpSend("POST", QUrl(m_messageUrl), QJsonDocument(message).toJson(QJsonDocument::Compact),
                        {{"Content-Type", contentType}, {"Authorization", "Bearer " + m_account.token},
                         {"x-user-id", m_account.email.toUtf8()}});
    }

    // The whole JSON-RPC answer, taken from the stream.
    QJsonObject request(const QString &method, const QJsonObject &params = {})
    {
        // Incremented before use, so a client's requests carry the ids 1, 2, 3 and so on, and
        // `answerTo()` can pair each answer with its own request.
        const int id = ++m_lastId;
        QJsonObject message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
        // With no parameters the member is left out altogether, so a ping is sent without an empty
        // `params` object.
        if (!params.isEmpty())
            message.insert("params", params);
        const HttpReply reply = post(message);
        // Only an accepted post has an answer to wait for on the stream. Any other status is
        // handed back in place of the answer, for example `{"post_status": 404}`.
        if (reply.status != 202)
            return {{"post_status", reply.status}};
        return m_stream.answerTo(id);
    }

    // A tool's result object (the JSON of its last text item), plus "isError".
    QJsonObject callTool(const QString &name, const QJsonObject &arguments)
    {
        // A protocol error has no `result`, so this reads as an empty object. Tests that expect
        // such an error call `request()` themselves and look at `error`.
        const QJsonObject result = request("tools/call", {{"name", name}, {"arguments", arguments}}).value("result").toObject();
        // The tool's own result is JSON carried as a string inside the JSON-RPC answer, hence the
        // second parse. Text that is not a JSON object yields an empty object.
        QJsonObject parsed = QJsonDocument::fromJson(result.value("content").toArray().last().toObject().value("text").toString().toUtf8()).object();
        // Inserted after parsing, so the protocol's flag replaces a member of the same name in the
        // tool's text. If the flag is missing, the undefined value leaves no key and `toBool()`
        // gives false.
        parsed.insert("isError", result.value("isError"));
        return parsed;
    }

    // Handed out by reference so that a test can inspect the status and headers, or close the
    // stream to end the session.
    SseReader &stream() { return m_stream; }
    QString messageUrl() const { return m_messageUrl; }

private:
    SandboxInstance &m_sandbox;
    Account m_account;
    SseReader m_stream;
    // Empty until `open()` has read the `endpoint` event.
    QString m_messageUrl;
    int m_lastId = 0;
};

} // namespace

class TestSandboxMcp : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox{QStringLiteral("demo")};

    Account account(const QString &email, const QString &password)
    {
        return {email, m_sandbox.signIn(email, password).value("access_token").toString().toUtf8()};
    }

    // Makes a user under a unique address, so mail moved or versions raised by one test do not
    // show in another. Tests of `move_emails` and `create_email` rely on such an account already
    // having at least one e-mail in the `new` board.
    Account freshAccount()
    {
        const QString email = SandboxInstance::uniqueEmail();
        m_sandbox.createUser(email, "secret-pass", "demo");
        return account(email, "secret-pass");
    }

    // Reads a table through the REST interface with the user's own token, so a tool's effect is
    // checked apart from what the tool reports. The query is the part after `/rest/v1/`, such as
    // `boards?slug=eq.projects&select=id`.
    QJsonArray rows(const Account &who, const QString &query)
    {
        return httpSend("GET", QUrl(m_sandbox.backendUrl() + "/rest/v1/" + query),
                        {}, {{"apikey", m_sandbox.anonKey().toUtf8()}, {"Authorization", "Bearer " + who.token}})
            .jsonArray();
    }

    // The column name serves both as the `select` and as the key to read. Tests compare the value
    // from before a change with the one after it and ask only that it grew, not by how much.
    qint64 counter(const Account &who, const QString &column)
    {
        return rows(who, "user_notifications?select=" + column).first().toObject().value(column).toInteger();
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests and runs none of them if it fails, so a sandbox that
    // does not start is reported once.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    // Both rows expect the same answer. Only the version the client asks for differs.
    void handshakeSpeaksOneVersionAndAnswersOnTheStream_data()
    {
        QTest::addColumn<QString>("askedVersion");
        QTest::newRow("same") << "2024-11-05";
        QTest::newRow("newer") << "2025-06-18";
    }
    void handshakeSpeaksOneVersionAndAnswersOnTheStream()
    {
        QFETCH(QString, askedVersion);
        McpClient mcp(m_sandbox, freshAccount());
        QVERIFY(mcp.open());
        QCOMPARE(mcp.stream().status(), 200);
        QVERIFY(mcp.stream().header("content-type").startsWith("text/event-stream"));
        QVERIFY(mcp.messageUrl().contains("/mcp/messages?session_id="));

        const QJsonObject init = mcp.request("initialize", {{"protocolVersion", askedVersion}, {"capabilities", QJsonObject()},
                                                            {"clientInfo", QJsonObject{{"name", "test"}, {"version", "1"}}}});
        // The service names the version it speaks instead of echoing the request: a client asking
        // for `2025-06-18` is still told `2024-11-05`.
        QCOMPARE(init.value("result").toObject().value("protocolVersion").toString(), QStringLiteral("2024-11-05"));
        QVERIFY(init.value("result").toObject().value("capabilities").toObject().contains("tools"));

        // A notification has no id, so it goes through `post()`. `request()` would add an id and
        // wait for an answer.
        const HttpReply note = mcp.post({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
        QCOMPARE(note.status, 202);
        QCOMPARE(note.body, QByteArray("Accepted"));
        QCOMPARE(mcp.request("ping").value("result").toObject(), QJsonObject());
        // The notification got no answer: the ping's answer was the next message.
        const QJsonObject unknown = mcp.request("resources/list");
        // -32601 is JSON-RPC's code for a method that is not found. It arrives over the stream,
        // since the post itself was accepted with 202.
        QCOMPARE(unknown.value("error").toObject().value("code").toInt(), -32601);
    }

    void refusesStreamsAndPostsThatAreNotTheUsers_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << "self" << false << 401;
        QTest::newRow("someone else") << "other@example.test" << true << 403;
        QTest::newRow("no user_id") << "" << true << 422;
    }
    void refusesStreamsAndPostsThatAreNotTheUsers()
    {
        QFETCH(QString, userId);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        const Account who = freshAccount();
        // `self` stands for the fresh account's address, which does not exist yet when the data
        // rows are built.
        const QString user = userId == "self" ? who.email : userId;
        // The raw reader is used because `McpClient::open()` would reduce every refusal to false,
        // and the exact status matters here.
        SseReader stream;
        // For the row without a user the query is dropped as a whole, so the parameter is absent
        // and not merely empty.
        QVERIFY(stream.open(m_sandbox.port(), "/mcp/sse" + (user.isEmpty() ? QByteArray() : "?user_id=" + QUrl::toPercentEncoding(user)),
                            withToken ? who.token : QByteArray()));
        QVERIFY(stream.waitForHeaders());
        QCOMPARE(stream.status(), status);
    }

    void postsNeedALiveSessionOfTheSameUser()
    {
        const Account who = freshAccount();
        McpClient mcp(m_sandbox, who);
        QVERIFY(mcp.open());
        const Account other = freshAccount();
        const QJsonObject ping{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "ping"}};
        // The token is valid and the session is alive, but they belong to different users, so the
        // answer is 403 and not 401 or 404.
        const HttpReply foreign = httpSend("POST", QUrl(mcp.messageUrl()), QJsonDocument(ping).toJson(),
                                           {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + other.token}});
        QCOMPARE(foreign.status, 403);
        QCOMPARE(mcp.post(ping, "text/plain").status, 400);

        // The session ends with its stream.
        mcp.stream().close();
        // The server may notice the closed stream a little later, so the comparison is retried.
        // Each try posts the ping again until the session is gone.
        QTRY_COMPARE(mcp.post(ping).status, 404);
        QCOMPARE(mcp.post(ping).json().value("error").toObject().value("message").toString(), QStringLiteral("Could not find session"));
        // An id that never existed gets the same status as a session that has ended.
        const HttpReply unknown = httpSend("POST", QUrl(m_sandbox.backendUrl() + "/mcp/messages?session_id=nope"),
                                           QJsonDocument(ping).toJson(), {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + who.token}});
        QCOMPARE(unknown.status, 404);
    }

    void toolsListIsPagedAndSchemasUseNestingEnumsAndOneOf()
    {
        McpClient mcp(m_sandbox, freshAccount());
        QVERIFY(mcp.open());
        QSet<QString> names;
        QString cursor;
        // Also bounds the loop: after ten pages it stops, even if the service keeps handing out
        // cursors.
        int pages = 0;
        QByteArray schemas;
        QJsonObject search;
        do {
            const QJsonObject result = mcp.request("tools/list", cursor.isEmpty() ? QJsonObject() : QJsonObject{{"cursor", cursor}})
                                           .value("result").toObject();
            const QJsonArray tools = result.value("tools").toArray();
            QVERIFY(!tools.isEmpty());
            QVERIFY(tools.size() <= 20);
            for (const QJsonValue &tool : tools) {
                // Fails if a tool is listed twice, which also catches a cursor that leads back to
                // a page already read.
                QVERIFY2(!names.contains(tool["name"].toString()), qPrintable(tool["name"].toString()));
                names.insert(tool["name"].toString());
                QCOMPARE(tool["inputSchema"]["type"].toString(), QStringLiteral("object"));
                // The schemas are strung together just to search them for keywords below; the
                // result is not one valid JSON document.
                schemas += QJsonDocument(tool["inputSchema"].toObject()).toJson(QJsonDocument::Compact);
                if (tool["name"] == QLatin1String("search_emails"))
                    search = tool["inputSchema"].toObject();
            }
            // The last page has no `nextCursor`, which reads as an empty string and ends the loop.
            cursor = result.value("nextCursor").toString();
            ++pages;
        } while (!cursor.isEmpty() && pages < 10);
        QVERIFY(pages > 1);
        for (const char *name : {"get_all_boards", "get_emails_in_board", "search_emails", "read_email", "read_attachment", "move_emails",
                                 "create_email", "forward_email", "get_suggestion", "create_and_focus_suggestion", "add_email_to_suggestion",
                                 "remove_email_from_suggestion", "gcal_create_event", "gdrive_upload_email_attachment",
                                 "hubspot_associate_records", "lyra_create_booking"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        QVERIFY(schemas.contains("\"oneOf\""));
        QVERIFY(schemas.contains("\"enum\""));
        // Through the const object `operator[]` only reads. The non-const one would insert a
        // missing key into `search`.
        QCOMPARE(std::as_const(search)["properties"]["filters"]["properties"]["date_range"]["properties"]["after"]["format"].toString(),
                 QStringLiteral("date-time"));

        // A cursor the service did not issue is an error, -32602 (invalid params), and not a
        // silent return to the first page.
        const QJsonObject bad = mcp.request("tools/list", {{"cursor", "not-a-cursor"}});
        QCOMPARE(bad.value("error").toObject().value("code").toInt(), -32602);
    }

    void moveEmailsMovesTheConversationInTheTable()
    {
        const Account who = freshAccount();
        McpClient mcp(m_sandbox, who);
        QVERIFY(mcp.open());
        const QJsonObject listed = mcp.callTool("get_emails_in_board", {{"board_slug", "new"}, {"limit", 1}});
        const QString id = listed["emails"][0]["id"].toString();
        QVERIFY(!id.isEmpty());
        const QString thread = listed["emails"][0]["thread_id"].toString();
        // Taken before the move, so that the last check can tell that the move raised the version.
        const qint64 before = counter(who, "emails_version");

        // Only one id is passed, yet every e-mail of its thread is expected to move.
        const QJsonObject moved = mcp.callTool("move_emails", {{"email_ids", QJsonArray{id}}, {"board_slug", "projects"}, {"position", "top"}});
        QCOMPARE(moved["status"].toString(), QStringLiteral("success"));
        QCOMPARE(moved["isError"].toBool(), false);

        const QString projects = rows(who, "boards?slug=eq.projects&select=id").first()["id"].toString();
        const QJsonArray conversation = rows(who, "emails?select=id,board_id&thread_id=eq." + thread);
        // `moved` counts the e-mails of the conversation and not the ids passed: for a thread of
        // three, one id gives 3.
        QCOMPARE(moved["moved"].toInt(), conversation.size());
        for (const QJsonValue &row : conversation)
            QCOMPARE(row["board_id"].toString(), projects);
        QVERIFY(counter(who, "emails_version") > before);
    }

    void movingAConversationLeavesItsDraftInDrafts_data()
    {
        QTest::addColumn<bool>("bySuggestion");
        QTest::newRow("move_emails of the e-mail") << false;
        QTest::newRow("accepting a move suggestion") << true;
    }

    void movingAConversationLeavesItsDraftInDrafts()
    {
        QFETCH(bool, bySuggestion);
        const Account who = freshAccount();
        McpClient mcp(m_sandbox, who);
        QVERIFY(mcp.open());
        const QJsonObject listed = mcp.callTool("get_emails_in_board", {{"board_slug", "new"}, {"limit", 1}});
        const QString id = listed["emails"][0]["id"].toString();
        const QString thread = listed["emails"][0]["thread_id"].toString();
        QVERIFY(!id.isEmpty() && !thread.isEmpty());
        // The user's unfinished answer: a draft in the same conversation, filed in Drafts.
        const HttpReply saved = httpJson("POST", QUrl(m_sandbox.backendUrl() + "/emails/drafts"),
                                         QJsonObject{{"user_id", who.email}, {"subject", "Re: later"},
                                                     {"body_text", "Half an answer"}, {"in_reply_to", id}},
                                         {{"Authorization", "Bearer " + who.token}});
        QCOMPARE(saved.status, 200);
        const QString draftId = saved.json()["draft_id"].toString();
        const QString drafts = rows(who, "boards?slug=eq.drafts&select=id").first()["id"].toString();
        QCOMPARE(rows(who, "emails?select=thread_id,board_id&id=eq." + draftId).first()["thread_id"].toString(), thread);
        const qsizetype draftsBefore = rows(who, "emails?select=id&board_id=eq." + drafts).size();

        QJsonObject moved;
        if (bySuggestion) {
            const QJsonObject created = mcp.callTool(
                "create_and_focus_suggestion",
                {{"title", "File it under projects"}, {"tool", "move_emails"},
                 {"arguments", QJsonObject{{"board_slug", "projects"}}}, {"email_ids", QJsonArray{id}}});
            const QJsonObject suggestion = created["suggestion"].toObject();
            QVERIFY2(!suggestion["id"].toString().isEmpty(), QJsonDocument(created).toJson());
            moved = mcp.callTool(suggestion["tool"].toString(), suggestion["arguments"].toObject());
        } else {
            moved = mcp.callTool("move_emails", {{"email_ids", QJsonArray{id}}, {"board_slug", "projects"}});
        }
        QCOMPARE(moved["status"].toString(), QStringLiteral("success"));

        const QString projects = rows(who, "boards?slug=eq.projects&select=id").first()["id"].toString();
        const QJsonArray conversation = rows(who, "emails?select=id,board_id,is_draft&thread_id=eq." + thread);
        QVERIFY(conversation.size() >= 2);
        for (const QJsonValue &row : conversation)
            QCOMPARE(row["board_id"].toString(), row["is_draft"].toBool() ? drafts : projects);
        QCOMPARE(moved["moved"].toInt(), conversation.size() - 1);
        QVERIFY(!moved["email_ids"].toArray().contains(QJsonValue(draftId)));
        QCOMPARE(rows(who, "emails?select=id&board_id=eq." + drafts).size(), draftsBefore);
    }

    // Each message is only a fragment to be found in the real one, so `mode: must be one of`
    // matches whatever list of values follows.
    void toolFailuresComeBackAsResults_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing field") << "move_emails" << QJsonObject{{"email_ids", QJsonArray{"x"}}} << "board_slug: field required";
        QTest::newRow("wrong type") << "get_emails_in_board" << QJsonObject{{"board_slug", 3}} << "board_slug: expected string";
        QTest::newRow("not in enum") << "forward_email" << QJsonObject{{"email_id", "x"}, {"to", QJsonArray{"a@b.c"}}, {"mode", "fax"}} << "mode: must be one of";
        QTest::newRow("unknown field") << "get_all_boards" << QJsonObject{{"colour", "red"}} << "colour: unknown field";
        QTest::newRow("unknown board") << "get_emails_in_board" << QJsonObject{{"board_slug", "nowhere"}} << "No board with the slug";
        QTest::newRow("another's e-mail") << "read_email" << QJsonObject{{"email_id", "00000000-0000-4000-8000-000000000000"}} << "No e-mail with the id";
    }
    void toolFailuresComeBackAsResults()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, message);
        McpClient mcp(m_sandbox, freshAccount());
        QVERIFY(mcp.open());
        const QJsonObject result = mcp.callTool(tool, arguments);
        // The failure shows twice, as `status` in the tool's own JSON and as the protocol's
        // `isError`. The JSON-RPC call itself succeeds.
        QCOMPARE(result["status"].toString(), QStringLiteral("error"));
        QCOMPARE(result["isError"].toBool(), true);
        QVERIFY2(result["message"].toString().contains(message), qPrintable(result["message"].toString()));
    }

    // Unlike bad arguments to a known tool, a name that does not exist is answered with a JSON-RPC
    // `error`, so this test uses `request()` and not `callTool()`.
    void unknownToolIsAProtocolError()
    {
        McpClient mcp(m_sandbox, freshAccount());
        QVERIFY(mcp.open());
        const QJsonObject answer = mcp.request("tools/call", {{"name", "nope"}, {"arguments", QJsonObject()}});
        QCOMPARE(answer["error"]["code"].toInt(), -32602);
        QCOMPARE(answer["error"]["message"].toString(), QStringLiteral("Unknown tool: nope"));
    }

    void createEmailAnswersWithADraft()
    {
        const Account who = freshAccount();
        McpClient mcp(m_sandbox, who);
        QVERIFY(mcp.open());
        const QJsonObject listed = mcp.callTool("get_emails_in_board", {{"board_slug", "new"}, {"limit", 1}});
        const QJsonObject original = listed["emails"][0].toObject();
        const QJsonObject reply = mcp.callTool("create_email", {{"reply_to_email_id", original["id"]}, {"body_text", "Thanks!"}});
        const QJsonObject draft = reply["draft"].toObject();
        QCOMPARE(reply["status"].toString(), QStringLiteral("success"));
        QCOMPARE(draft["is_reply"].toBool(), true);
        QCOMPARE(draft["reply_to_email_id"].toString(), original["id"].toString());
        // No recipient was given, so it must come from the original: its sender, and no one else.
        QCOMPARE(draft["to"].toArray(), QJsonArray{original["from_email"]});
        // Compares the end only, which leaves room for a reply prefix before the original subject.
        QVERIFY(draft["subject"].toString().endsWith(original["subject"].toString()));
        QCOMPARE(draft["body_text"].toString(), QStringLiteral("Thanks!"));
    }

    void getSuggestionFocusesItAndAcceptingCarriesItOut()
    {
        const Account demo = account(m_sandbox.demoEmail(), m_sandbox.demoPassword());
        McpClient mcp(m_sandbox, demo);
        QVERIFY(mcp.open());
        // Read before the tool call, because `get_suggestion` is expected to write the user's
        // state as well as answer.
        const qint64 before = counter(demo, "user_state_version");
        const QJsonObject answer = mcp.callTool("get_suggestion", {});
        const QJsonObject suggestion = answer["suggestion"].toObject();
        QVERIFY2(!suggestion["id"].toString().isEmpty(), QJsonDocument(answer).toJson());
        QVERIFY(!suggestion["emails"].toArray().isEmpty());

        // The row must show the same suggestion as the answer did, with the accept button first
        // and reject second.
        const QJsonObject state = rows(demo, "user_states?select=*").first().toObject();
        QCOMPARE(state["focused_suggestion_id"].toString(), suggestion["id"].toString());
        QVERIFY(!state["focused_at"].toString().isEmpty());
        QCOMPARE(state["action_buttons"][0]["id"].toString(), QStringLiteral("accept"));
        QCOMPARE(state["action_buttons"][1]["id"].toString(), QStringLiteral("reject"));
        QVERIFY(counter(demo, "user_state_version") > before);

        // Answering takes the buttons away; the focus stays until the agent moves it.
        const HttpReply cleared = httpSend("POST", QUrl(m_sandbox.backendUrl() + "/user-states/clear-buttons"), {},
                                           {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + demo.token}});
        QCOMPARE(cleared.status, 200);
        const QJsonObject answered = rows(demo, "user_states?select=*").first().toObject();
        QVERIFY(answered["action_buttons"].isNull());
        QCOMPARE(answered["focused_suggestion_id"].toString(), suggestion["id"].toString());

        // Accepting: the model calls the named tool with the given arguments.
        const QJsonObject done = mcp.callTool(suggestion["tool"].toString(), suggestion["arguments"].toObject());
        // There is no separate accept call: running the suggested tool with the suggested
        // arguments is what marks the suggestion as accepted and clears the focus, as the next
        // checks show.
        QCOMPARE(done["status"].toString(), QStringLiteral("success"));
        QCOMPARE(rows(demo, "suggestions?select=status&id=eq." + suggestion["id"].toString()).first()["status"].toString(),
                 QStringLiteral("accepted"));
        QVERIFY(rows(demo, "user_states?select=focused_suggestion_id").first()["focused_suggestion_id"].isNull());
        const QJsonObject next = mcp.callTool("get_suggestion", {});
        // An accepted suggestion must not be offered again. The check also holds when none is
        // left, since a missing id reads as an empty string.
        QVERIFY(next["suggestion"]["id"].toString() != suggestion["id"].toString());
    }
};

// Runs on a `QCoreApplication`: the sockets get their event loop and no display is needed.
QTEST_GUILESS_MAIN(TestSandboxMcp)
#include "tst_sandbox_mcp.moc"
