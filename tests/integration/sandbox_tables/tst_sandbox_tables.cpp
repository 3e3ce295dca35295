// The sandbox's table interface, spoken to over real sockets with plain HTTP the way
// postgrest-js speaks it: scoping, query grammar, counting, writes and the error codes the
// client relies on.

#include "fixtures/sandbox_instance.h"
#include "rest_exchange.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <limits>

using tarvexa::testing::SandboxInstance;

namespace {

// Shared by every account the tests make, including the 10000-row one, so any user's email is
// enough to sign in again or ask for an expired session.
const QString kPassword = QStringLiteral("table-pass-1");

// Stored as the subject of one mailbox() row and expected back character for character. It starts
// with x, so it comes last whenever rows are ordered by subject.
const QString kDrop = QStringLiteral("x'); DROP TABLE emails;--");

// Four messages whose values exercise nulls, commas, quotes, time zones and case.
QByteArray mailbox()
{
    // The thread, internal_date and date parameters are QJsonValue rather than plain types so that
    // a row can pass QJsonValue::Null for them.
    const auto row = [](const QString &subject, const QJsonValue &internalDate, bool read, const QJsonValue &thread,
                        const QString &from, const QJsonArray &labels, const QJsonValue &date) {
        return QJsonObject{{"subject", subject}, {"internal_date", internalDate}, {"is_read_internal", read},
                           {"thread_id", thread}, {"from_name", from}, {"labels", labels}, {"date", date}};
    };
    // The expected lists further down are worked out from these values: internal_date is 300, 100,
    // null and 200, thread_id is t1, null, t1 and t2, and only the second and fourth rows are
    // read. Changing or adding a row shifts the results of filtersAndOrder, countsAndRanges,
    // singleObject, errors and tokensAndKeys.
    const QJsonArray rows{
        row("alpha", 300, false, "t1", "Ann, Lee", {"INBOX", "work"}, "2024-01-03T10:00:00Z"),
        row("Beta invoice", 100, true, QJsonValue::Null, "Bob", {}, "2024-01-01T10:00:00+00:00"),
        row("gamma", QJsonValue::Null, false, "t1", "Cy", {"INBOX"}, "2024-01-02T12:00:00+02:00"),
        row(kDrop, 200, true, "t2", "Dee", {}, QJsonValue::Null),
    };
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// Keeps the order of the reply, so comparing the result with a list checks sorting as well as
// filtering. A row without a string subject yields an empty entry instead of being skipped, which
// makes the comparison fail visibly.
QStringList subjects(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows)
        out.append(row.toObject().value(QStringLiteral("subject")).toString());
    return out;
}

} // namespace

// Tests that write successfully create their own users, so their row counts start from a known
// state and they can run in any order. The remaining tests read through m_reader or send requests
// that must be refused, and therefore rely on its four messages staying as initTestCase stored
// them.
class TestSandboxTables : public QObject
{
    Q_OBJECT

private:
    // The email doubles as the owner id: rows come back with user_id equal to it. An empty token
    // makes call() send no Authorization header, which the server treats as anonymous.
    struct User
    {
        QString email;
        QByteArray token;
    };

    // Creates an account with no messages and signs it in. A failed creation aborts the run, but a
    // failed sign-in only leaves the token empty, because a missing access_token reads as an empty
    // string; initTestCase checks for that with the first user.
    User newUser()
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("tables"));
        // QVERIFY cannot be used in a helper that returns a value, since it expands to a plain
        // return, so a failure here ends the whole program through qFatal.
        if (m_sandbox.createUser(email, kPassword, QStringLiteral("empty")).isEmpty())
            qFatal("createUser failed: %s", qPrintable(m_sandbox.errorString()));
        const QJsonObject session = m_sandbox.signIn(email, kPassword);
        return {email, session.value(QStringLiteral("access_token")).toString().toUtf8()};
    }

    // Sends one request under /rest/v1/ as the given user, always with the valid project key. The
    // path and query are joined to the URL as they stand, so values containing reserved characters
    // must go through encoded() first. Tests that need a missing or wrong key have to call
    // exchange() directly, as tokensAndKeys does.
    RestReply call(const User &user, const QByteArray &method, const QString &pathAndQuery,
                   const QByteArray &body = {}, HeaderList headers = {}, int timeoutMs = 10000)
    {
        // The header list is taken by value, so adding the key and the token here does not alter
        // the caller's list.
        headers.prepend({"apikey", m_sandbox.anonKey().toUtf8()});
        if (!user.token.isEmpty())
            headers.append({"Authorization", "Bearer " + user.token});
        return exchange(m_network, method, QUrl(m_sandbox.authUrl() + QStringLiteral("/rest/v1/") + pathAndQuery),
                        headers, body, timeoutMs);
    }

    // Inserts rows and returns them as stored.
    QJsonArray insert(const User &user, const QString &table, const QByteArray &json)
    {
        // Without this preference the reply would not carry the stored rows, and callers need them
        // for the ids and the user_id that the server fills in.
        const RestReply reply = call(user, "POST", table, json, {{"Prefer", "return=representation"}});
        if (reply.status != 201)
            qFatal("insert into %s failed: %d %s", qPrintable(table), reply.status, reply.body.constData());
        return reply.rows();
    }

    // Finds a row by subject, so it does not depend on the order of the rows in the insert reply.
    // The first match wins, so subjects should be unique within the set, and an unknown subject
    // gives an empty id.
    QString idOf(const QJsonArray &rows, const QString &subject)
    {
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(QStringLiteral("subject")).toString() == subject)
                return row.toObject().value(QStringLiteral("id")).toString();
        }
        return {};
    }

    // Declared before the network manager, so it is destroyed after it and the server object
    // outlives the client connections.
    SandboxInstance m_sandbox;
    QNetworkAccessManager m_network;
    User m_reader;   // owns mailbox(); read-only tests share it

private Q_SLOTS:
    // Runs before every other test function, and Qt Test skips the rest if it fails. The server
    // must be started first because newUser() already talks to it.
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        m_reader = newUser();
        QVERIFY(!m_reader.token.isEmpty());
        // Four is the baseline for the later tests: the totals in countsAndRanges, the unchanged
        // count after each refused request in errors, and the rows a valid token sees in
        // tokensAndKeys.
        QCOMPARE(insert(m_reader, QStringLiteral("emails"), mailbox()).size(), 4);
    }

    // Each query is appended to a select of the subject column alone, and the expected list is
    // compared in order. Rows that expect several subjects therefore need an order clause to have
    // a defined result.
    void filtersAndOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QStringList>("expected");

        const QString drop = kDrop;
        // Ascending dates run 100, 200, 300, null. The next row is the exact reverse, so nulls
        // rank as the largest value unless the query says otherwise.
        QTest::newRow("asc puts nulls last") << "order=internal_date.asc" << QByteArray()
                                             << QStringList{"Beta invoice", drop, "alpha", "gamma"};
        QTest::newRow("desc puts nulls first") << "order=internal_date.desc" << QByteArray()
                                               << QStringList{"gamma", "alpha", drop, "Beta invoice"};
        QTest::newRow("nullslast") << "order=internal_date.desc.nullslast" << QByteArray()
                                   << QStringList{"alpha", drop, "Beta invoice", "gamma"};
        // The null thread comes first. The two t1 messages are then split by descending date,
        // where null leads by default, so gamma comes before alpha with 300. The t2 message is
        // last.
        QTest::newRow("two keys") << "order=thread_id.asc.nullsfirst,internal_date.desc" << QByteArray()
                                  << QStringList{"Beta invoice", "gamma", "alpha", drop};
        QTest::newRow("is.true") << "is_read_internal=is.true&order=subject" << QByteArray()
                                 << QStringList{"Beta invoice", drop};
        QTest::newRow("is.null") << "thread_id=is.null" << QByteArray() << QStringList{"Beta invoice"};
        QTest::newRow("not.is.null") << "thread_id=not.is.null&order=subject" << QByteArray()
                                     << QStringList{"alpha", "gamma", drop};
        // Comparing null with t1 is neither true nor false in SQL, so "Beta invoice", which has no
        // thread, is left out and only the t2 message remains.
        QTest::newRow("neq skips null") << "thread_id=neq.t1" << QByteArray() << QStringList{drop};
        // The order of values in the list has no effect on the result. The order clause alone
        // decides it: null, 200, 300.
        QTest::newRow("in") << "thread_id=in.(t2,t1)&order=internal_date.asc.nullsfirst" << QByteArray()
                            << QStringList{"gamma", drop, "alpha"};
        // The quotes keep "Ann, Lee" together as one list item, so the list has two items and not
        // three. The result also shows that subjects sort without regard to case, since a
        // byte-wise sort would put the capital B of "Beta invoice" before "alpha".
        QTest::newRow("in with quoted comma")
            << "from_name=in.(" + encoded(QStringLiteral("\"Ann, Lee\",Bob")) + ")&order=subject" << QByteArray()
            << QStringList{"alpha", "Beta invoice"};
        QTest::newRow("not.in") << "subject=not.in.(alpha,gamma)&order=subject" << QByteArray()
                                << QStringList{"Beta invoice", drop};
        // The asterisk is the wildcard in the URL form of a pattern. The same pattern with like
        // matches nothing, because the stored word is in lower case.
        QTest::newRow("ilike") << "subject=ilike.*INVOICE*" << QByteArray() << QStringList{"Beta invoice"};
        QTest::newRow("like is case-sensitive") << "subject=like.*INVOICE*" << QByteArray() << QStringList{};
        QTest::newRow("like") << "subject=like.Beta*" << QByteArray() << QStringList{"Beta invoice"};
        // Two filters on the same column are combined with AND: 100 fails the first, 300 fails the
        // second, null fails both, and 200 is left.
        QTest::newRow("gte and lt") << "internal_date=gte.200&internal_date=lt.300" << QByteArray()
                                    << QStringList{drop};
        // The date of gamma, 12:00 at +02:00, is 10:00 UTC and so lies after the 09:00 UTC bound.
        // Beta is a day too early and the null date never matches. The bound must be encoded
        // because a bare plus sign in a query decodes to a space, as the next row shows.
        QTest::newRow("time with offset") << "date=gte." + encoded("2024-01-02T09:00:00+00:00") + "&order=subject"
                                          << QByteArray() << QStringList{"alpha", "gamma"};
        QTest::newRow("plus decodes as space")
            << "from_name=eq.Ann,+Lee" << QByteArray() << QStringList{"alpha"};
        QTest::newRow("or") << "or=(internal_date.eq.100,subject.eq.gamma)&order=subject" << QByteArray()
                            << QStringList{"Beta invoice", "gamma"};
        // Of the two messages dated 200 or later, only the one dated 200 is read, so the inner
        // and() yields that message alone. The second branch then adds gamma.
        QTest::newRow("nested and in or")
            << "or=(and(internal_date.gte.200,is_read_internal.is.true),subject.eq.gamma)&order=subject" << QByteArray()
            << QStringList{"gamma", drop};
        QTest::newRow("negated or") << "not.or=(subject.eq.alpha,subject.eq.gamma)&order=subject" << QByteArray()
                                    << QStringList{"Beta invoice", drop};
        // Commas separate the conditions inside or=(), so the quotes are needed here too, or the
        // name would be cut after "Ann".
        QTest::newRow("quoted value in or")
            << "or=(" + encoded(QStringLiteral("from_name.eq.\"Ann, Lee\",from_name.eq.Bob")) + ")&order=subject"
            << QByteArray() << QStringList{"alpha", "Beta invoice"};
        // The value must be compared as plain text. It finds the one message with this subject,
        // and the table is still there for the rows and tests that follow.
        QTest::newRow("injection is data") << "subject=eq." + encoded(drop) << QByteArray() << QStringList{drop};
        // The full order is Beta, the 200 message, alpha, gamma. Skipping one and taking two
        // leaves the middle pair.
        QTest::newRow("limit offset") << "order=internal_date.asc&limit=2&offset=1" << QByteArray()
                                      << QStringList{drop, "alpha"};
        // Range positions count from zero and include both ends, so 1-2 selects the same two rows
        // as limit=2 with offset=1 above.
        QTest::newRow("range header") << "order=internal_date.asc" << QByteArray("1-2")
                                      << QStringList{drop, "alpha"};
        // The two windows intersect: limit=2 allows positions 0 and 1, the header starts at 1, so
        // only position 1 remains. Were the limit counted from the start of the range, alpha would
        // be returned as well.
        QTest::newRow("range meets limit") << "order=internal_date.asc&limit=2" << QByteArray("1-")
                                           << QStringList{drop};
    }

    // No count is requested, so even the rows that cut the result with a limit or a Range header
    // answer 200. The 206 status is covered by countsAndRanges.
    void filtersAndOrder()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, range);
        QFETCH(QStringList, expected);
        HeaderList headers;
        if (!range.isEmpty())
            headers.append({"Range", range});
        const RestReply reply = call(m_reader, "GET", "emails?select=subject&" + query, {}, headers);
        QCOMPARE(reply.status, 200);
        QCOMPARE(subjects(reply.rows()), expected);
    }

    // Columns must arrive as real JSON types: labels as an array rather than a string holding one,
    // and flags as booleans rather than 0 or 1.
    void jsonTypes()
    {
        const RestReply reply = call(m_reader, "GET", "emails?select=labels,is_read_internal,internal_date,thread_id&subject=eq.alpha");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        const QJsonObject row = reply.rows().first().toObject();
        QCOMPARE(row.value("labels").toArray(), (QJsonArray{"INBOX", "work"}));
        QVERIFY(row.value("is_read_internal").isBool());
        // Qt reports any JSON number as a double, so this only rules out a string or null. The
        // next check compares the actual value.
        QVERIFY(row.value("internal_date").isDouble());
        QCOMPARE(row.value("internal_date").toInteger(), 300);
        QCOMPARE(row.value("thread_id").toString(), QStringLiteral("t1"));
    }

    // Two values switch a check off: an empty contentRange skips the header comparison, and -1
    // rows skips the body count, which a HEAD reply or an error object cannot provide.
    void countsAndRanges_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<int>("rows");

        // Content-Range reads first-last/total, with positions counted from zero and inclusive, so
        // all four messages give 0-3/4.
        QTest::newRow("all counted") << QByteArray("GET") << "" << QByteArray("count=exact") << QByteArray() << 200
                                     << QByteArray("0-3/4") << 4;
        // The status becomes 206 only when an exact count shows that the window leaves rows out.
        // The next case sends the same limit without a count and gets 200, with an asterisk in
        // place of the total.
        QTest::newRow("partial is 206") << QByteArray("GET") << "limit=2" << QByteArray("count=exact") << QByteArray()
                                        << 206 << QByteArray("0-1/4") << 2;
        QTest::newRow("uncounted") << QByteArray("GET") << "limit=2" << QByteArray() << QByteArray() << 200
                                   << QByteArray("0-1/*") << 2;
        QTest::newRow("open range") << QByteArray("GET") << "" << QByteArray("count=exact") << QByteArray("2-") << 206
                                    << QByteArray("2-3/4") << 2;
        // An empty window has no first or last position, so an asterisk replaces them. The total
        // is still 4, which makes the answer partial. In the "empty" case below the total itself
        // is 0, and the status stays 200.
        QTest::newRow("limit 0") << QByteArray("GET") << "limit=0" << QByteArray("count=exact") << QByteArray() << 206
                                 << QByteArray("*/4") << 0;
        // The unread messages are alpha and gamma, hence 0-1/2. A HEAD request reports the count
        // in the header and sends no body.
        QTest::newRow("filtered head") << QByteArray("HEAD") << "is_read_internal=eq.false"
                                       << QByteArray("count=exact") << QByteArray() << 200 << QByteArray("0-1/2") << -1;
        QTest::newRow("empty") << QByteArray("GET") << "subject=eq.none" << QByteArray("count=exact") << QByteArray()
                               << 200 << QByteArray("*/0") << 0;
        // Starting at position 9 of four rows is an error, while a filter that matches nothing is
        // not.
        QTest::newRow("offset beyond") << QByteArray("GET") << "offset=9" << QByteArray("count=exact") << QByteArray()
                                       << 416 << QByteArray() << -1;
    }

    void countsAndRanges()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(int, rows);
        HeaderList headers;
        if (!prefer.isEmpty())
            headers.append({"Prefer", prefer});
        if (!range.isEmpty())
            headers.append({"Range", range});
        // An empty query leaves a trailing ampersand on the URL, which the server has to accept,
        // as in the "all counted" case.
        const RestReply reply = call(m_reader, method, "emails?select=id&" + query, {}, headers);
        QCOMPARE(reply.status, status);
        if (!contentRange.isEmpty())
            QCOMPARE(reply.header("Content-Range"), contentRange);
        if (status == 416)
            QCOMPARE(reply.code(), QStringLiteral("PGRST103"));
        if (method == "HEAD")
            QVERIFY(reply.body.isEmpty());
        else if (rows >= 0)
            QCOMPARE(reply.rows().size(), rows);
    }

    // The thread t1 holds two messages, alpha and gamma. Both too few and too many rows must give
    // the same 406.
    void singleObject_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("subject");

        QTest::newRow("one row") << "subject=eq.gamma" << 200 << "gamma";
        QTest::newRow("no row") << "subject=eq.none" << 406 << "";
        QTest::newRow("many rows") << "thread_id=eq.t1" << 406 << "";
    }

    // The Accept header asks for a bare object instead of an array, which is only possible when
    // exactly one row matches.
    void singleObject()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, subject);
        const RestReply reply = call(m_reader, "GET", "emails?select=subject&" + query, {},
                                     {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(reply.status, status);
        if (status == 200) {
            QVERIFY(reply.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
            QCOMPARE(reply.json().toObject().value("subject").toString(), subject);
        } else {
            const QJsonObject error = reply.json().toObject();
            QCOMPARE(error.value("code").toString(), QStringLiteral("PGRST116"));
            // The keys must be present even when they have no content; contains() is satisfied by
            // a null value.
            for (const char *key : {"message", "details", "hint"})
                QVERIFY2(error.contains(QLatin1String(key)), key);
        }
    }

    // Every case is sent by m_reader, a valid signed-in user, so the refusal comes from the
    // request itself and not from the credentials.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        QTest::newRow("unknown table") << QByteArray("GET") << "nowhere" << QByteArray() << 404 << "PGRST205";
        // A table that exists but is not offered gets the same status and code as one that does
        // not exist.
        QTest::newRow("internal table") << QByteArray("GET") << "auth_users" << QByteArray() << 404 << "PGRST205";
        QTest::newRow("unknown select column") << QByteArray("GET") << "emails?select=id,nope" << QByteArray() << 400
                                               << "42703";
        QTest::newRow("unknown filter column") << QByteArray("GET") << "emails?nope=eq.1" << QByteArray() << 400
                                               << "42703";
        QTest::newRow("unknown order column") << QByteArray("GET") << "emails?order=nope.desc" << QByteArray() << 400
                                              << "42703";
        QTest::newRow("statement in table name") << QByteArray("GET") << "emails" + encoded(";DROP TABLE emails")
                                                 << QByteArray() << 404 << "PGRST205";
        // The select list has a grammar of its own, so this text fails as a parse error, PGRST100.
        // In the order clause below, the similar text is taken as a column name and fails as an
        // unknown column, 42703.
        QTest::newRow("statement in select") << QByteArray("GET") << "emails?select=" + encoded("id;DROP TABLE emails")
                                             << QByteArray() << 400 << "PGRST100";
        QTest::newRow("statement in order") << QByteArray("GET") << "emails?order=" + encoded("id;DROP TABLE emails")
                                            << QByteArray() << 400 << "42703";
        // The text stands where a column name belongs, so it is looked up as one name and not
        // found.
        QTest::newRow("statement as column") << QByteArray("GET") << "emails?" + encoded("id) OR (1=1") + "=eq.1"
                                             << QByteArray() << 400 << "42703";
        QTest::newRow("unknown operator") << QByteArray("GET") << "emails?subject=eqq.1" << QByteArray() << 400
                                          << "PGRST100";
        QTest::newRow("unbalanced in") << QByteArray("GET") << "emails?subject=in.(a,b" << QByteArray() << 400
                                       << "PGRST100";
        QTest::newRow("not a number") << QByteArray("GET") << "emails?internal_date=eq.soon" << QByteArray() << 400
                                      << "22P02";
        // Embedding needs a link between the two tables. Plans can be embedded from user_plans, as
        // the embedding test does, but not from emails.
        QTest::newRow("no relationship") << QByteArray("GET") << "emails?select=id,plans(*)" << QByteArray() << 400
                                         << "PGRST200";
        QTest::newRow("unknown body column") << QByteArray("POST") << "emails" << QByteArray(R"({"nope":1})") << 400
                                             << "PGRST204";
        QTest::newRow("mistyped body value") << QByteArray("POST") << "emails"
                                             << QByteArray(R"({"internal_date":"soon"})") << 400 << "22P02";
        // An update or delete without a filter is refused outright rather than applied to all of
        // the user's own rows.
        QTest::newRow("unfiltered update") << QByteArray("PATCH") << "emails" << QByteArray(R"({"subject":"z"})")
                                           << 400 << "21000";
        QTest::newRow("unfiltered delete") << QByteArray("DELETE") << "emails" << QByteArray() << 400 << "21000";
        // The plans table can be read, since embedding() gets a plan name from it, but users
        // cannot write to it.
        QTest::newRow("read-only table") << QByteArray("POST") << "plans" << QByteArray(R"({"id":"x","name":"x"})")
                                         << 403 << "42501";
        QTest::newRow("broken json") << QByteArray("POST") << "emails" << QByteArray("{\"subject\":") << 400
                                     << "PGRST102";
    }

    // Sends each bad request and checks the status, the code and the shape of the error body, then
    // counts the reader's messages again.
    void errors()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const RestReply reply = call(m_reader, method, path, body);
        QCOMPARE(reply.status, status);
        const QJsonObject error = reply.json().toObject();
        QCOMPARE(error.value("code").toString(), code);
        // This fixes the exact set of keys, not just a minimum. QJsonObject returns its keys
        // sorted, so the expected list has to be in alphabetical order.
        QCOMPARE(error.keys(), (QStringList{"code", "details", "hint", "message"}));
        QVERIFY(!error.value("message").toString().isEmpty());
        // Nothing was written by a refused request.
        QCOMPARE(call(m_reader, "GET", "emails?select=id").rows().size(), 4);
    }

    // The words project, url, user, forged and expired are markers that the test replaces with
    // real values; any other apikey is sent as written. An empty code or -1 rows means that part
    // of the reply is not checked.
    void tokensAndKeys_data()
    {
        QTest::addColumn<QByteArray>("apikey");
        QTest::addColumn<QByteArray>("bearer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");

        QTest::newRow("user") << QByteArray("project") << QByteArray("user") << 200 << "" << 4;
        // The project key as bearer is a valid anonymous identity, so the answer is 200 with no
        // rows, not an error. Leaving the bearer out has the same result.
        QTest::newRow("anonymous sees nothing") << QByteArray("project") << QByteArray("project") << 200 << "" << 0;
        QTest::newRow("no bearer is anonymous") << QByteArray("project") << QByteArray() << 200 << "" << 0;
        // A bad signature and an expired token share the 401 status, so the code is what lets a
        // client tell them apart.
        QTest::newRow("forged token") << QByteArray("project") << QByteArray("forged") << 401 << "PGRST301" << -1;
        QTest::newRow("expired token") << QByteArray("project") << QByteArray("expired") << 401 << "PGRST303" << -1;
        QTest::newRow("no api key") << QByteArray() << QByteArray("user") << 401 << "" << -1;
        QTest::newRow("api key in the url") << QByteArray("url") << QByteArray("user") << 200 << "" << 4;
        QTest::newRow("wrong api key") << QByteArray("sb_publishable_wrong") << QByteArray("user") << 401 << "" << -1;
    }

    // Builds the request by hand instead of using call(), which would add the valid project key to
    // every request.
    void tokensAndKeys()
    {
        QFETCH(QByteArray, apikey);
        QFETCH(QByteArray, bearer);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(int, rows);
        const QByteArray project = m_sandbox.anonKey().toUtf8();
        HeaderList headers;
        if (!apikey.isEmpty() && apikey != "url")
            headers.append({"apikey", apikey == "project" ? project : apikey});
        // The forged and expired markers give an empty token at this point and are filled in by
        // the two blocks below.
        QByteArray token = bearer == "project" ? project : bearer == "user" ? m_reader.token : QByteArray();
        if (bearer == "forged") {
            token = m_reader.token;
            // The signature follows the last dot of the token, and this swaps its second character
            // for a different one. The final character would be a poor choice, because in
            // base64url some of its bits may be unused and a change there could decode to the same
            // signature.
            token[token.lastIndexOf('.') + 2] = token[token.lastIndexOf('.') + 2] == 'A' ? 'B' : 'A';
        }
        if (bearer == "expired") {
            token = m_sandbox.expiredSession(m_reader.email, kPassword).value("access_token").toString().toUtf8();
            // With an empty token no Authorization header would be sent, and the case would
            // quietly test an anonymous request instead of an expired one.
            QVERIFY2(!token.isEmpty(), qPrintable(m_sandbox.errorString()));
        }
        if (!token.isEmpty())
            headers.append({"Authorization", "Bearer " + token});
        QString path = m_sandbox.authUrl() + "/rest/v1/emails?select=id";
        if (apikey == "url")
            path += "&apikey=" + encoded(m_sandbox.anonKey());
        const RestReply reply = exchange(m_network, "GET", QUrl(path), headers);
        QCOMPARE(reply.status, status);
        if (!code.isEmpty())
            QCOMPARE(reply.code(), code);
        if (rows >= 0)
            QCOMPARE(reply.rows().size(), rows);
    }

    // Checks ownership from both sides: another user can neither see nor change a row, and no one
    // can write a row that would belong to someone else.
    void rowsStayWithTheirOwner()
    {
        const User owner = newUser();
        const User other = newUser();
        const QJsonArray mine = insert(owner, "emails", R"({"subject":"private"})");
        const QString id = mine.first().toObject().value("id").toString();
        // The request body names no owner, so the server has filled in user_id from the token.
        QCOMPARE(mine.first().toObject().value("user_id").toString(), owner.email);

        QCOMPARE(call(other, "GET", "emails?select=id").rows().size(), 0);
        QCOMPARE(call(other, "GET", "emails?select=id&id=eq." + id).rows().size(), 0);
        // Rows of other users are invisible rather than forbidden, so the filter matches nothing
        // and the write succeeds on zero rows with 204. The status proves nothing by itself, which
        // is why the owner reads the row again afterwards.
        QCOMPARE(call(other, "PATCH", "emails?id=eq." + id, R"({"subject":"stolen"})").status, 204);
        QCOMPARE(call(other, "DELETE", "emails?id=eq." + id).status, 204);
        const RestReply after = call(owner, "GET", "emails?select=subject&id=eq." + id);
        QCOMPARE(subjects(after.rows()), QStringList{"private"});

        // Writing a row for someone else, or pointing a link at their row, breaks the row rules.
        const RestReply forged = call(other, "POST", "emails", QJsonDocument(QJsonObject{{"user_id", owner.email}}).toJson());
        QCOMPARE(forged.status, 403);
        QCOMPARE(forged.code(), QStringLiteral("42501"));
        // The tag belongs to the user who makes the request, so the email is the only foreign end
        // of the link and must be the cause of the refusal.
        const QString otherTag = insert(other, "tags", R"({"name":"mine"})").first().toObject().value("id").toString();
        const RestReply link = call(other, "POST", "email_tags",
                                    QJsonDocument(QJsonObject{{"email_id", id}, {"tag_id", otherTag}}).toJson());
        QCOMPARE(link.status, 403);
        QCOMPARE(link.code(), QStringLiteral("42501"));
        // The owner may change this row, but the row as it would be after the update belongs to
        // someone else, so the update is refused. The final count shows that the row is still the
        // owner's.
        const RestReply moved = call(owner, "PATCH", "emails?id=eq." + id,
                                     QJsonDocument(QJsonObject{{"user_id", other.email}}).toJson());
        QCOMPARE(moved.status, 403);
        QCOMPARE(call(owner, "GET", "emails?select=id").rows().size(), 1);
    }

    // Ids are only known at run time, so the braces mark places that the test fills in. An
    // expected array must equal the whole reply, while an expected object lists only the keys to
    // compare in the first row.
    void embedding_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("expected");

        // Each link points to a single tag, so the tag is embedded as an object. Read from the
        // tag's side, as in "one-to-many array", the links come as an array.
        QTest::newRow("many-to-one object")
            << "email_tags?select=tags(name)&email_id=eq.{beta}" << QByteArray(R"([{"tags":{"name":"work-x"}}])");
        QTest::newRow("fully encoded select")
            << "email_tags?select=" + encoded("tags(name)") + "&email_id=eq.{beta}"
            << QByteArray(R"([{"tags":{"name":"work-x"}}])");
        QTest::newRow("inner join filter")
            << "email_tags?select=email_id,tags!inner(name)&tags.name=eq.todo-x"
            << QByteArray(R"([{"email_id":"{alpha}","tags":{"name":"todo-x"}}])");
        QTest::newRow("embed filter keeps parents")
            << "email_tags?select=tags(name)&tags.name=eq.todo-x&email_id=eq.{beta}" << QByteArray(R"([{"tags":null}])");
        QTest::newRow("one-to-many array")
            << "tags?select=name,email_tags(email_id)&name=eq.todo-x"
            << QByteArray(R"([{"name":"todo-x","email_tags":[{"email_id":"{alpha}"}]}])");
        // The order applies to the embedded rows and not to the tags. Which of the two ids is
        // larger differs between runs, so {hi} and {lo} are settled in the test.
        QTest::newRow("ordered embedded array")
            << "tags?select=name,email_tags(email_id)&name=eq.work-x&email_tags.order=email_id.desc"
            << QByteArray(R"([{"name":"work-x","email_tags":[{"email_id":"{hi}"},{"email_id":"{lo}"}]}])");
        // No tag is linked to gamma. An empty to-many embed is an empty array, whereas an empty
        // to-one embed is null.
        QTest::newRow("empty array") << "emails?select=subject,email_tags(tag_id)&subject=eq.gamma"
                                     << QByteArray(R"([{"subject":"gamma","email_tags":[]}])");
        // The alias replaces the table name as the key. The insert does not set is_excluded, so
        // false is what the server stores by default.
        QTest::newRow("aliased embed") << "suggestion_emails?select=is_excluded,mail:emails(subject)"
                                       << QByteArray(R"([{"is_excluded":false,"mail":{"subject":"alpha"}}])");
        QTest::newRow("star and embed") << "suggestion_emails?select=*,emails(subject)&limit=1"
                                        << QByteArray(R"({"emails":{"subject":"alpha"}})");
        // The test never inserts into user_plans: a new user already has a row there with the free
        // plan.
        QTest::newRow("shared reference table") << "user_plans?select=plan_id,plans(name)"
                                                << QByteArray(R"([{"plan_id":"free","plans":{"name":"Free"}}])");
    }

    void embedding()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, expected);
        const User user = newUser();
        const QJsonArray mail = insert(user, "emails", R"([{"subject":"alpha"},{"subject":"beta"},{"subject":"gamma"}])");
        const QJsonArray tags = insert(user, "tags", R"([{"name":"work-x"},{"name":"todo-x"}])");
        const auto tagId = [&](int i) { return tags.at(i).toObject().value("id").toString(); };
        const QString alpha = idOf(mail, "alpha");
        const QString beta = idOf(mail, "beta");
        insert(user, "email_tags",
               QJsonDocument(QJsonArray{QJsonObject{{"email_id", alpha}, {"tag_id", tagId(0)}},
                                        QJsonObject{{"email_id", alpha}, {"tag_id", tagId(1)}},
                                        QJsonObject{{"email_id", beta}, {"tag_id", tagId(0)}}})
                   .toJson());
        const QString suggestion = insert(user, "suggestions", R"({"title":"Move"})").first().toObject().value("id").toString();
        insert(user, "suggestion_emails",
               QJsonDocument(QJsonObject{{"suggestion_id", suggestion}, {"email_id", alpha}}).toJson());

        query.replace("{alpha}", alpha).replace("{beta}", beta);
        // The larger id stands for {hi} and the smaller for {lo}. QString compares by character
        // code, so the server must order ids the same way for the descending case to match.
        expected.replace("{alpha}", alpha.toUtf8())
            .replace("{hi}", std::max(alpha, beta).toUtf8())
            .replace("{lo}", std::min(alpha, beta).toUtf8());
        const RestReply reply = call(user, "GET", query);
        QCOMPARE(reply.status, 200);
        // The shape of the expected text decides how strict the comparison is: an array is
        // compared in full, an object key by key.
        const QJsonValue want = QJsonDocument::fromJson(expected).isArray()
                                    ? QJsonValue(QJsonDocument::fromJson(expected).array())
                                    : QJsonValue(QJsonDocument::fromJson(expected).object());
        if (want.isArray()) {
            QCOMPARE(reply.json(), want);
        } else {
            // A partial expectation: the listed keys of the first row.
            const QJsonObject first = reply.rows().first().toObject();
            for (const QString &key : want.toObject().keys())
                QCOMPARE(first.value(key), want.toObject().value(key));
            // The star must still bring the table's own columns when an embed stands next to it.
            QVERIFY(first.contains("suggestion_id"));
        }
    }

    // Follows the same link through a plain insert, a repeated insert and an insert that ignores
    // duplicates, then does the same for the merging kind of upsert on user_states.
    void uniquePairsAndUpserts()
    {
        const User user = newUser();
        const QString email = insert(user, "emails", R"({"subject":"tagged"})").first().toObject().value("id").toString();
        const QString tag = insert(user, "tags", R"({"name":"pair"})").first().toObject().value("id").toString();
        const QByteArray pair = QJsonDocument(QJsonObject{{"email_id", email}, {"tag_id", tag}}).toJson();

        QCOMPARE(call(user, "POST", "email_tags", pair).status, 201);
        // The same bytes are sent again. Each pair of email and tag may exist only once, and the
        // details must contain the email id so that the message points to the colliding row.
        const RestReply duplicate = call(user, "POST", "email_tags", pair);
        QCOMPARE(duplicate.status, 409);
        QCOMPARE(duplicate.code(), QStringLiteral("23505"));
        QVERIFY(duplicate.json().toObject().value("details").toString().contains(email));

        const RestReply ignored = call(user, "POST", "email_tags?on_conflict=email_id,tag_id", pair,
                                       {{"Prefer", "resolution=ignore-duplicates,return=representation"}});
        // The status is the same as for a real insert. That nothing was stored shows only in the
        // empty representation and in the count, which stays at one.
        QCOMPARE(ignored.status, 201);
        QCOMPARE(ignored.rows().size(), 0);
        QCOMPARE(call(user, "GET", "email_tags?select=id").rows().size(), 1);

        // Every user starts with a state row: a plain insert collides, an upsert merges.
        const RestReply again = call(user, "POST", "user_states", R"({"focused_suggestion_id":"s1"})");
        // The body gives no user_id, so the collision shows that the server fills in the owner
        // before it checks uniqueness.
        QCOMPARE(again.status, 409);
        QCOMPARE(again.code(), QStringLiteral("23505"));
        const RestReply merged = call(user, "POST", "user_states?on_conflict=user_id",
                                      QJsonDocument(QJsonObject{{"user_id", user.email}, {"focused_suggestion_id", "s2"}}).toJson(),
                                      {{"Prefer", "resolution=merge-duplicates, return=representation"}});
        // An upsert that updates an existing row answers 200, while an insert answers 201. The
        // space after the comma in the Prefer header must not matter, since the earlier request is
        // written without one.
        QCOMPARE(merged.status, 200);
        QCOMPARE(merged.rows().first().toObject().value("focused_suggestion_id").toString(), QStringLiteral("s2"));
        QVERIFY(merged.header("Preference-Applied").contains("resolution=merge-duplicates"));
        // A single row with s2 shows that the merge changed the existing row instead of adding
        // another, and that the refused s1 left no trace.
        QCOMPARE(call(user, "GET", "user_states?select=focused_suggestion_id").json(),
                 QJsonValue(QJsonArray{QJsonObject{{"focused_suggestion_id", "s2"}}}));

        // Subjects need not be unique, so the column cannot serve as a conflict target, even
        // though no row collides here.
        const RestReply noTarget = call(user, "POST", "emails?on_conflict=subject", R"({"subject":"x"})",
                                        {{"Prefer", "resolution=merge-duplicates"}});
        QCOMPARE(noTarget.status, 400);
        QCOMPARE(noTarget.code(), QStringLiteral("42P10"));
    }

    // The remaining column is how many of the user's two messages exist after the request.
    void writesAnswerAsAsked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("remaining");

        QTest::newRow("patch minimal") << QByteArray("PATCH") << QByteArray() << false << 204 << 2;
        QTest::newRow("patch representation") << QByteArray("PATCH") << QByteArray("return=representation") << false << 200 << 2;
        QTest::newRow("delete minimal") << QByteArray("DELETE") << QByteArray() << false << 204 << 1;
        QTest::newRow("delete representation") << QByteArray("DELETE") << QByteArray("return=representation") << false << 200 << 1;
        // The filter for this case matches both messages, but the client asked for a single
        // object. The 406 must also undo the delete, so both are still there.
        QTest::newRow("single delete rolls back") << QByteArray("DELETE") << QByteArray("return=representation") << true << 406 << 2;
        // The request is answered like a normal delete with 204, but the change is discarded at
        // the end and both messages remain.
        QTest::newRow("rollback preference") << QByteArray("DELETE") << QByteArray("tx=rollback") << false << 204 << 2;
    }

    void writesAnswerAsAsked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, prefer);
        QFETCH(bool, single);
        QFETCH(int, status);
        QFETCH(int, remaining);
        const User user = newUser();
        insert(user, "emails", R"([{"subject":"one","thread_id":"t"},{"subject":"two","thread_id":"u"}])");
        HeaderList headers;
        if (!prefer.isEmpty())
            headers.append({"Prefer", prefer});
        if (single)
            headers.append({QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")});
        // Both subjects differ from "none", so the single case hits two rows. The other cases hit
        // only "one", the message in thread t.
        const QString target = single ? "emails?subject=neq.none" : "emails?thread_id=eq.t";
        const RestReply reply = call(user, method, target, method == "PATCH" ? R"({"is_starred":true})" : "", headers);
        QCOMPARE(reply.status, status);
        if (status == 204)
            QVERIFY(reply.body.isEmpty());
        // Only the cases that ask for a representation answer 200, and the body must list just the
        // affected message, not the one left alone.
        if (status == 200)
            QCOMPARE(subjects(reply.rows()), QStringList{"one"});
        QCOMPARE(call(user, "GET", "emails?select=id").rows().size(), remaining);
        // A 406 or a rollback leaves the data as it was. Of the cases that do change something,
        // only a PATCH stars a message, so one starred row is expected there and none after a
        // delete.
        const bool changed = status != 406 && !prefer.contains("rollback");
        const int starred = call(user, "GET", "emails?select=id&is_starred=is.true").rows().size();
        QCOMPARE(starred, method == "PATCH" && changed ? 1 : 0);
    }

    // An empty counter means that no counter may move. The {me} in a path is replaced by the new
    // user's email.
    void writesRaiseNotificationCounters_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("counter");

        QTest::newRow("email insert") << QByteArray("POST") << "emails" << QByteArray(R"({"subject":"n"})")
                                      << "emails_version";
        QTest::newRow("suggestion insert") << QByteArray("POST") << "suggestions" << QByteArray(R"({"title":"n"})")
                                           << "suggestions_version";
        QTest::newRow("state update") << QByteArray("PATCH") << "user_states?user_id=eq.{me}"
                                      << QByteArray(R"({"focused_suggestion_id":null})") << "user_state_version";
        QTest::newRow("tags raise nothing") << QByteArray("POST") << "tags" << QByteArray(R"({"name":"n"})") << "";
        // The update succeeds but matches no message, so the counter must follow the rows changed
        // and not the requests received.
        QTest::newRow("no row, no raise") << QByteArray("PATCH") << "emails?id=eq.none"
                                          << QByteArray(R"({"subject":"n"})") << "";
    }

    // Reads the user's counters before and after one write and compares the differences, so the
    // starting values do not matter.
    void writesRaiseNotificationCounters()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, counter);
        const User user = newUser();
        const QString counters = "user_notifications?select=emails_version,suggestions_version,user_state_version";
        // first() needs a row to be there, so this depends on every new user already having a
        // user_notifications row.
        const QJsonObject before = call(user, "GET", counters).rows().first().toObject();
        const RestReply write = call(user, method, path.replace("{me}", user.email), body);
        QVERIFY2(write.status < 300, write.body.constData());
        const QJsonObject after = call(user, "GET", counters).rows().first().toObject();
        QCOMPARE(after.keys(), before.keys());
        // Every counter is checked and not just the expected one: it must rise by exactly one, and
        // the others must not move at all.
        for (const QString &key : before.keys()) {
            const qint64 raised = after.value(key).toInteger() - before.value(key).toInteger();
            QCOMPARE(raised, key == counter ? 1 : 0);
        }
    }

    // Reads a mailbox of 10000 messages in one request without a limit, to show that the server
    // does not cap the result. The default timeout of call(), 10 seconds, applies.
    void largeReadAnswersEveryRow()
    {
        // How long the read takes is measured by bench_sandbox.
        // A generated mailbox: realistic row sizes, and bodies in the rows that a list read skips.
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("bulk"));
        QVERIFY2(!m_sandbox.createUser(email, kPassword, QStringLiteral("10000")).isEmpty(),
                 qPrintable(m_sandbox.errorString()));
        // Signs in by hand because newUser() always creates an empty mailbox.
        const User user{email, m_sandbox.signIn(email, kPassword).value("access_token").toString().toUtf8()};
        // These are 32 columns, the number checked below. A column added here must be counted
        // there too.
        const QString columns = QStringLiteral(
            "id,provider_message_id,thread_id,subject,snippet,from_email,from_name,to_emails,cc_emails,bcc_emails,"
            "date,internal_date,labels,is_read_server,is_read_internal,is_starred,is_inbox,is_draft,is_sent,"
            "created_internal,in_reply_to,has_attachments,attachment_count,attachments,synced_at,board_id,"
            "board_position,user_id,provider,send_status,send_error,send_attempted_at");
        const RestReply reply = call(user, "GET", "emails?select=" + columns + "&order=internal_date.desc");
        QCOMPARE(reply.status, 200);
        const QJsonArray read = reply.rows();
        QCOMPARE(read.size(), 10000);
        QCOMPARE(read.first().toObject().keys().size(), 32);
        QVERIFY(read.first().toObject().value("to_emails").isArray());
        // Only the two ends are compared, which is enough to notice a result in ascending order.
        // Equal dates are allowed.
        QVERIFY(read.first().toObject().value("internal_date").toInteger()
                >= read.last().toObject().value("internal_date").toInteger());
    }
};

// Runs the tests with a QCoreApplication, which provides the event loop that the network classes
// need without requiring a display.
QTEST_GUILESS_MAIN(TestSandboxTables)
#include "tst_sandbox_tables.moc"
