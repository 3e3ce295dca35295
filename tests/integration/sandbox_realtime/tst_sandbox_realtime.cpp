// The sandbox's Realtime socket over a real WebSocket, in both serializer versions: joins and
// their replies, change pushes limited to the token's rows, tokens, leaving, junk frames and the
// fault switches.

#include "fixtures/sandbox_instance.h"
#include "phoenix_peer.h"
#include "rest_exchange.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using tarvexa::testing::SandboxInstance;

namespace {

// newUser, signIn and the expired-token case use this one password for every account, so an email
// is all a test needs to sign a user in again later.
const QString kPassword = QStringLiteral("realtime-pass-1");

// The filter key is left out when there is no filter, rather than sent empty.
// joinReplyEchoesBindings compares the server's echo with this object key by key, so an extra
// empty entry would change what is sent and what is expected back.
QJsonObject binding(const QString &event, const QString &table, const QString &filter = {})
{
    QJsonObject entry{{"event", event}, {"schema", "public"}, {"table", table}};
    if (!filter.isEmpty())
        entry.insert("filter", filter);
    return entry;
}

// Matches on the event name alone, not on topic, table or change type. Tests that listen to
// several tables or topics have to tell the pushes apart by their ids, data or topic afterwards.
bool isChange(const PhoenixFrame &frame)
{
    return frame.event == QStringLiteral("postgres_changes");
}

// A frame without data, such as the empty one from a timed-out wait, gives an empty object. The
// comparisons that follow then fail with a readable difference.
QJsonObject changeData(const PhoenixFrame &frame)
{
    return frame.payload.value("data").toObject();
}

} // namespace

// One sandbox process serves the whole run, and tests are kept apart by creating new users instead
// of clearing tables. Faults and the token clock, however, are global to that sandbox, so a test
// that changes them affects whatever runs next unless cleanup puts them back.
class TestSandboxRealtime : public QObject
{
    Q_OBJECT

private:
    struct User
    {
        QString email;
        QString token;
    };

    // Creates an account under a unique email and signs it in. Rows carry that email as user_id,
    // which is why tests can filter and compare on user.email. A failure aborts the whole run
    // through qFatal, because QVERIFY cannot be used in a function that returns a value.
    User newUser()
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("realtime"));
        if (m_sandbox.createUser(email, kPassword, QStringLiteral("empty")).isEmpty())
            qFatal("createUser failed: %s", qPrintable(m_sandbox.errorString()));
        return {email, signIn(email)};
    }

    // Gives an empty string when the answer has no access_token. Calling it again for the same
    // user yields another token, which the token replacement tests depend on.
    QString signIn(const QString &email)
    {
        return m_sandbox.signIn(email, kPassword).value(QStringLiteral("access_token")).toString();
    }

    // Takes host and port from the auth address and changes just the scheme and query. The key
    // passes through encoded() so that characters with a meaning in a query string survive.
    QUrl socketUrl() const
    {
        QUrl url(m_sandbox.authUrl() + QStringLiteral("/realtime/v1/websocket"));
        url.setScheme(QStringLiteral("ws"));
        url.setQuery(QStringLiteral("apikey=") + encoded(m_sandbox.anonKey()));
        return url;
    }

    // Runs one REST call as the given user: the apikey header names the project, the bearer token
    // names the user. The Prefer header asks for the written rows in the answer, without which
    // insertEmail would have no id to read.
    RestReply rest(const User &user, const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {})
    {
        return exchange(m_network, method, QUrl(m_sandbox.authUrl() + QStringLiteral("/rest/v1/") + pathAndQuery),
                        {{"apikey", m_sandbox.anonKey().toUtf8()},
                         {"Authorization", "Bearer " + user.token.toUtf8()},
                         {"Prefer", "return=representation"}},
                        body);
    }

    // Inserts one row owned by the token's user and returns the id the server gave it. Anything
    // but 201 aborts the run, so callers can use the id unchecked.
    QString insertEmail(const User &user, const QString &subject)
    {
        const RestReply reply = rest(user, "POST", "emails", QJsonDocument(QJsonObject{{"subject", subject}}).toJson());
        if (reply.status != 201)
            qFatal("insert failed: %d %s", reply.status, reply.body.constData());
        return reply.rows().first().toObject().value("id").toString();
    }

    // A peer joined to one topic with the given bindings; fails the test when the join fails.
    std::unique_ptr<PhoenixPeer> subscribed(const QString &vsn, const User &user, const QString &topic,
                                            const QJsonArray &bindings)
    {
        // Every failed step returns null instead of failing the test here, so callers must check
        // the pointer with QVERIFY before using it.
        auto peer = std::make_unique<PhoenixPeer>(vsn);
        if (!peer->open(socketUrl()))
            return nullptr;
        const QString ref = peer->join(topic, bindings, user.token);
        const PhoenixFrame reply = peer->waitForReply(ref);
        if (reply.payload.value("status").toString() != QStringLiteral("ok"))
            return nullptr;
        // Waiting for the system frame has two uses. The subscription is known to be running
        // before the test writes anything, and this frame is used up, so a later wait for a system
        // event finds a new one.
        if (peer->waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("system"); }).topic.isEmpty())
            return nullptr;
        return peer;
    }

    // The `exp` of the token the sandbox holds for the user's one channel; -1 without one.
    qint64 heldTokenEnd(const QString &email)
    {
        const QJsonArray held = m_sandbox.realtimeChannels(email);
        // Two or more channels also give -1, since it would be unclear whose token is meant.
        // Callers compare the result with a positive time, so -1 fails their check.
        return held.size() == 1 ? held.at(0).toObject().value("token_expires_at").toInteger() : -1;
    }

    // The object replaces the faults set before, it does not add to them: refusedJoins and
    // droppedSockets pass an empty object and expect normal service again.
    bool setFaults(const QJsonObject &faults) { return m_sandbox.setSwitch(QStringLiteral("realtime_faults"), faults); }

    SandboxInstance m_sandbox;
    QNetworkAccessManager m_network;

private Q_SLOTS:
    // When this fails, Qt Test skips all the test functions, so none of them has to check that the
    // sandbox is running.
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    // Qt Test calls this after each test function and each data row, also after a failed one.
    // Without it the 600 ms idle timeout, the push delay or a shifted token clock would carry over
    // into the next test.
    void cleanup()
    {
        QVERIFY(setFaults({}));
        QVERIFY(m_sandbox.setTokenClockOffset(0));
    }

    // These two rows also feed heartbeatIsAnswered and changesReachOnlyTheirOwner, so a row added
    // here runs in all three tests.
    void joinReplyEchoesBindings_data()
    {
        QTest::addColumn<QString>("vsn");
        QTest::newRow("1.0.0") << "1.0.0";
        QTest::newRow("2.0.0") << "2.0.0";
    }

    void joinReplyEchoesBindings()
    {
        QFETCH(QString, vsn);
        const User user = newUser();
        // One binding has a filter and one has none, so the echo is checked for both shapes.
        const QJsonArray bindings{binding("UPDATE", "user_notifications", "user_id=eq." + user.email),
                                  binding("*", "emails")};
        PhoenixPeer peer(vsn);
        QVERIFY(peer.open(socketUrl()));
        const QString ref = peer.join("realtime:notifications-" + user.email, bindings, user.token);
        const PhoenixFrame reply = peer.waitForReply(ref);
        QCOMPARE(reply.topic, "realtime:notifications-" + user.email);
        QCOMPARE(reply.payload.value("status").toString(), QStringLiteral("ok"));
        // Version 1.0.0 sends objects, and there the reply must leave the join_ref key out
        // altogether. Version 2.0.0 sends arrays with a fixed place for the join ref, so it must
        // hold the ref the join was sent with.
        if (vsn == QStringLiteral("1.0.0"))
            QVERIFY(!reply.hasJoinRefKey);
        else
            QCOMPARE(reply.joinRef, QJsonValue(ref));

        const QJsonArray echoed = reply.payload.value("response").toObject().value("postgres_changes").toArray();
        QCOMPARE(echoed.size(), bindings.size());
        QSet<qint64> ids;
        // The echo must list the bindings in the order they were sent, because other tests find an
        // id by its position. Each entry is the sent binding plus an id, so the id is checked,
        // collected and removed before the comparison. The set drops duplicates, so its size
        // equals the number of bindings only when all ids differ.
        for (qsizetype i = 0; i < echoed.size(); ++i) {
            QJsonObject entry = echoed.at(i).toObject();
            QVERIFY(entry.value("id").isDouble());
            QVERIFY(entry.value("id").toInteger() >= 0);
            ids.insert(entry.value("id").toInteger());
            entry.remove("id");
            QCOMPARE(entry, bindings.at(i).toObject());
        }
        QCOMPARE(ids.size(), bindings.size());

        // This frame is a push and answers no request, hence the null ref. Its channel is the
        // topic without the realtime: prefix, so realtime:notifications-x is reported as
        // notifications-x.
        const PhoenixFrame system = peer.waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("system"); });
        QCOMPARE(system.ref, QJsonValue(QJsonValue::Null));
        QCOMPARE(system.payload,
                 (QJsonObject{{"channel", "notifications-" + user.email},
                              {"extension", "postgres_changes"},
                              {"message", "Subscribed to PostgreSQL"},
                              {"status", "ok"}}));

        // The ids are a function of the binding, so a rejoin elsewhere gets the same ones.
        PhoenixPeer again(vsn == QStringLiteral("1.0.0") ? QStringLiteral("2.0.0") : QStringLiteral("1.0.0"));
        // The second peer differs in serializer, socket and topic but sends equal bindings, and
        // the whole arrays are compared, ids included.
        QVERIFY(again.open(socketUrl()));
        const PhoenixFrame second = again.waitForReply(again.join("realtime:other", bindings, user.token));
        QCOMPARE(second.payload.value("response").toObject().value("postgres_changes"), QJsonValue(echoed));
    }

    void heartbeatIsAnswered_data()
    {
        joinReplyEchoesBindings_data();
    }

    void heartbeatIsAnswered()
    {
        QFETCH(QString, vsn);
        PhoenixPeer peer(vsn);
        QVERIFY(peer.open(socketUrl()));
        // A heartbeat belongs to no channel: it goes to the phoenix topic with a null join ref,
        // and version 2.0.0 must return that null. The ref is a fixed 7, which cannot clash
        // because this peer has sent nothing else.
        peer.send(QJsonValue::Null, "7", "phoenix", "heartbeat", {});
        const PhoenixFrame reply = peer.waitForReply("7");
        QCOMPARE(reply.topic, QStringLiteral("phoenix"));
        QCOMPARE(reply.payload, (QJsonObject{{"status", "ok"}, {"response", QJsonObject{}}}));
        if (vsn == QStringLiteral("1.0.0"))
            QVERIFY(!reply.hasJoinRefKey);
        else
            QCOMPARE(reply.joinRef, QJsonValue(QJsonValue::Null));
    }

    void changesReachOnlyTheirOwner_data()
    {
        joinReplyEchoesBindings_data();
    }

    void changesReachOnlyTheirOwner()
    {
        QFETCH(QString, vsn);
        const User alice = newUser();
        const User bob = newUser();
        // There is deliberately no filter, and both users join the same topic name. The token is
        // then the one thing that can keep Alice's rows away from Bob.
        const QJsonArray bindings{binding("*", "emails")};
        auto alicePeer = subscribed(vsn, alice, "realtime:mail", bindings);
        auto bobPeer = subscribed(vsn, bob, "realtime:mail", bindings);
        QVERIFY(alicePeer && bobPeer);

        const QString id = insertEmail(alice, "for alice");
        const PhoenixFrame inserted = alicePeer->waitFor(isChange);
        const QJsonObject data = changeData(inserted);
        QCOMPARE(inserted.ref, QJsonValue(QJsonValue::Null));
        QCOMPARE(data.value("type").toString(), QStringLiteral("INSERT"));
        QCOMPARE(data.value("schema").toString(), QStringLiteral("public"));
        QCOMPARE(data.value("table").toString(), QStringLiteral("emails"));
        QCOMPARE(data.value("record").toObject().value("subject").toString(), QStringLiteral("for alice"));
        // The insert sets the subject alone, so this checks that a column left to its default
        // arrives as a real JSON array and not as text or null.
        QCOMPARE(data.value("record").toObject().value("labels"), QJsonValue(QJsonArray{}));
        QVERIFY(!data.contains("old_record"));
        QCOMPARE(data.value("errors"), QJsonValue(QJsonValue::Null));
        QVERIFY(QDateTime::fromString(data.value("commit_timestamp").toString(), Qt::ISODateWithMs).isValid());
        QVERIFY(data.value("columns").toArray().contains(QJsonObject{{"name", "is_starred"}, {"type", "bool"}}));
        // The ids name the bindings a change matched. One binding was joined, so one id is
        // expected.
        QCOMPARE(inserted.payload.value("ids").toArray().size(), 1);

        // Bob's own write is the marker: everything Bob saw up to it must be Bob's.
        insertEmail(bob, "for bob");
        const PhoenixFrame bobs = bobPeer->waitFor(isChange);
        QCOMPARE(changeData(bobs).value("record").toObject().value("subject").toString(), QStringLiteral("for bob"));
        // Goes through all recorded frames, including those the waits have already passed, so a
        // row of Alice's that arrived before Bob's own would be found here.
        for (const PhoenixFrame &frame : bobPeer->frames()) {
            if (isChange(frame))
                QCOMPARE(changeData(frame).value("record").toObject().value("user_id").toString(), bob.email);
        }

        QCOMPARE(rest(alice, "PATCH", "emails?id=eq." + id, R"({"is_starred":true})").status, 200);
        const QJsonObject updated = changeData(alicePeer->waitFor(isChange));
        QCOMPARE(updated.value("type").toString(), QStringLiteral("UPDATE"));
        QCOMPARE(updated.value("record").toObject().value("is_starred"), QJsonValue(true));
        // For emails the old row is reduced to its id, in updates and deletes alike. The
        // comparison is exact, so any further old column makes it fail.
        QCOMPARE(updated.value("old_record").toObject(), (QJsonObject{{"id", id}}));

        QCOMPARE(rest(alice, "DELETE", "emails?id=eq." + id).status, 200);
        const QJsonObject deleted = changeData(alicePeer->waitFor(isChange));
        QCOMPARE(deleted.value("type").toString(), QStringLiteral("DELETE"));
        QCOMPARE(deleted.value("old_record").toObject(), (QJsonObject{{"id", id}}));
        QVERIFY(!deleted.contains("record"));
    }

    // A member hears the placements of the shared boards it belongs to and no others; a
    // removal carries the whole old row, so that the board it left is known.
    void sharedBoardRowsReachOnlyItsMembers()
    {
        // Two separate boards with a lead and a member each. Nobody belongs to both, so a push
        // from the wrong board can be recognised by its board id.
        const User lead = newUser();
        const User member = newUser();
        const User otherLead = newUser();
        const User outsider = newUser();
        int status = 0;
        const QString boardA = m_sandbox.request("POST", QStringLiteral("/__sandbox/shared-boards"),
                                                 {{"name", "Desk"}, {"created_by", lead.email}, {"members", QJsonArray{member.email}}},
                                                 &status).value("id").toString();
        QCOMPARE(status, 201);
        const QString boardB = m_sandbox.request("POST", QStringLiteral("/__sandbox/shared-boards"),
                                                 {{"name", "Other"}, {"created_by", otherLead.email}, {"members", QJsonArray{outsider.email}}},
                                                 &status).value("id").toString();
        QCOMPARE(status, 201);
        const QJsonArray bindings{binding("*", "shared_board_emails")};
        auto memberPeer = subscribed(QStringLiteral("1.0.0"), member, "realtime:shared-board-emails", bindings);
        auto outsiderPeer = subscribed(QStringLiteral("1.0.0"), outsider, "realtime:shared-board-emails", bindings);
        QVERIFY(memberPeer && outsiderPeer);
        // Placements go through the backend address with a bearer token, unlike the emails, which
        // are written through REST. The lambda returns the HTTP status alone, which is all its
        // callers compare.
        const auto place = [&](const User &who, const QString &board, const QString &email) {
            return exchange(m_network, "POST", QUrl(m_sandbox.backendUrl() + "/shared-boards/" + board + "/emails"),
                            {{"Authorization", "Bearer " + who.token.toUtf8()}, {"Content-Type", "application/json"}},
                            QJsonDocument(QJsonObject{{"email_id", email}}).toJson()).status;
        };
        // The email belongs to the lead, not to the member. When the member hears of its
        // placement, that comes from belonging to the board and not from owning the email.
        const QString onA = insertEmail(lead, "for the desk");
        QCOMPARE(place(lead, boardA, onA), 200);
        QCOMPARE(changeData(memberPeer->waitFor(isChange)).value("record").toObject().value("shared_board_id").toString(), boardA);
        // The outsider's own board's placement is the marker: nothing of board A came before it.
        QCOMPARE(place(otherLead, boardB, insertEmail(otherLead, "for the other")), 200);
        QCOMPARE(changeData(outsiderPeer->waitFor(isChange)).value("record").toObject().value("shared_board_id").toString(), boardB);
        for (const PhoenixFrame &frame : outsiderPeer->frames()) {
            if (isChange(frame))
                QCOMPARE(changeData(frame).value("record").toObject().value("shared_board_id").toString(), boardB);
        }

        const RestReply removed = exchange(m_network, "DELETE", QUrl(m_sandbox.backendUrl() + "/shared-boards/" + boardA + "/emails/" + onA),
                                           {{"Authorization", "Bearer " + lead.token.toUtf8()}}, {});
        QCOMPARE(removed.status, 200);
        // Waits for a DELETE in particular, so that any other change that reaches the member first
        // is passed over instead of being taken for the removal.
        const QJsonObject deleted = changeData(memberPeer->waitFor([](const PhoenixFrame &f) {
            return isChange(f) && changeData(f).value("type").toString() == QStringLiteral("DELETE");
        }));
        QCOMPARE(deleted.value("old_record").toObject().value("shared_board_id").toString(), boardA);
        QCOMPARE(deleted.value("old_record").toObject().value("email_id").toString(), onA);
        // Board B's placement was made before this removal, so a stray push about it would already
        // be recorded once the DELETE has arrived. A frame without a record gives an empty string
        // here, which differs from boardB and passes.
        for (const PhoenixFrame &frame : memberPeer->frames()) {
            if (isChange(frame))
                QVERIFY(changeData(frame).value("record").toObject().value("shared_board_id").toString() != boardB);
        }
    }

    void filterOperators_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("delivered");

        // Each row is judged against one inserted email with subject "s p" and internal_date 200.
        // So gt.100 holds as 200 > 100, gte.200 holds on equality, and lte.199 fails by one. The
        // space in the subject checks that filter values are not cut at blanks.
        QTest::newRow("eq text") << "subject=eq.s p" << true;
        QTest::newRow("eq other text") << "subject=eq.t" << false;
        QTest::newRow("neq") << "subject=neq.s p" << false;
        QTest::newRow("gt number") << "internal_date=gt.100" << true;
        QTest::newRow("lt number") << "internal_date=lt.100" << false;
        QTest::newRow("gte equal") << "internal_date=gte.200" << true;
        QTest::newRow("lte below") << "internal_date=lte.199" << false;
        QTest::newRow("in") << "subject=in.(a,s p,b)" << true;
        QTest::newRow("not in") << "subject=in.(a,b)" << false;
        // The insert sets neither is_starred nor thread_id. The first is therefore matched by its
        // default of false, and the second stays null, which even a filter spelled eq.null must
        // not match.
        QTest::newRow("boolean") << "is_starred=eq.false" << true;
        QTest::newRow("null never matches") << "thread_id=eq.null" << false;
    }

    void filterOperators()
    {
        QFETCH(QString, filter);
        QFETCH(bool, delivered);
        const User user = newUser();
        // The unfiltered binding is the control. It makes a push arrive whether or not the filter
        // matches, so the rows that expect no match need not wait for a timeout; they look at
        // which ids the push carries.
        auto peer = subscribed("2.0.0", user, "realtime:f", {binding("INSERT", "emails"), binding("INSERT", "emails", filter)});
        QVERIFY(peer);
        // The first recorded frame is the join reply. Its ids stand in the order of the bindings,
        // so index 0 is the unfiltered one and index 1 the filtered one.
        const QJsonArray bound = peer->frames().first().payload.value("response").toObject().value("postgres_changes").toArray();
        const QJsonValue filteredId = bound.at(1).toObject().value("id");
        const RestReply reply = rest(user, "POST", "emails", R"({"subject":"s p","internal_date":200})");
        QCOMPARE(reply.status, 201);
        const QJsonArray ids = peer->waitFor(isChange).payload.value("ids").toArray();
        QVERIFY(ids.contains(bound.at(0).toObject().value("id")));
        QCOMPARE(ids.contains(filteredId), delivered);
    }

    void unusableBindingsAreReported()
    {
        const User user = newUser();
        PhoenixPeer peer("1.0.0");
        QVERIFY(peer.open(socketUrl()));
        // One binding names a table that does not exist, the other has a filter without column or
        // operator. The join itself is still answered with ok; the problem is reported afterwards
        // in a system frame with status error.
        const QString ref = peer.join("realtime:bad", {binding("*", "no_such_table"), binding("*", "emails", "nope")},
                                      user.token);
        QCOMPARE(peer.waitForReply(ref).payload.value("status").toString(), QStringLiteral("ok"));
        const PhoenixFrame system = peer.waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("system"); });
        QCOMPARE(system.payload.value("extension").toString(), QStringLiteral("postgres_changes"));
        QCOMPARE(system.payload.value("status").toString(), QStringLiteral("error"));
    }

    void handshakeNeedsProjectKey_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("opens");

        QTest::newRow("no key") << "vsn=1.0.0" << false;
        QTest::newRow("wrong key") << "vsn=1.0.0&apikey=sb_publishable_wrong" << false;
        // With a valid key the handshake goes through even for an unknown version, and the server
        // then closes the socket with the policy violation code. The {key} mark is replaced by the
        // encoded key in the test body.
        QTest::newRow("unknown serializer") << "vsn=9.9.9&apikey={key}" << true;
    }

    void handshakeNeedsProjectKey()
    {
        QFETCH(QString, query);
        QFETCH(bool, opens);
        QUrl url(m_sandbox.authUrl() + QStringLiteral("/realtime/v1/websocket"));
        url.setScheme(QStringLiteral("ws"));
        url.setQuery(query.replace("{key}", encoded(m_sandbox.anonKey())));
        // A plain socket is used so that the query goes out exactly as the row gives it. Both
        // spies exist before open. Every row ends in disconnected, and whether connected came
        // first tells a refused handshake from one that was accepted and then closed.
        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
        socket.open(url);
        QVERIFY(disconnected.wait(5000));
        QCOMPARE(connected.count() > 0, opens);
        if (opens)
            QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }

    void filtersPickRowsAndEvents()
    {
        const User user = newUser();
        const User other = newUser();
        // Both emails are inserted before the join. Each write raises the user's emails_version,
        // and those counter updates would otherwise arrive ahead of the pushes expected below.
        const QString watched = insertEmail(user, "watched");
        const QString ignored = insertEmail(user, "ignored");
        auto peer = subscribed("1.0.0", user, "realtime:notifications-" + user.email,
                               {binding("UPDATE", "user_notifications", "user_id=eq." + user.email),
                                binding("UPDATE", "emails", "id=eq." + watched)});
        QVERIFY(peer);
        const QJsonArray ids = peer->frames().first().payload.value("response").toObject().value("postgres_changes").toArray();
        const qint64 notificationsId = ids.at(0).toObject().value("id").toInteger();
        const qint64 emailId = ids.at(1).toObject().value("id").toInteger();

        // Three pushes must follow from these writes. The ignored email raises the counter to some
        // n, which is the first push. The watched email then gives its own row as the second push
        // and the counter at n + 1 as the third. The other user's insert gives none.
        insertEmail(other, "elsewhere");   // another user's counter moves; not ours
        QCOMPARE(rest(user, "PATCH", "emails?id=eq." + ignored, R"({"subject":"x"})").status, 200);
        QCOMPARE(rest(user, "PATCH", "emails?id=eq." + watched, R"({"subject":"y"})").status, 200);

        // Each email write also raises the owner's emails_version once.
        const PhoenixFrame first = peer->waitFor(isChange);
        QCOMPARE(first.payload.value("ids"), QJsonValue(QJsonArray{notificationsId}));
        QCOMPARE(changeData(first).value("record").toObject().value("user_id").toString(), user.email);
        const qint64 version = changeData(first).value("record").toObject().value("emails_version").toInteger();
        const PhoenixFrame second = peer->waitFor(isChange);
        QCOMPARE(second.payload.value("ids"), QJsonValue(QJsonArray{emailId}));
        QCOMPARE(changeData(second).value("record").toObject().value("id").toString(), watched);
        const PhoenixFrame third = peer->waitFor(isChange);
        QCOMPARE(changeData(third).value("record").toObject().value("emails_version").toInteger(), version + 1);
    }

    void accessTokenUpdates()
    {
        const User user = newUser();
        auto peer = subscribed("1.0.0", user, "realtime:mail", {binding("*", "emails")});
        QVERIFY(peer);
        // A join is sent with the same value as ref and join ref, so the ref of its reply, the
        // first frame, is the channel's join ref.
        const QString joinRef = peer->frames().first().ref.toString();

        const QString fresh = signIn(user.email);
        QVERIFY(fresh != user.token);
        peer->send(joinRef, "50", "realtime:mail", "access_token", {{"access_token", fresh}});
        // An accepted access_token gets no reply, so there is nothing to wait for directly. The
        // heartbeat sent after it is the marker: once 51 is answered, an answer to 50 would
        // already be among the frames.
        peer->send(QJsonValue::Null, "51", "phoenix", "heartbeat", {});
        QVERIFY(!peer->waitForReply("51").topic.isEmpty());
        for (const PhoenixFrame &frame : peer->frames())
            QVERIFY2(frame.ref != QJsonValue("50"), "access_token must not be answered");
        // The socket keeps the new token: a join that brings none runs as the user, not anonymously.
        const QJsonObject config{{"postgres_changes", QJsonArray{binding("INSERT", "emails")}}};
        peer->send("60", "60", "realtime:second", "phx_join", {{"config", config}});
        QCOMPARE(peer->waitForReply("60").payload.value("status").toString(), QStringLiteral("ok"));
        insertEmail(user, "still subscribed");
        // One insert must reach both channels, and their pushes may come in either order, so the
        // topics are gathered in a set. Two pushes on the same topic would leave one element and
        // fail.
        QSet<QString> reached;
        for (int i = 0; i < 2; ++i)
            reached.insert(peer->waitFor(isChange).topic);
        QCOMPARE(reached, (QSet<QString>{"realtime:mail", "realtime:second"}));

        // An unreadable token ends the channel: first a system error, then phx_close under the
        // channel's join ref. From then on even the valid token is answered with "unmatched
        // topic", although an open channel gives no answer at all.
        peer->send(joinRef, "52", "realtime:mail", "access_token", {{"access_token", "not-a-jwt"}});
        const PhoenixFrame system = peer->waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("system"); });
        QCOMPARE(system.payload.value("extension").toString(), QStringLiteral("system"));
        QCOMPARE(system.payload.value("status").toString(), QStringLiteral("error"));
        const PhoenixFrame closed = peer->waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("phx_close"); });
        QCOMPARE(closed.ref, QJsonValue(joinRef));
        peer->send(joinRef, "53", "realtime:mail", "access_token", {{"access_token", fresh}});
        QCOMPARE(peer->waitForReply("53").payload.value("response").toObject().value("reason").toString(),
                 QStringLiteral("unmatched topic"));
    }

    void joinsAreRefused_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("reason");

        // The token column names a kind of token, since real ones depend on the user created in
        // the test body. For "forged" the last two characters are cut off the user's token, which
        // damages its signature.
        QTest::newRow("forged token") << "realtime:x" << "forged" << "InvalidJWTToken";
        QTest::newRow("expired token") << "realtime:x" << "expired" << "Token has expired";
        QTest::newRow("bare topic") << "realtime:" << "user" << "TopicNameRequired";
    }

    void joinsAreRefused()
    {
        QFETCH(QString, topic);
        QFETCH(QString, token);
        QFETCH(QString, reason);
        const User user = newUser();
        QString presented = user.token;
        if (token == QStringLiteral("forged"))
            presented.chop(2);
        if (token == QStringLiteral("expired")) {
            presented = m_sandbox.expiredSession(user.email, kPassword).value(QStringLiteral("access_token")).toString();
            QVERIFY2(!presented.isEmpty(), qPrintable(m_sandbox.errorString()));
        }
        PhoenixPeer peer("2.0.0");
        QVERIFY(peer.open(socketUrl()));
        const PhoenixFrame reply = peer.waitForReply(peer.join(topic, {binding("*", "emails")}, presented));
        QCOMPARE(reply.payload.value("status").toString(), QStringLiteral("error"));
        QVERIFY2(reply.payload.value("response").toObject().value("reason").toString().contains(reason),
                 qPrintable(reply.payload.value("response").toObject().value("reason").toString()));
        // A refused join ends the attempt but not the connection, so the client could try again on
        // the same socket.
        QCOMPARE(peer.socket().state(), QAbstractSocket::ConnectedState);
    }

    void channelEndsWhenItsTokenExpires_data()
    {
        // How far past the join the token clock moves, against the token's remaining life.
        QTest::addColumn<qint64>("beyondEnd");
        // Suppose the token has 3600 seconds left. With 5 the clock is moved by 3605, past the
        // end, and the channel must close at once. With -1 it is moved by 3599, so the token is
        // still good for about a second and the server has to notice the end by itself.
        QTest::newRow("clock moved past the end closes at once") << qint64(5);
        QTest::newRow("token runs out while held") << qint64(-1);
    }

    void channelEndsWhenItsTokenExpires()
    {
        QFETCH(qint64, beyondEnd);
        const User user = newUser();
        auto peer = subscribed("1.0.0", user, "realtime:mail", {binding("*", "emails")});
        QVERIFY(peer);
        const qint64 end = heldTokenEnd(user.email);
        // Also catches the -1 that heldTokenEnd gives when there is not exactly one channel,
        // before that value goes into the offset.
        QVERIFY(end > QDateTime::currentSecsSinceEpoch());

        QVERIFY(m_sandbox.setTokenClockOffset(end - QDateTime::currentSecsSinceEpoch() + beyondEnd));
        const PhoenixFrame system = peer->waitFor(
            [](const PhoenixFrame &f) { return f.event == QStringLiteral("system"); }, 3000);
        QVERIFY2(system.payload.value("message").toString().contains(QStringLiteral("Token has expired")),
                 qPrintable(QJsonDocument(system.payload).toJson(QJsonDocument::Compact)));
        QVERIFY(!peer->waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("phx_close"); }).topic.isEmpty());
        QVERIFY(m_sandbox.realtimeChannels(user.email).isEmpty());
    }

    void channelOutlivesTheClockWithAFreshToken()
    {
        const User user = newUser();
        auto peer = subscribed("1.0.0", user, "realtime:mail", {binding("*", "emails")});
        QVERIFY(peer);
        const QString joinRef = peer->frames().first().ref.toString();
        const qint64 firstEnd = heldTokenEnd(user.email);
        QVERIFY(firstEnd > 0);

        // A token issued half an hour on (the first one still good) holds the channel past the
        // first one's end.
        QVERIFY(m_sandbox.setTokenClockOffset(1800));
        QCOMPARE(m_sandbox.realtimeChannels(user.email).size(), 1);
        const QString later = signIn(user.email);
        peer->send(joinRef, "60", "realtime:mail", "access_token", {{"access_token", later}});
        // The server does not answer access_token, so the test polls the sandbox until the held
        // end has moved. Moving the clock sooner could close the channel while it still had the
        // first token.
        QTRY_VERIFY(heldTokenEnd(user.email) > firstEnd);
        // Puts the token clock 60 seconds past the end of the first token. The channel can be
        // alive now only because of the later one.
        QVERIFY(m_sandbox.setTokenClockOffset(firstEnd - QDateTime::currentSecsSinceEpoch() + 60));
        QCOMPARE(m_sandbox.realtimeChannels(user.email).size(), 1);
        // The insert is made with the later token, as the first one has run out on the shifted
        // clock.
        insertEmail(User{user.email, later}, QStringLiteral("still listening"));
        QVERIFY(!peer->waitFor(isChange).topic.isEmpty());
        for (const PhoenixFrame &frame : peer->frames())
            QVERIFY(frame.event != QStringLiteral("phx_close"));
    }

    void leaveAndRejoin()
    {
        const User user = newUser();
        auto peer = subscribed("2.0.0", user, "realtime:mail", {binding("*", "emails")});
        QVERIFY(peer);
        const QString firstJoin = peer->frames().first().ref.toString();

        // A second join of the same topic closes the first channel.
        const QString secondJoin = peer->join("realtime:mail", {binding("*", "emails")}, user.token);
        // The close of the old channel is awaited before the reply to the new join, the order in
        // which the server sends them. Its ref is that of the first join, which shows which of the
        // two channels ended.
        const PhoenixFrame replaced = peer->waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("phx_close"); });
        QCOMPARE(replaced.ref, QJsonValue(firstJoin));
        QCOMPARE(peer->waitForReply(secondJoin).payload.value("status").toString(), QStringLiteral("ok"));

        peer->send(secondJoin, "90", "realtime:mail", "phx_leave", {});
        QCOMPARE(peer->waitForReply("90").payload.value("status").toString(), QStringLiteral("ok"));
        const PhoenixFrame closed = peer->waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("phx_close"); });
        QCOMPARE(closed.ref, QJsonValue(secondJoin));
        QCOMPARE(closed.joinRef, QJsonValue(secondJoin));

        insertEmail(user, "after leaving");
        // The insert has been answered before this heartbeat is sent, so its reply marks the point
        // by which a change push to the left channel would have shown up.
        peer->send(QJsonValue::Null, "91", "phoenix", "heartbeat", {});
        QVERIFY(!peer->waitForReply("91").topic.isEmpty());
        for (const PhoenixFrame &frame : peer->frames())
            QVERIFY(!isChange(frame));
    }

    void junkFramesAreDropped_data()
    {
        QTest::addColumn<QString>("vsn");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("binary");

        QTest::newRow("not json") << "1.0.0" << QByteArray("hello") << false;
        // Cutting 30 of the 62 characters ends the text inside the word heartbeat, so the JSON is
        // broken. The array in the next row is sound JSON and a proper 2.0.0 heartbeat, but the
        // wrong shape for a 1.0.0 socket.
        QTest::newRow("truncated object") << "1.0.0" << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"1"})").chopped(30) << false;
        QTest::newRow("array on 1.0.0") << "1.0.0" << QByteArray(R"([null,"1","phoenix","heartbeat",{}])") << false;
        QTest::newRow("mistyped topic") << "1.0.0" << QByteArray(R"({"topic":7,"event":"phx_join","ref":"1"})") << false;
        QTest::newRow("short array") << "2.0.0" << QByteArray(R"(["1","1","realtime:x"])") << false;
        QTest::newRow("truncated array") << "2.0.0" << QByteArray(R"(["1","1","realtime:x","phx_join",{"config":{}}])").chopped(12) << false;
        // The length is given because the first byte is zero; without it QByteArray would stop
        // there and the frame would be empty.
        QTest::newRow("binary") << "2.0.0" << QByteArray("\x00\x01\x02\xff", 4) << true;
    }

    void junkFramesAreDropped()
    {
        QFETCH(QString, vsn);
        QFETCH(QByteArray, frame);
        QFETCH(bool, binary);
        PhoenixPeer peer(vsn);
        QVERIFY(peer.open(socketUrl()));
        QSignalSpy disconnected(&peer.socket(), &QWebSocket::disconnected);
        if (binary)
            peer.sendBinary(frame);
        else
            peer.sendRaw(QString::fromUtf8(frame));
        // The heartbeat shows that the socket still works after the junk. No channel was joined,
        // so its reply must be the one frame received.
        peer.send(QJsonValue::Null, "2", "phoenix", "heartbeat", {});
        const PhoenixFrame reply = peer.waitForReply("2");
        QCOMPARE(reply.payload.value("status").toString(), QStringLiteral("ok"));
        QCOMPARE(peer.frames().size(), 1);   // the junk got no answer
        QCOMPARE(disconnected.count(), 0);
    }

    void silentSocketsAreClosed()
    {
        // The timeout is set before the sockets open. One peer stays silent, while the other sends
        // a heartbeat every 100 ms, well within the 600 ms allowed.
        QVERIFY(setFaults({{"idle_timeout_ms", 600}}));
        PhoenixPeer quiet("1.0.0");
        PhoenixPeer chatty("2.0.0");
        QVERIFY(quiet.open(socketUrl()));
        QVERIFY(chatty.open(socketUrl()));
        QSignalSpy quietClosed(&quiet.socket(), &QWebSocket::disconnected);
        QSignalSpy chattyClosed(&chatty.socket(), &QWebSocket::disconnected);
        QTimer heartbeat;
        heartbeat.setInterval(100);
        connect(&heartbeat, &QTimer::timeout, &chatty,
                [&chatty] { chatty.send(QJsonValue::Null, chatty.nextRef(), "phoenix", "heartbeat", {}); });
        heartbeat.start();
        QVERIFY(quietClosed.wait(5000));
        QCOMPARE(quiet.socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QElapsedTimer since;
        since.start();
        // Waits for twice the idle timeout, so the chatty socket would have been closed if
        // heartbeats did not count. The macro keeps the event loop running, which the heartbeat
        // timer needs; a blocking sleep would silence this peer as well.
        QTRY_VERIFY_WITH_TIMEOUT(since.elapsed() > 1200, 3000);
        QCOMPARE(chattyClosed.count(), 0);
    }

    void presenceStateWhenEnabled()
    {
        const User user = newUser();
        PhoenixPeer peer("1.0.0");
        QVERIFY(peer.open(socketUrl()));
        const QJsonObject config{{"presence", QJsonObject{{"key", ""}, {"enabled", true}}}, {"postgres_changes", QJsonArray{}}};
        // The join is built by hand because PhoenixPeer::join takes bindings but no presence
        // settings. Nobody has announced a presence, so the state that follows the reply is an
        // empty object.
        peer.send("1", "1", "realtime:room", "phx_join", {{"config", config}, {"access_token", user.token}});
        QCOMPARE(peer.waitForReply("1").payload.value("status").toString(), QStringLiteral("ok"));
        const PhoenixFrame presence = peer.waitFor([](const PhoenixFrame &f) { return f.event == QStringLiteral("presence_state"); });
        QCOMPARE(presence.topic, QStringLiteral("realtime:room"));
        QCOMPARE(presence.payload, QJsonObject{});
    }

    void refusedJoins()
    {
        const User user = newUser();
        QVERIFY(setFaults({{"refuse_joins", true}}));
        PhoenixPeer peer("1.0.0");
        QVERIFY(peer.open(socketUrl()));
        QCOMPARE(peer.waitForReply(peer.join("realtime:mail", {binding("*", "emails")}, user.token))
                     .payload.value("status").toString(),
                 QStringLiteral("error"));
        // The second attempt uses the same socket and topic, which shows that the refusal left no
        // trace on either. Each join has its own ref, so the wait cannot pick up the earlier error
        // reply.
        QVERIFY(setFaults({}));
        QCOMPARE(peer.waitForReply(peer.join("realtime:mail", {binding("*", "emails")}, user.token))
                     .payload.value("status").toString(),
                 QStringLiteral("ok"));
    }

    void delayedPushes()
    {
        const int delayMs = 400;
        const User user = newUser();
        auto peer = subscribed("1.0.0", user, "realtime:mail", {binding("INSERT", "emails")});
        QVERIFY(peer);
        // The delay is set after the join, and the clock starts before the write. The measured
        // time covers the request as well as the delay, so a slow machine can only lengthen it and
        // the lower bound holds.
        QVERIFY(setFaults({{"push_delay_ms", delayMs}}));
        QElapsedTimer sinceWrite;
        sinceWrite.start();
        insertEmail(user, "slow");
        QVERIFY(!peer->waitFor(isChange).topic.isEmpty());
        QVERIFY2(sinceWrite.elapsed() >= delayMs, qPrintable(QString::number(sinceWrite.elapsed())));
    }

    void droppedSockets()
    {
        const User user = newUser();
        auto peer = subscribed("2.0.0", user, "realtime:mail", {binding("*", "emails")});
        QVERIFY(peer);
        QSignalSpy disconnected(&peer->socket(), &QWebSocket::disconnected);
        QVERIFY(setFaults({{"drop_sockets", true}}));
        // The socket may already have dropped while setFaults was waiting for its answer.
        // QSignalSpy::wait looks for new signals only, so the count is checked first to avoid
        // waiting for one that has passed.
        QVERIFY(disconnected.count() > 0 || disconnected.wait(5000));

        QVERIFY(setFaults({}));
        PhoenixPeer again("2.0.0");
        QVERIFY(again.open(socketUrl()));
        QCOMPARE(again.waitForReply(again.join("realtime:mail", {}, user.token)).payload.value("status").toString(),
                 QStringLiteral("ok"));
    }
};

// Runs the tests under QCoreApplication, which gives the sockets and timers an event loop without
// needing a display. The moc include below is required because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestSandboxRealtime)
#include "tst_sandbox_realtime.moc"
