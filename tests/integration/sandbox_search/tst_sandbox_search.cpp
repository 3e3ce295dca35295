/*
 * Qt Test cases that drive a running sandbox over HTTP and compare what mail search, sender
 * lookup, board sharing and tag rules answer. One sandbox is started before the first test and
 * serves the whole run, so tests keep apart by working with accounts of their own. A test
 * typically takes an account, fills it with four fixed mails, acts through the search endpoint or
 * the REST tables, and compares the returned ids with those noted at delivery. Each _data slot
 * supplies the rows for the slot of the same name without the suffix.
 */
#include "fixtures/sandbox_instance.h"
#include "mail_session.h"
#include "sandbox_http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace tarvexa::testing;

// A mailbox with known answers: each test user gets these mails delivered into an empty box.
class TstSandboxSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;
    // Built from the started sandbox, so it is set only once initTestCase has passed its check;
    // the helpers below rely on it.
    std::unique_ptr<MailSession> m_mail;

    // Returns the new mail's id, or a null string for any status but 201. A failed delivery
    // therefore surfaces later, as an id that matches nothing in a search answer.
    QString deliver(const Account &to, const QString &fromEmail, const QString &fromName, const QString &subject,
                    const QString &body)
    {
        int status = 0;
        const QJsonObject answer = m_mail->deliver({{"email", to.email}, {"from_email", fromEmail}, {"from_name", fromName},
                                                    {"subject", subject}, {"body_text", body}},
                                                   &status);
        return status == 201 ? answer.value("id").toString() : QString();
    }

    // A known mailbox: ids by a short name.
    QHash<QString, QString> fill(const Account &who)
    {
        // The texts overlap, and the expected results depend on it: "budget" is in the subject of
        // one mail and the body of "lunch", "quarterly" in the subject of "budget" and the body of
        // "report". Changing a word here can shift scores in freeText_data and hits in the other
        // tests.
        QHash<QString, QString> ids;
        ids["budget"] = deliver(who, "anna@north.example", "Anna Berg", "Quarterly budget review", "Numbers for the board meeting.");
        ids["lunch"] = deliver(who, "bo@south.example", "Bo Ek", "Lunch on Friday", "Shall we meet at noon? The budget allows pizza.");
        ids["report"] = deliver(who, "anna@north.example", "Anna Berg", "Weekly notes", "The quarterly report is attached.");
        ids["other"] = deliver(who, "carl@west.example", "Carl Holm", "Holiday photos", "Pictures from the lake.");
        return ids;
    }

    HttpReply search(const Account &who, const QJsonObject &body) { return m_mail->post(who, "/emails/search", body); }

    // Keeps the order of the reply, so comparing the list also checks the ranking. A reply without
    // an "emails" array gives an empty list, the same as a search without hits.
    static QStringList ids(const HttpReply &reply)
    {
        QStringList out;
        for (const QJsonValue &row : reply.json().value("emails").toArray())
            out.append(row.toObject().value("id").toString());
        return out;
    }

    // Calls a REST table as the given user: the bearer token says who is asking, and the anon key
    // goes along as "apikey". The path is joined on as it stands, so callers write filters such as
    // "emails?id=eq.<id>" themselves.
    HttpReply rest(const Account &who, const QByteArray &method, const QString &pathAndQuery, const QJsonObject &body = {},
                   Headers extra = {})
    {
        Headers headers = MailSession::bearer(who.token);
        headers.append({"apikey", m_sandbox->anonKey().toUtf8()});
        headers.append(extra);
        return httpJson(method, m_mail->url("/rest/v1/" + pathAndQuery), body, headers);
    }

    QString makeTag(const Account &who, const QString &name)
    {
        // "return=representation" asks for the inserted row in the answer; the id is read from it.
        // The rows come as an array even for a single insert, hence at(0) below.
        const HttpReply reply = rest(who, "POST", "tags", {{"name", name}, {"color", "#EF4444"}, {"user_id", who.email}},
                                     {{"Prefer", "return=representation"}});
        return reply.jsonArray().at(0).toObject().value("id").toString();
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<SandboxInstance>();
        // On failure QVERIFY2 leaves this function before m_mail is made, and Qt Test then runs
        // none of the test functions.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        m_mail = std::make_unique<MailSession>(*m_sandbox);
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    // Free text over subject, sender and body; the score is the share of words found, so 0.5
    // keeps the mails with one of two words, ranked below those with both.
    void freeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QStringList>("expected");   // names, best first
        // "budget" holds both words and scores 2/2; "report" and "lunch" hold one each, 1/2, which
        // just reaches 0.5. The comparison is ordered, so the place of the two equal scores is
        // fixed here as well.
        QTest::newRow("two words, both first") << "quarterly budget" << 0.5 << QStringList{"budget", "report", "lunch"};
        QTest::newRow("two words, both needed") << "quarterly budget" << 1.0 << QStringList{"budget"};
        QTest::newRow("body word") << "pizza" << 0.5 << QStringList{"lunch"};
        QTest::newRow("sender name") << "carl" << 0.5 << QStringList{"other"};
        // The threshold of 1.0 matters if the address is split at the dot: every sender has
        // "example", but that alone would be 1/2, and only one also has "south".
        QTest::newRow("sender address") << "south.example" << 1.0 << QStringList{"lunch"};
        QTest::newRow("case and accents") << "HOLIDAY" << 0.5 << QStringList{"other"};
        // Three words: "lunch" has two of them, 2/3, and "budget" has one, 1/3, just above 0.3.
        // "report" must stay out, so "not" may not match the start of "notes" in its subject.
        QTest::newRow("no such word") << "zebra" << 0.5 << QStringList{};
        // What the query language would read as operators is searched as words.
        // (As the query language "NOT lunch" would drop the lunch mail.)
        QTest::newRow("operators are words") << "budget NOT lunch" << 0.3 << QStringList{"lunch", "budget"};
        QTest::newRow("column filter is words") << "subject:lunch" << 0.5 << QStringList{"lunch"};
        // With the signs dropped two words remain, and 1.0 asks for both: "lunch" has them, while
        // "budget" has only one.
        QTest::newRow("quotes and stars") << "\"budget* (lunch" << 1.0 << QStringList{"lunch"};
        // No word is left to search for; that counts as a valid search with no hits, not as a bad
        // request.
        QTest::newRow("only signs") << "*** \" ()" << 0.5 << QStringList{};
    }

    void freeText()
    {
        QFETCH(QString, text);
        QFETCH(double, threshold);
        QFETCH(QStringList, expected);
        const Account who = m_mail->account();
        const auto mail = fill(who);
        const HttpReply reply = search(who, {{"free_text", text}, {"threshold", threshold}, {"limit", 50}});
        // Checked before the ids, since an error reply would also give an empty list and satisfy
        // the rows that expect no mail.
        QCOMPARE(reply.status, 200);
        QStringList want;
        for (const QString &name : expected)
            want.append(mail.value(name));
        QCOMPARE(ids(reply), want);
    }

    // The criteria combine: a tag and a body word, a sender and a word; the user is the token's.
    void combined()
    {
        const Account who = m_mail->account();
        const Account stranger = m_mail->account();
        const auto mail = fill(who);
        // The stranger holds the same four texts under other ids, so a search that reached across
        // mailboxes would show up as extra ids.
        fill(stranger);
        const QString tag = makeTag(who, "Finance");
        QCOMPARE(rest(who, "POST", "email_tags", {{"email_id", mail["lunch"]}, {"tag_id", tag}}).status, 201);

        // "budget" alone would also hit the mail of that name; the tag is what narrows the answer
        // to "lunch".
        QCOMPARE(ids(search(who, {{"tags", QJsonArray{tag}}, {"free_text", "budget"}})), QStringList{mail["lunch"]});
        QCOMPARE(ids(search(who, {{"tags", QJsonArray{tag}}})), QStringList{mail["lunch"]});
        // The upper-case address must still match. Without free text there is no ranking to rely
        // on, so the ids are compared as a set.
        const QStringList fromAnna = ids(search(who, {{"senders", QJsonArray{"ANNA@north.example"}}}));
        QCOMPARE(QSet<QString>(fromAnna.begin(), fromAnna.end()), (QSet<QString>{mail["budget"], mail["report"]}));
        QCOMPARE(ids(search(who, {{"senders", QJsonArray{"anna@north.example"}}, {"free_text", "report"}})),
                 QStringList{mail["report"]});
        // Naming another user changes nothing: the answer is the caller's mailbox.
        QCOMPARE(ids(search(stranger, {{"user_id", who.email}, {"tags", QJsonArray{tag}}})), QStringList{});
        const HttpReply tagged = search(who, {{"tags", QJsonArray{tag}}});
        const QJsonObject row = tagged.json().value("emails").toArray().at(0).toObject();
        QCOMPARE(row.value("tags").toArray().at(0).toObject().value("name").toString(), QString("Finance"));
        // The default of true makes a missing "is_shared" fail too, instead of passing as false.
        QCOMPARE(row.value("is_shared").toBool(true), false);
    }

    // The index follows the mail: new mail is found at once, an edited subject by its new
    // words only, a deleted mail not at all; a move changes nothing of what is found.
    void indexFollowsMail()
    {
        const Account who = m_mail->account();
        const auto mail = fill(who);
        // Shows that the old word finds the mail before the edit, so that the empty answer after
        // it means something.
        QCOMPARE(ids(search(who, {{"free_text", "holiday"}})), QStringList{mail["other"]});
        QCOMPARE(rest(who, "PATCH", "emails?id=eq." + mail["other"], {{"subject", "Cabin weekend"}}).status, 204);
        QCOMPARE(ids(search(who, {{"free_text", "holiday"}})), QStringList{});
        QCOMPARE(ids(search(who, {{"free_text", "cabin"}})), QStringList{mail["other"]});
        const QString archive = m_mail->boardId(who, "complete");
        QCOMPARE(rest(who, "PATCH", "emails?id=eq." + mail["other"], {{"board_id", archive}}).status, 204);
        const QJsonObject moved = search(who, {{"free_text", "cabin"}}).json().value("emails").toArray().at(0).toObject();
        QCOMPARE(moved.value("board_id").toString(), archive);
        QCOMPARE(rest(who, "DELETE", "emails?id=eq." + mail["other"]).status, 204);
        // Before the delete this mail held both words, "cabin" in the new subject and "lake" in
        // the untouched body, so a leftover of either part could show up here.
        QCOMPARE(ids(search(who, {{"free_text", "cabin lake"}})), QStringList{});
        const QString late = deliver(who, "dora@east.example", "Dora", "Cabin keys", "Under the mat.");
        QCOMPARE(ids(search(who, {{"free_text", "cabin"}})), QStringList{late});
    }

    // Shared e-mails come from the boards the caller belongs to, with their owner.
    void sharedBoards()
    {
        const Account owner = m_mail->account();
        // Neither the member nor the outsider gets mail of their own, so whatever they find can
        // only come from a board.
        const Account member = m_mail->account();
        const Account outsider = m_mail->account();
        const auto mail = fill(owner);
        int status = 0;
        const QJsonObject board = m_sandbox->request("POST", "/__sandbox/shared-boards",
                                                     {{"name", "Deals"}, {"created_by", owner.email},
                                                      {"members", QJsonArray{member.email}},
                                                      {"email_ids", QJsonArray{mail["lunch"]}}},
                                                     &status);
        QCOMPARE(status, 201);
        QVERIFY(!board.value("id").toString().isEmpty());
        const HttpReply seen = search(member, {{"free_text", "pizza"}});
        QCOMPARE(ids(seen), QStringList{mail["lunch"]});
        const QJsonObject row = seen.json().value("emails").toArray().at(0).toObject();
        QVERIFY(row.value("is_shared").toBool());
        QCOMPARE(row.value("email_owner").toString(), owner.email);
        QCOMPARE(ids(search(outsider, {{"free_text", "pizza"}})), QStringList{});
        // Only what is on the board: the owner's other mail stays the owner's.
        QCOMPARE(ids(search(member, {{"free_text", "holiday"}})), QStringList{});
    }

    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not an object") << QByteArray("[1]");
        QTest::newRow("tags not a list") << QByteArray(R"({"tags":"x"})");
        QTest::newRow("threshold past 1") << QByteArray(R"({"free_text":"a","threshold":2})");
        QTest::newRow("limit of 0") << QByteArray(R"({"free_text":"a","limit":0})");
    }

    // Sends the bytes with httpSend because search() takes only a JSON object and could not carry
    // a body like "[1]"; the content type must then be set by hand.
    void badRequests()
    {
        QFETCH(QByteArray, body);
        const Account who = m_mail->account();
        Headers headers = MailSession::bearer(who.token);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        const HttpReply reply = httpSend("POST", m_mail->url("/emails/search"), body, headers);
        QCOMPARE(reply.status, 422);
        // toString() gives an empty string for anything but a JSON string, so "detail" has to be
        // readable text, not a list or an object.
        QVERIFY(!reply.json().value("detail").toString().isEmpty());
        // The same endpoint without a token: the missing login is answered with 401.
        QCOMPARE(httpSend("POST", m_mail->url("/emails/search"), "{}", {{"Content-Type", "application/json"}}).status, 401);
    }

    void senders_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("address prefix") << "an" << QStringList{"anna@north.example"};
        QTest::newRow("name word") << "ek" << QStringList{"bo@south.example"};
        QTest::newRow("any case") << "CARL" << QStringList{"carl@west.example"};
        // As an SQL LIKE pattern "%" would match every sender; taken literally it is in no name or
        // address.
        QTest::newRow("wildcard is a letter") << "%" << QStringList{};
        QTest::newRow("no one") << "zed" << QStringList{};
    }

    void senders()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const Account who = m_mail->account();
        fill(who);
        QUrl url = m_mail->url("/emails/senders");
        QUrlQuery items;
        // Names a foreign user on purpose: the expected senders are still those of the token's
        // mailbox.
        items.addQueryItem("user_id", "someone@else.example");
        // Encoded beforehand so that "%" travels as "%25" and reaches the server as a plain
        // character.
        items.addQueryItem("query", QString::fromLatin1(QUrl::toPercentEncoding(query)));
        items.addQueryItem("limit", "5");
        url.setQuery(items);
        const HttpReply reply = httpSend("GET", url, {}, MailSession::bearer(who.token));
        QCOMPARE(reply.status, 200);
        QStringList got;
        for (const QJsonValue &sender : reply.json().value("senders").toArray())
            got.append(sender.toObject().value("email").toString());
        QCOMPARE(got, expected);
        // Anna sent two of the four mails, yet appears once in the list, with both counted in her
        // entry.
        if (query == "an") {
            const QJsonObject anna = reply.json().value("senders").toArray().at(0).toObject();
            QCOMPARE(anna.value("count").toInt(), 2);
            QCOMPARE(anna.value("name").toString(), QString("Anna Berg"));
        }
    }

    // The tags table's rules: the owner is the caller, system tags are the system's, and a
    // deleted tag leaves no links behind.
    void tagRules()
    {
        const Account who = m_mail->account();
        const Account other = m_mail->account();
        const auto mail = fill(who);
        // Two ways to create a tag that is not one's own: naming another owner gives 403, claiming
        // a system tag gives 400.
        QCOMPARE(rest(who, "POST", "tags", {{"name", "Theirs"}, {"user_id", other.email}}).status, 403);
        QCOMPARE(rest(who, "POST", "tags", {{"name", "Mine"}, {"is_system_tag", true}}).status, 400);

        const QJsonArray tags = m_mail->rows(who, "tags", "is_system_tag=eq.true&select=id,name");
        QVERIFY(!tags.isEmpty());
        const QString system = tags.at(0).toObject().value("id").toString();
        HttpReply refused = rest(who, "PATCH", "tags?id=eq." + system, {{"name", "Renamed"}});
        QCOMPARE(refused.status, 400);
        // P0001 is PostgreSQL's code for an exception raised by a database function or trigger;
        // clients see it in the error body.
        QCOMPARE(refused.json().value("code").toString(), QString("P0001"));
        QCOMPARE(rest(who, "DELETE", "tags?id=eq." + system).status, 400);
        // The refused delete must also have left the row in place.
        QCOMPARE(m_mail->rows(who, "tags", "id=eq." + system).size(), 1);

        const QString custom = makeTag(who, "Keep");
        // A default QJsonValue is JSON null, so this also checks that a description can be
        // cleared. The same kinds of call that failed on the system tag succeed on the user's own.
        QCOMPARE(rest(who, "PATCH", "tags?id=eq." + custom, {{"name", "Kept"}, {"description", QJsonValue()}}).status, 204);
        QCOMPARE(rest(who, "POST", "email_tags", {{"email_id", mail["budget"]}, {"tag_id", custom}}).status, 201);
        // The link is counted before the delete, so the 0 at the end shows that removing the tag
        // took it away.
        QCOMPARE(m_mail->rows(who, "email_tags", "tag_id=eq." + custom).size(), 1);
        QCOMPARE(rest(who, "DELETE", "tags?id=eq." + custom).status, 204);
        QCOMPARE(m_mail->rows(who, "email_tags", "tag_id=eq." + custom).size(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below must stay, because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstSandboxSearch)
#include "tst_sandbox_search.moc"
