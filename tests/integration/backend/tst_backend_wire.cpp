// The backend convention as bytes on the wire, and how the client survives a misbehaving peer.
#include "fixed_session_source.h"
#include "scripted_http_peer.h"
#include "fixtures/task_wait.h"

#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/emails_api.h"
#include "services/backend/service_error.h"
#include "services/backend/shared_boards_api.h"
#include "services/backend/teams_api.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;

namespace {

// Checks the requests that BackendClient and the typed APIs built on it put on the wire, and what
// they make of the answers. For every test, init sets up a recording peer, a session that holds
// this token and a client joining the two, so the peer's list of requests starts empty. A test
// scripts the answer first, since the peer gives it to each request until another is set, then
// awaits a call and compares the recorded request, the result or the error text.
const QString token = QStringLiteral("test-access-token");

// Runs an operation and gives the failure's message; empty when it succeeded.
template<typename Task>
QString failureOf(Task &&task)
{
    // Catches ServiceError alone. Any other exception passes through and fails the test, so a
    // returned message also shows that the failure had the right type.
    try {
        // Forwarding keeps the task an rvalue; a QCoro task can be moved but not copied.
        awaitTask(std::forward<Task>(task));
        return {};
    } catch (const ServiceError &error) {
        return error.message();
    }
}

} // namespace

class TestBackendWire : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_peer = std::make_unique<ScriptedHttpPeer>();
        m_session = std::make_unique<FixedSessionSource>(token);
        m_client = std::make_unique<BackendClient>(m_peer->baseUrl(), m_session.get());
    }
    // Takes things down in reverse order: the client holds a plain pointer to the session and the
    // address of the peer, so it has to go first.
    void cleanup()
    {
        m_client.reset();
        m_session.reset();
        m_peer.reset();
    }

    void derivesWebSocketBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("webSocket");
        QTest::newRow("https") << "https://api.tarvexa.com" << "wss://api.tarvexa.com";
        QTest::newRow("http with port") << "http://127.0.0.1:8000" << "ws://127.0.0.1:8000";
        // The slash is dropped, so that a path beginning with a slash can be appended without
        // doubling it.
        QTest::newRow("trailing slash") << "https://api.tarvexa.com/" << "wss://api.tarvexa.com";
    }
    void derivesWebSocketBase()
    {
        QFETCH(QString, base);
        QFETCH(QString, webSocket);
        // No session is needed, because working out the address sends no request.
        QCOMPARE(BackendClient(base, nullptr).webSocketBaseUrl(), webSocket);
    }

    void sendsConventionHeaders()
    {
        m_peer->answer(200, R"({"teams":[]})");
        awaitTask(TeamsApi(*m_client).list());
        QCOMPARE(m_peer->received().size(), 1);
        const auto &request = m_peer->received().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/teams"));
        // Sent even with GET, which has no body here.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
    }

    void callerHeadersWin()
    {
        m_peer->answer(200, "{}");
        FetchOptions options;
        options.method = "POST";
        options.body = "plain";
        // The name is in lower case on purpose: the client has to recognise it as the header it
        // would otherwise fill in itself, whatever the case.
        options.headers = {{"content-type", "text/plain"}, {"X-Extra", "1"}};
        const HttpResponse response = awaitTask(m_client->authFetch(m_client->url("/anything"), options));
        QCOMPARE(response.status, 200);
        const auto &request = m_peer->received().first();
        int contentTypes = 0;
        // A lookup by name returns one value and would hide a second header. Counting over the raw
        // list shows whether the default was sent next to the caller's.
        for (const auto &[name, value] : request.headers)
            contentTypes += name.compare("content-type", Qt::CaseInsensitive) == 0 ? 1 : 0;
        QCOMPARE(contentTypes, 1);
        QCOMPARE(request.header("Content-Type"), QByteArray("text/plain"));
        QCOMPARE(request.header("X-Extra"), QByteArray("1"));
        // Setting other headers does not cost the caller the token; it is still added.
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
    }

    // Each row is an answer to the same call that has to end in an error. Text from the service is
    // used when there is some, then a fixed sentence for the operation, and a body that is not
    // JSON is reported with its request and status.
    void strictFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        QTest::newRow("detail") << 404 << QByteArray(R"({"detail":"Team not found"})") << "Team not found";
        // The text has 1 << 20 = 1048576 characters before its line break. The message keeps 299
        // of them and adds the ellipsis, 300 in all, so a huge answer cannot fill a dialog or a
        // log.
        QTest::newRow("endless detail") << 400
                                        << QByteArray("{\"detail\":\"") + QByteArray(1 << 20, 'x') + QByteArray("\\nmore\"}")
                                        << QString(299, u'x') + QStringLiteral("…");
        // Only the first line is kept, and the ellipsis marks that something followed.
        QTest::newRow("detail on lines") << 409 << QByteArray("{\"detail\":\"Already a member\\nof this team\"}")
                                         << "Already a member…";
        QTest::newRow("empty object") << 500 << QByteArray("{}") << "Failed to fetch teams";
        // The field is present but holds a list, so it is treated like a missing one and its
        // content does not reach the user.
        QTest::newRow("detail not text") << 422 << QByteArray(R"({"detail":[{"msg":"field required"}]})")
                                         << "Failed to fetch teams";
        QTest::newRow("error page") << 502 << QByteArray("<html>Bad gateway</html>")
                                    << "Invalid JSON in answer to GET /teams (status 502): illegal value";
        // A good status does not help if the body cannot be parsed; this row and the next fail
        // although they answer 200.
        QTest::newRow("truncated json") << 200 << QByteArray(R"({"teams":[)")
                                        << "Invalid JSON in answer to GET /teams (status 200): unterminated array";
        // The length has to be given. The data starts with a zero byte, so without it QByteArray
        // would stop there and the body would be empty.
        QTest::newRow("binary garbage") << 200 << QByteArray("\x00\xff\xfe{{", 5)
                                        << "Invalid JSON in answer to GET /teams (status 200): illegal value";
    }
    void strictFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_peer->answer(status, body);
        // Parse failures go on with the parser's offset, which is Qt's to choose.
        const QString failure = failureOf(TeamsApi(*m_client).list());
        // Either the whole message matches, or the expected text is followed by exactly this
        // wording. A bare comparison of the start would also accept a message with some other
        // ending.
        QVERIFY2(failure == message || failure.startsWith(message + QLatin1String(" at offset ")),
                 qPrintable(failure));
    }

    void typedAnswersCheckFieldTypes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        QTest::newRow("list") << QByteArray(R"({"senders":[{"email":"a@b.c"},{"email":"d@e.f"}]})") << QString() << 2;
        // A missing field counts as an empty list, while a field of the wrong type, as in the next
        // row, is an error.
        QTest::newRow("missing") << QByteArray("{}") << QString() << 0;
        QTest::newRow("text instead of list") << QByteArray(R"({"senders":"a@b.c"})")
            << "Unexpected answer to GET /emails/senders: \"senders\" is not a list" << 0;
        QTest::newRow("list instead of object") << QByteArray("[]")
            << "Unexpected answer to GET /emails/senders: not a JSON object" << 0;
    }
    void typedAnswersCheckFieldTypes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, count);
        m_peer->answer(200, body);
        QJsonArray senders;
        try {
            senders = awaitTask(EmailsApi(*m_client).senders("u@x.y"));
            // Reached only when nothing was thrown, so it fails a row that expected an error and
            // got an answer.
            QVERIFY2(message.isEmpty(), "a wrong type was accepted");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), message);
        }
        // Holds for the failing rows as well: the exception comes before the assignment, so the
        // array is still empty and matches their count of 0.
        QCOMPARE(senders.size(), count);
    }

    void oversizedAnswerIsCutOff()
    {
        net::ReplyLimits limits;
        // 64 * 1024 = 65536, the number in the expected message. The body below has 2097152 bytes,
        // 32 times as many, so the limit is passed well before the end.
        limits.maxBytes = 64 * 1024;
        m_client->setReplyLimits(limits);
        m_peer->answer(200, QByteArray(2 * 1024 * 1024, 'x'));
        QCOMPARE(failureOf(TeamsApi(*m_client).list()),
                 QStringLiteral("Response from %1 exceeds 65536 bytes").arg(QUrl(m_peer->baseUrl()).authority()));
        // The client still works afterwards.
        m_peer->answer(200, R"({"teams":[1]})");
        // The content of the list does not matter here; one element is enough to tell a fresh
        // answer from an empty default.
        QCOMPARE(awaitTask(TeamsApi(*m_client).list()).toObject().value("teams").toArray().size(), 1);
    }

    void droppedConnectionIsTransportError()
    {
        m_peer->dropConnections();
        const QString message = failureOf(TeamsApi(*m_client).list());
        // The wording of the network error comes from Qt, so only one word of it is required. The
        // failure still has to be a ServiceError, as failureOf catches nothing else.
        QVERIFY2(message.contains("closed", Qt::CaseInsensitive), qPrintable(message));
    }

    void memberIdIsEncoded_data()
    {
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plus and at") << "anna+work@example.com" << QByteArray("/teams/t1/members/anna%2Bwork%40example.com");
        // An unencoded slash would split the id into two path segments and address something else.
        QTest::newRow("space and slash") << "a b/c" << QByteArray("/teams/t1/members/a%20b%2Fc");
        QTest::newRow("plain") << "plain" << QByteArray("/teams/t1/members/plain");
    }
    // Changing and removing a member build the same path, so both calls are compared with one
    // expected target; only the method and the body differ.
    void memberIdIsEncoded()
    {
        QFETCH(QString, memberId);
        QFETCH(QByteArray, target);
        m_peer->answer(200, "{}");
        awaitTask(TeamsApi(*m_client).updateMemberRole("t1", memberId, "admin"));
        awaitTask(TeamsApi(*m_client).removeMember("t1", memberId));
        QCOMPARE(m_peer->received().size(), 2);
        QCOMPARE(m_peer->received()[0].method, QByteArray("PATCH"));
        QCOMPARE(m_peer->received()[0].target, target);
        QCOMPARE(QJsonDocument::fromJson(m_peer->received()[0].body).object(), QJsonObject({{"role", "admin"}}));
        QCOMPARE(m_peer->received()[1].method, QByteArray("DELETE"));
        QCOMPARE(m_peer->received()[1].target, target);
    }

    // Reuses the rows of the team test, so both APIs are held to the same encoding.
    void sharedBoardMemberIsEncoded_data() { memberIdIsEncoded_data(); }
    void sharedBoardMemberIsEncoded()
    {
        QFETCH(QString, memberId);
        QFETCH(QByteArray, target);
        // Turns the team path into the one for boards: /teams/t1/members/plain becomes
        // /shared-boards/b1/members/plain. replace() also changes target itself, which is only
        // this row's local copy.
        const QByteArray expected = target.replace("/teams/t1/", "/shared-boards/b1/");
        m_peer->answer(200, "{}");
        awaitTask(SharedBoardsApi(*m_client).removeMember("b1", memberId));
        QCOMPARE(m_peer->received().size(), 1);
        QCOMPARE(m_peer->received()[0].method, QByteArray("DELETE"));
        QCOMPARE(m_peer->received()[0].target, expected);
    }

    void sendersQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("target");
        // An empty query is still sent, as query= with nothing after it, and the limit becomes 5
        // when the caller gives none.
        QTest::newRow("defaults") << QString() << -1 << QByteArray("/emails/senders?user_id=me%2Bx%40y.z&query=&limit=5");
        // A space becomes %20 and a plus becomes %2B, so the two stay distinct for a server that
        // reads a plus in a query as a space. An unencoded & would end the value after c.
        QTest::newRow("text with reserved") << "a+b c&d" << 7
                                            << QByteArray("/emails/senders?user_id=me%2Bx%40y.z&query=a%2Bb%20c%26d&limit=7");
    }
    void sendersQuery()
    {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QByteArray, target);
        m_peer->answer(200, R"({"senders":[]})");
        // The -1 is only a mark in the table for calling with the default arguments; it is not
        // passed on.
        if (limit < 0)
            awaitTask(EmailsApi(*m_client).senders("me+x@y.z"));
        else
            awaitTask(EmailsApi(*m_client).senders("me+x@y.z", query, limit));
        QCOMPARE(m_peer->received().first().target, target);
    }

    // Empty criteria stay out of the search's body: only a tag means no senders and no text.
    void searchBodyLeavesOutEmptyCriteria_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<QString>("freeText");
        QTest::addColumn<QStringList>("keys");
        // The expected keys are in alphabetical order, because QJsonObject::keys() returns them
        // sorted.
        QTest::newRow("only a tag") << QStringList{"t1"} << QStringList{} << QString() << QStringList{"limit", "tags", "threshold", "user_id"};
        // Three spaces count as no text at all, so the key is left out and not sent as an empty
        // string.
        QTest::newRow("blank text") << QStringList{} << QStringList{"a@b.c"} << "   " << QStringList{"limit", "senders", "threshold", "user_id"};
        QTest::newRow("all three") << QStringList{"t1"} << QStringList{"a@b.c"} << " two words "
                                   << QStringList{"free_text", "limit", "senders", "tags", "threshold", "user_id"};
    }
    void searchBodyLeavesOutEmptyCriteria()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, senders);
        QFETCH(QString, freeText);
        QFETCH(QStringList, keys);
        m_peer->answer(200, R"({"emails":[]})");
        EmailSearch search{"me@x.y", tags, senders, freeText, 0.5, 50};
        awaitTask(EmailsApi(*m_client).search(search));
        const QJsonObject body = QJsonDocument::fromJson(m_peer->received().first().body).object();
        QCOMPARE(body.keys(), keys);
        QCOMPARE(body.value("threshold").toDouble(), 0.5);
        // Text that is sent loses the spaces around it but keeps those inside: " two words "
        // arrives as "two words".
        if (body.contains("free_text"))
            QCOMPARE(body.value("free_text").toString(), freeText.trimmed());
    }

    void initialFormSendsEveryKey_data()
    {
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<QByteArray>("target");
        // The choices are left as constructed, so this row also fixes the default values of
        // InitialFormChoices.
        QTest::newRow("defaults") << true
            << QByteArray("/auth/complete-initial-form?time_format=24h&language=en&theme=system&agent_language=en&timezone=auto");
        // Both reserved characters in the zone are encoded: the slash as %2F and the plus as %2B.
        QTest::newRow("zone with plus") << false
            << QByteArray("/auth/complete-initial-form?time_format=12h&language=sv&theme=dark&agent_language=en&timezone=Etc%2FGMT%2B1");
    }
    void initialFormSendsEveryKey()
    {
        QFETCH(bool, defaults);
        QFETCH(QByteArray, target);
        m_peer->answer(200, R"({"success":true})");
        InitialFormChoices choices;
        if (!defaults)
            choices = {"12h", "sv", "dark", "en", "Etc/GMT+1"};
        awaitTask(AccountApi(*m_client).completeInitialForm(choices));
        const auto &request = m_peer->received().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, target);
        // All choices travel in the address, so this POST has no body.
        QVERIFY(request.body.isEmpty());
    }

    void jsonBodiesLeaveOutAbsentFields_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QStringList>("keys");
        // Lists and ids that were not set are missing from the body altogether; they are not sent
        // as empty values or null.
        QTest::newRow("minimal") << false << QStringList{"body_text", "subject", "to_emails"};
        QTest::newRow("full") << true
                              << QStringList{"bcc_emails", "body_text", "cc_emails", "draft_id",
                                             "in_reply_to_email_id", "subject", "thread_id", "to_emails"};
    }
    void jsonBodiesLeaveOutAbsentFields()
    {
        QFETCH(bool, full);
        QFETCH(QStringList, keys);
        OutgoingEmail email;
        email.to = {"a@b.c"};
        email.subject = "Hi";
        email.bodyText = "Body";
        // Sets every optional field, so the row for it shows the complete set of keys.
        if (full) {
            email.cc = {"c@d.e"};
            email.bcc = {"f@g.h"};
            email.inReplyToEmailId = "e1";
            email.threadId = "t1";
            email.draftId = "d1";
        }
        m_peer->answer(200, R"({"success":true})");
        awaitTask(EmailsApi(*m_client).send(email));
        const QJsonObject body = QJsonDocument::fromJson(m_peer->received().first().body).object();
        QStringList sent = body.keys();
        sent.sort();
        QCOMPARE(sent, keys);
        QCOMPARE(body.value("to_emails").toArray(), QJsonArray({"a@b.c"}));
    }

    void multipartCarriesOnlyBearer()
    {
        OutgoingEmail email;
        email.to = {"a@b.c", "d@e.f"};
        email.subject = "Files";
        email.bodyText = "See attached";
        email.threadId = "t9";
        m_peer->answer(200, R"({"success":true})");
        const QJsonValue result = awaitTask(EmailsApi(*m_client).sendWithAttachments(
            email, {{"report.pdf", "application/pdf", QByteArray("%PDF-1.4 bytes")}}));
        QCOMPARE(result.toObject().value("success").toBool(), true);

        const auto &request = m_peer->received().first();
        QCOMPARE(request.target, QByteArray("/emails/send-with-attachments"));
        QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        // The boundary is chosen when the request is built, so only the part before it can be
        // compared. The usual application/json must not be sent here, as the receiver needs the
        // boundary to split the body.
        QVERIFY2(request.header("Content-Type").startsWith("multipart/form-data; boundary="),
                 request.header("Content-Type").constData());
        // A form part holds only text, so the list of addresses is written as a JSON array inside
        // its part, while the thread id below is sent as it is. The blank line separates the
        // part's headers from its value.
        QVERIFY(request.body.contains("name=\"to_emails\"\r\n\r\n[\"a@b.c\",\"d@e.f\"]"));
        QVERIFY(request.body.contains("name=\"thread_id\"\r\n\r\nt9"));
        // No copy was asked for, so there is no such part at all, not even an empty one.
        QVERIFY(!request.body.contains("name=\"cc_emails\""));
        QVERIFY(request.body.contains("name=\"files\"; filename=\"report.pdf\""));
        QVERIFY(request.body.contains("%PDF-1.4 bytes"));
    }

    void attachmentDownload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("bytes") << 200 << QString();
        QTest::newRow("missing") << 404 << "Failed to download attachment";
    }
    // One body serves both rows. With 200 the bytes must come back unchanged; with 404 the fixed
    // message must appear, although the body is no JSON that could supply one.
    void attachmentDownload()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        // The length of 10 is given because the ninth byte is zero; without it the data would end
        // after eight bytes, and the test could not notice a download cut off there.
        const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x01", 10);
        m_peer->answer(status, bytes, "image/png");
        try {
            const QByteArray received = awaitTask(EmailsApi(*m_client).downloadAttachment("m1", "a1"));
            // A row that expects a message must not get this far; returning data for a 404 fails
            // here.
            QVERIFY(message.isEmpty());
            QCOMPARE(received, bytes);
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(m_peer->received().first().target, QByteArray("/emails/m1/attachments/a1"));
    }

    void cookiesAreKeptBetweenRequests()
    {
        // The extra header brings its own line ending, as it is handed to the peer as raw header
        // text.
        m_peer->answer(200, "{}", "application/json", "Set-Cookie: backend_session=abc123; Path=/\r\n");
        awaitTask(TeamsApi(*m_client).list());
        m_peer->answer(200, R"({"shared_boards":[]})");
        // Goes through another call and another path than the first request, so the cookie has to
        // be kept by the client and not by a single API object. Path=/ makes it valid for both
        // paths.
        awaitTask(m_client->lenient(BackendRequest::get("/shared-boards")));
        QCOMPARE(m_peer->received().size(), 2);
        QVERIFY(m_peer->received()[0].header("Cookie").isEmpty());
        // Only the name and value are sent back; the Path attribute is for the client.
        QCOMPARE(m_peer->received()[1].header("Cookie"), QByteArray("backend_session=abc123"));
    }

private:
    std::unique_ptr<ScriptedHttpPeer> m_peer;
    std::unique_ptr<FixedSessionSource> m_session;
    std::unique_ptr<BackendClient> m_client;
};

QTEST_GUILESS_MAIN(TestBackendWire)
#include "tst_backend_wire.moc"
