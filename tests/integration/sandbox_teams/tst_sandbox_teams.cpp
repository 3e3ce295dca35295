// Teams and invitations of the sandbox's backend, over real sockets.

#include "fixtures/sandbox_instance.h"
#include "sandbox_http.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace tarvexa::testing;

namespace {

// person() gives this password to the accounts it makes, so a Person has to carry only the address
// and the token.
const QString kPassword = QStringLiteral("secret-pass");
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Flattens a members answer into sorted "address:role" strings, so one comparison checks both who
// is in the team and with what role, whatever order the backend lists them in. An answer without a
// members array, such as an error body, gives an empty list and not a failure.
QStringList memberIds(const QJsonObject &answer)
{
    QStringList ids;
    for (const QJsonValue &m : answer.value(QStringLiteral("members")).toArray())
        ids.append(m.toObject().value(QStringLiteral("user_id")).toString() + QLatin1Char(':')
                   + m.toObject().value(QStringLiteral("role")).toString());
    ids.sort();
    return ids;
}

// Expected lists go through this because generated addresses have no order known in advance, while
// memberIds() returns its list sorted. The list is taken by value, so a braced list can be passed
// directly.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// One sandbox serves the whole class and is not reset between test functions. The tests stay apart
// by making their own users and teams, so a new test should do the same and not count on an empty
// backend.
class TestSandboxTeams : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // One signed-in person of a test.
    struct Person
    {
        // Also the account's id towards the teams routes: member lists give it as user_id, and
        // member paths end in it.
        QString email;
        // Empty when the account could not be created or the sign-in gave no access_token. call()
        // then sends the request without a session.
        QByteArray token;
        Headers bearer() const { return {{"Authorization", "Bearer " + token}}; }
    };

    // A team with an admin, a member, an outsider and one pending invitation.
    struct Team
    {
        // Empty when the team was not created. makeTeam() does not report that itself, so a test
        // has to look here.
        QString id;
        Person admin;
        Person member;
        Person outsider;
        // Belongs to the pending invitation, not to the one the member accepted.
        QString invitationId;
        // The pending invitation's link token. The member's own token is spent inside makeTeam()
        // and not kept.
        QString token;
    };

    // The path is joined as text and then parsed, so a caller must percent-encode what a path
    // cannot hold as it is. The tests do this with the addresses they put into member paths.
    QUrl url(const QString &path) const { return QUrl(m_sandbox.backendUrl() + path); }

    // Creates the account and signs it in at once. A refused creation gives an empty Person, which
    // call() treats as nobody, so a test that needs the session should check the token first, as
    // adminRules() does. The override is for a test that needs an address of a certain shape.
    Person person(const QString &prefix, const QString &emailOverride = {})
    {
        const QString email = emailOverride.isEmpty() ? SandboxInstance::uniqueEmail(prefix) : emailOverride;
        if (m_sandbox.createUser(email, kPassword, QStringLiteral("empty")).isEmpty())
            return {};
        return {email, m_sandbox.signIn(email, kPassword).value(QStringLiteral("access_token")).toString().toUtf8()};
    }

    // The token alone decides whether there is a session: a Person without one sends no
    // Authorization header at all. That is how the "nobody" and "anonymous" rows come to expect
    // 401.
    HttpReply call(const QByteArray &method, const QString &path, const Person &who, const QJsonObject &body = {})
    {
        return httpJson(method, url(path), body, who.token.isEmpty() ? Headers{} : who.bearer());
    }

    // Gives an empty string for an answer without team.id, and does not look at the status.
    // createListAndEdit() posts to /teams directly because it checks the answer itself.
    QString createTeam(const Person &admin, const QJsonObject &fields)
    {
        return call("POST", QStringLiteral("/teams"), admin, fields).json().value(QStringLiteral("team")).toObject().value(QStringLiteral("id")).toString();
    }

    // Returns the invitation's answer; its link's token in *token.
    QJsonObject invite(const QString &teamId, const Person &admin, const QString &email, QString *token,
                       const QString &role = QStringLiteral("member"))
    {
        const QJsonObject answer = call("POST", QStringLiteral("/teams/%1/invitations").arg(teamId), admin,
                                        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("role"), role}}).json();
        // The link is a bare path. For "/invite/abc", mid(8) drops the eight characters of
        // "/invite/" and leaves "abc". A link of another form, or none at all, gives an empty
        // token, so a caller can tell that the invitation failed.
        const QString link = answer.value(QStringLiteral("invite_link")).toString();
        if (token)
            *token = link.startsWith(QLatin1String("/invite/")) ? link.mid(8) : QString();
        return answer;
    }

    // Nothing is checked in here, since QVERIFY leaves only the function it stands in. A step that
    // failed shows later, as an empty id or as a first snapshot that differs from the expected
    // one.
    Team makeTeam()
    {
        Team t;
        t.admin = person(QStringLiteral("admin"));
        t.member = person(QStringLiteral("member"));
        t.outsider = person(QStringLiteral("outsider"));
        t.id = createTeam(t.admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Crew")}});
        QString token;
        // The member joins through a real invitation. Accepting spends this token, so only the
        // invitation made next is still pending and snapshot() counts 1.
        invite(t.id, t.admin, t.member.email, &token);
        call("POST", QStringLiteral("/teams/invite/%1/accept").arg(token), t.member);
        const QJsonObject pending = invite(t.id, t.admin, QStringLiteral("later@example.test"), &t.token);
        t.invitationId = pending.value(QStringLiteral("invitation")).toObject().value(QStringLiteral("id")).toString();
        return t;
    }

    // What the admin sees of the team: its name, members with roles and pending invitations.
    QString snapshot(const Team &t)
    {
        // The reads are made as the admin because a plain member is refused the invitation list.
        // An answer that is refused or missing turns into an empty name, an empty list or 0, so
        // the loss of the team or of the admin's rights changes the text too.
        const QString name = call("GET", QStringLiteral("/teams/") + t.id, t.admin).json().value(QStringLiteral("team")).toObject()
                                 .value(QStringLiteral("name")).toString();
        const QStringList members = memberIds(call("GET", QStringLiteral("/teams/%1/members").arg(t.id), t.admin).json());
        const int invitations = call("GET", QStringLiteral("/teams/%1/invitations").arg(t.id), t.admin).json()
                                    .value(QStringLiteral("invitations")).toArray().size();
        return QStringLiteral("%1|%2|%3").arg(name, members.join(u','), QString::number(invitations));
    }

private Q_SLOTS:
    // Qt Test runs this before the first test function and skips the rest if it fails, so a
    // sandbox that did not start is reported once, with its own error text.
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void secondDemoUserIsPrintedAndSignsIn()
    {
        const QString email = m_sandbox.config().value(QStringLiteral("second_demo_email")).toString();
        const QString password = m_sandbox.config().value(QStringLiteral("second_demo_password")).toString();
        QVERIFY(email.contains(u'@'));
        QVERIFY(email != m_sandbox.demoEmail());
        // Sixteen is a lower limit, not the exact length.
        QVERIFY(password.size() >= 16);
        // Signing in is the real proof: the address and password are taken from the configuration
        // as they stand there, and must open a session together.
        QVERIFY(!m_sandbox.signIn(email, password).value(QStringLiteral("access_token")).toString().isEmpty());
    }

    // Each row is a call that must be refused. A member is told which action is for admins, while
    // an outsider gets the same sentence whatever the action, so membership has to be judged
    // before the role. Without a session the answer is 401 instead of 403.
    void roleRules_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");      // %1 team id, %2 the member's address, %3 invitation id
        QTest::addColumn<QString>("who");       // member, outsider, nobody
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        // In the rows below + binds tighter than <<, so this prefix and the action's words arrive
        // as one detail value.
        const QString admins = QStringLiteral("Only team admins can ");
        const QString notMember = QStringLiteral("You are not a member of this team");
        // The method is wrapped in QByteArray because a bare literal is stored as a QString, and
        // the type of a cell must match its column exactly.
        QTest::newRow("member edits") << QByteArray("PATCH") << "/teams/%1" << "member" << 403 << admins + "edit the team";
        QTest::newRow("member deletes") << QByteArray("DELETE") << "/teams/%1" << "member" << 403 << admins + "delete the team";
        QTest::newRow("member changes a role") << QByteArray("PATCH") << "/teams/%1/members/%2" << "member" << 403 << admins + "change roles";
        QTest::newRow("member reads invitations") << QByteArray("GET") << "/teams/%1/invitations" << "member" << 403 << admins + "see invitations";
        QTest::newRow("member invites") << QByteArray("POST") << "/teams/%1/invitations" << "member" << 403 << admins + "invite members";
        QTest::newRow("member revokes") << QByteArray("DELETE") << "/teams/%1/invitations/%3" << "member" << 403 << admins + "revoke invitations";
        QTest::newRow("outsider reads") << QByteArray("GET") << "/teams/%1" << "outsider" << 403 << notMember;
        QTest::newRow("outsider reads members") << QByteArray("GET") << "/teams/%1/members" << "outsider" << 403 << notMember;
        QTest::newRow("outsider edits") << QByteArray("PATCH") << "/teams/%1" << "outsider" << 403 << notMember;
        QTest::newRow("outsider removes a member") << QByteArray("DELETE") << "/teams/%1/members/%2" << "outsider" << 403 << notMember;
        QTest::newRow("outsider invites") << QByteArray("POST") << "/teams/%1/invitations" << "outsider" << 403 << notMember;
        QTest::newRow("no session") << QByteArray("GET") << "/teams/%1/members" << "nobody" << 401 << "Not authenticated";
        QTest::newRow("no session lists") << QByteArray("GET") << "/teams" << "nobody" << 401 << "Not authenticated";
    }

    void roleRules()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QString, detail);
        // A new team for each row: a call that did get through cannot disturb the rows after it.
        const Team t = makeTeam();
        // Stops here if the set-up failed, so a refusal is not tested against a team that does not
        // exist.
        QVERIFY(!t.id.isEmpty() && !t.invitationId.isEmpty());
        const QString before = snapshot(t);
        // Pins the starting state before comparing against it later. The admin stands first in the
        // text, which relies on the admin's address sorting before the member's, as memberIds()
        // sorts.
        QCOMPARE(before, QStringLiteral("Crew|%1:admin,%2:member|1").arg(t.admin.email, t.member.email));
        // The last branch is a temporary, so the whole expression yields one, and the const
        // reference keeps it alive until the function ends. "nobody" falls through to the empty
        // Person, which has no token.
        const Person &caller = who == QLatin1String("member") ? t.member : who == QLatin1String("outsider") ? t.outsider : Person{};
        // A body that would change something if the call were allowed.
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("Taken")}, {QStringLiteral("role"), QStringLiteral("admin")},
                               {QStringLiteral("email"), QStringLiteral("intruder@example.test")}};
        const QString target = path.arg(t.id, QString::fromLatin1(QUrl::toPercentEncoding(t.member.email)), t.invitationId);
        const HttpReply r = call(method, target, caller, body);
        QCOMPARE(r.status, status);
        QCOMPARE(r.json().value(QStringLiteral("detail")).toString(), detail);
        // A correct status and text would not reveal a change made before the refusal. Comparing
        // the two snapshots does.
        QCOMPARE(snapshot(t), before);
    }

    void unknownTeamIsNotFound()
    {
        const Person p = person(QStringLiteral("lost"));
        // The id has the form of a UUID but belongs to no team. The answer is 404, unlike the 403
        // an outsider gets for a team that exists.
        const HttpReply r = call("GET", QStringLiteral("/teams/00000000-0000-4000-8000-000000000000"), p);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().value(QStringLiteral("detail")).toString(), QStringLiteral("Team not found"));
    }

    void createListAndEdit()
    {
        const Person admin = person(QStringLiteral("owner"));
        HttpReply r = call("POST", QStringLiteral("/teams"), admin,
                           QJsonObject{{QStringLiteral("name"), QStringLiteral("  Acme  ")},
                                       {QStringLiteral("company_name"), QStringLiteral("Acme AB")},
                                       {QStringLiteral("company_city"), QStringLiteral("Malmö")},
                                       {QStringLiteral("invoice_email"), QStringLiteral("billing@acme.test")}});
        QCOMPARE(r.status, 201);
        const QJsonObject created = r.json().value(QStringLiteral("team")).toObject();
        // The backend trims the name: "  Acme  " was sent and "Acme" comes back.
        QCOMPARE(created.value(QStringLiteral("name")).toString(), QStringLiteral("Acme"));
        // Whoever creates a team is its admin from the start, without an invitation.
        QCOMPARE(created.value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
        const QString id = created.value(QStringLiteral("id")).toString();

        const QJsonArray teams = call("GET", QStringLiteral("/teams"), admin).json().value(QStringLiteral("teams")).toArray();
        // The user is new and has made one team, so there is exactly one entry, and first() below
        // is that team.
        QCOMPARE(teams.size(), 1);
        const QJsonObject entry = teams.first().toObject();
        QCOMPARE(entry.value(QStringLiteral("id")).toString(), id);
        QCOMPARE(entry.value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
        QCOMPARE(entry.value(QStringLiteral("company_name")).toString(), QStringLiteral("Acme AB"));
        // Only its presence is checked, because the value depends on the time of the run.
        QVERIFY(!entry.value(QStringLiteral("joined_at")).toString().isEmpty());

        // A field sent empty is cleared; a field left out is kept.
        r = call("PATCH", QStringLiteral("/teams/") + id, admin,
                 QJsonObject{{QStringLiteral("company_name"), QString()}, {QStringLiteral("company_country"), QStringLiteral(" Sweden ")}});
        QCOMPARE(r.status, 200);
        // Read again with a GET, so the checks cover what was stored and not just what the PATCH
        // answered.
        const QJsonObject team = call("GET", QStringLiteral("/teams/") + id, admin).json().value(QStringLiteral("team")).toObject();
        // A null QString goes into JSON as "", not as null. The backend turns that empty text into
        // null.
        QVERIFY(team.value(QStringLiteral("company_name")).isNull());
        QCOMPARE(team.value(QStringLiteral("company_country")).toString(), QStringLiteral("Sweden"));
        QCOMPARE(team.value(QStringLiteral("company_city")).toString(), QStringLiteral("Malmö"));
        QCOMPARE(team.value(QStringLiteral("name")).toString(), QStringLiteral("Acme"));
    }

    // These bodies are refused for their content by an admin's own call, so no role is involved. A
    // missing name and a blank one have different texts: the first says that the field is
    // required, the second that it cannot be empty.
    void badTeamBodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no name") << QByteArray("POST") << QJsonObject{} << "Field required: name";
        QTest::newRow("blank name") << QByteArray("POST") << QJsonObject{{"name", "   "}} << "Team name cannot be empty";
        // An edit may leave the name out, as createListAndEdit() does, but may not empty it.
        QTest::newRow("emptied name") << QByteArray("PATCH") << QJsonObject{{"name", ""}} << "Team name cannot be empty";
        QTest::newRow("bad invoice address") << QByteArray("PATCH") << QJsonObject{{"invoice_email", "billing"}}
                                             << "invoice_email: not a valid e-mail address: billing";
        // 5 is a JSON number and is refused, not converted to "5".
        QTest::newRow("number as text") << QByteArray("PATCH") << QJsonObject{{"company_city", 5}} << "company_city: must be text";
    }

    void badTeamBodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QJsonObject, body);
        QFETCH(QString, detail);
        const Person admin = person(QStringLiteral("strict"));
        const QString id = createTeam(admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Kept")}});
        // A POST goes to the collection and would add a second team. A PATCH goes to the team made
        // above and would change that one.
        const HttpReply r = call(method, method == "POST" ? QStringLiteral("/teams") : QStringLiteral("/teams/") + id, admin, body);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json().value(QStringLiteral("detail")).toString(), detail);
        const QJsonArray teams = call("GET", QStringLiteral("/teams"), admin).json().value(QStringLiteral("teams")).toArray();
        // Covers both methods: a POST that got through would make this 2, and an emptied name
        // would no longer be "Kept" below.
        QCOMPARE(teams.size(), 1);
        QCOMPARE(teams.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Kept"));
    }

    void invitationRoundTrip()
    {
        const Person admin = person(QStringLiteral("host"));
        const Person guest = person(QStringLiteral("guest"));
        const QString id = createTeam(admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Harbour")}});
        QString token;
        // Invited with capital letters; the account's address is lower case.
        const QJsonObject created = invite(id, admin, guest.email.toUpper(), &token, QStringLiteral("admin"));
        // The token must fit into a link without escaping: 32 characters out of letters, digits,
        // "-" and "_". With 64 possible characters at 6 bits each, that is room for 192 bits.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{32}$")).match(token).hasMatch(), qPrintable(token));

        // The lookup needs no session and tells only what the invitee needs.
        HttpReply r = httpSend("GET", url(QStringLiteral("/teams/invite/") + token));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("team")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Harbour"));
        const QJsonObject invitation = r.json().value(QStringLiteral("invitation")).toObject();
        // The address is shown as the admin typed it, in capitals, although accepting it below
        // works for the lower-case account. Case is ignored in the match but kept in the display.
        QCOMPARE(invitation.value(QStringLiteral("email")).toString(), guest.email.toUpper());
        QCOMPARE(invitation.value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
        // The raw body is searched, so the token is found under whatever field name it might
        // appear.
        QVERIFY(!r.body.contains(token.toUtf8()));

        r = call("POST", QStringLiteral("/teams/invite/%1/accept").arg(token), guest);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("You have joined Harbour"));
        // Asked as the guest on purpose. An outsider would be refused and give an empty list, so
        // this also proves that the guest is inside. The guest is an admin because the invitation
        // said so.
        QCOMPARE(memberIds(call("GET", QStringLiteral("/teams/%1/members").arg(id), guest).json()),
                 sorted({admin.email + QStringLiteral(":admin"), guest.email + QStringLiteral(":admin")}));
        // An accepted invitation no longer counts as pending.
        QCOMPARE(call("GET", QStringLiteral("/teams/%1/invitations").arg(id), admin).json().value(QStringLiteral("invitations")).toArray().size(), 0);
        QCOMPARE(created.value(QStringLiteral("invitation")).toObject().value(QStringLiteral("email")).toString(), guest.email.toUpper());

        // Single use: the link is spent, also for its own invitee.
        r = call("POST", QStringLiteral("/teams/invite/%1/accept").arg(token), guest);
        QCOMPARE(r.status, 410);
        QCOMPARE(r.json().value(QStringLiteral("detail")).toString(), QStringLiteral("This invitation has already been used"));
        // The lookup answers 410 as well: the link was known once and is spent, whereas an unknown
        // token gives 404.
        QCOMPARE(httpSend("GET", url(QStringLiteral("/teams/invite/") + token)).status, 410);
    }

    // The lookup has no session and cannot know who is asking, so a wrong or missing account still
    // gets 200 there and is refused only on accepting. A link that is dead or unknown fails in
    // both places. The detail is compared for the accept call alone.
    void acceptRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lookupStatus");
        QTest::addColumn<int>("acceptStatus");
        QTest::addColumn<QString>("detail");
        QTest::newRow("other address") << "other" << 200 << 403 << "This invitation was sent to a different email address";
        QTest::newRow("revoked") << "revoked" << 410 << 410 << "This invitation has been revoked";
        QTest::newRow("replaced by a newer one") << "replaced" << 410 << 410 << "This invitation has been revoked";
        QTest::newRow("expired") << "expired" << 410 << 410 << "This invitation has expired";
        QTest::newRow("unknown token") << "unknown" << 404 << 404 << "Invitation not found";
        QTest::newRow("not a token") << "malformed" << 404 << 404 << "Invitation not found";
        QTest::newRow("no session") << "anonymous" << 200 << 401 << "Not authenticated";
    }

    void acceptRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, lookupStatus);
        QFETCH(int, acceptStatus);
        QFETCH(QString, detail);
        const Person admin = person(QStringLiteral("keeper"));
        const Person invitee = person(QStringLiteral("invitee"));
        const Person other = person(QStringLiteral("other"));
        const QString id = createTeam(admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Closed")}});
        QString token;
        const QString invitationId = invite(id, admin, invitee.email, &token).value(QStringLiteral("invitation")).toObject()
                                         .value(QStringLiteral("id")).toString();
        QVERIFY(!token.isEmpty());
        // Starts as the rightful invitee, so each kind below changes one thing: the caller, the
        // state of the invitation or the token.
        Person caller = invitee;
        if (kind == QLatin1String("other")) {
            caller = other;
        } else if (kind == QLatin1String("revoked")) {
            QCOMPARE(call("DELETE", QStringLiteral("/teams/%1/invitations/%2").arg(id, invitationId), admin).status, 200);
        } else if (kind == QLatin1String("replaced")) {
            // Inviting the same address again revokes the earlier invitation. The new token goes
            // into its own variable so that the old link is the one tried below.
            QString newer;
            invite(id, admin, invitee.email, &newer);
            QVERIFY(!newer.isEmpty() && newer != token);
        } else if (kind == QLatin1String("expired")) {
            // Expiry is forced through the sandbox's own control route, so the test need not wait
            // for it. The status starts at 0, so a request that sets nothing cannot pass for 200.
            int status = 0;
            m_sandbox.request("POST", QStringLiteral("/__sandbox/invitations/expire"), QJsonObject{{QStringLiteral("token"), token}}, &status);
            QCOMPARE(status, 200);
        } else if (kind == QLatin1String("unknown")) {
            // Made of a letter that real tokens may contain, so it fails because no invitation has
            // it.
            token = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        } else if (kind == QLatin1String("malformed")) {
            // Already percent-encoded; decoded it holds a quote and spaces, which no token has. It
            // must get the same answer as an unknown token. arg() does not read the inserted %20
            // as a placeholder.
            token = QStringLiteral("x'%20OR%201=1");
        } else if (kind == QLatin1String("anonymous")) {
            caller = Person{};
        }
        // The lookup goes first and must not spend the invitation, or the accept after it would be
        // refused for another reason than the row expects.
        QCOMPARE(httpSend("GET", url(QStringLiteral("/teams/invite/") + token)).status, lookupStatus);
        const HttpReply r = call("POST", QStringLiteral("/teams/invite/%1/accept").arg(token), caller);
        QCOMPARE(r.status, acceptStatus);
        QCOMPARE(r.json().value(QStringLiteral("detail")).toString(), detail);
        // Whatever the reason for the refusal, nobody joined and the admin is still alone.
        QCOMPARE(memberIds(call("GET", QStringLiteral("/teams/%1/members").arg(id), admin).json()),
                 QStringList{admin.email + QStringLiteral(":admin")});
    }

    // In the last column, A and M stand for the admin's and the member's addresses, which are
    // known only at run time. adminRules() puts them in.
    void adminRules_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");   // whose line: self or member
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("after");    // the members afterwards
        // The answer is 400 and not 403: the caller has the role for such a change, but this one
        // would leave the team without an admin.
        QTest::newRow("sole admin steps down") << QByteArray("PATCH") << "self" << 400 << "A:admin,M:member";
        QTest::newRow("sole admin leaves others behind") << QByteArray("DELETE") << "self" << 400 << "A:admin,M:member";
        QTest::newRow("admin promotes") << QByteArray("PATCH") << "member" << 200 << "A:admin,M:admin";
        QTest::newRow("admin removes") << QByteArray("DELETE") << "member" << 200 << "A:admin";
    }

    void adminRules()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, after);
        // An address with "+" and "@": both must arrive percent-encoded in the path.
        const Person admin = person(QStringLiteral("lead"));
        // Built around uniqueEmail(), so the address has its "+" and is still new for each row.
        const Person member = person({}, QStringLiteral("first+%1").arg(SandboxInstance::uniqueEmail(QStringLiteral("m"))));
        // If an address of this shape were refused, the token would be empty and the accept below
        // would fail as if nobody were signed in.
        QVERIFY(!member.token.isEmpty());
        const QString id = createTeam(admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Pair")}});
        QString token;
        invite(id, admin, member.email, &token);
        QCOMPARE(call("POST", QStringLiteral("/teams/invite/%1/accept").arg(token), member).status, 200);
        const QString whom = target == QLatin1String("self") ? admin.email : member.email;
        // Asks for the role the person does not have yet: "admin" for the member, "member" for the
        // admin. The DELETE rows send it too.
        const QJsonObject body{{QStringLiteral("role"), target == QLatin1String("member") ? QStringLiteral("admin") : QStringLiteral("member")}};
        const HttpReply r = call(method, QStringLiteral("/teams/%1/members/%2").arg(id, QString::fromLatin1(QUrl::toPercentEncoding(whom))),
                                 admin, body);
        QCOMPARE(r.status, status);
        if (status != 200)
            QVERIFY(!r.json().value(QStringLiteral("detail")).toString().isEmpty());
        QString expected = after;
        expected.replace(QLatin1String("A:"), admin.email + QLatin1Char(':')).replace(QLatin1String("M:"), member.email + QLatin1Char(':'));
        QCOMPARE(memberIds(call("GET", QStringLiteral("/teams/%1/members").arg(id), admin).json()), sorted(expected.split(u',')));
    }

    void memberLeavesAndLastOneOutEndsTheTeam()
    {
        const Team t = makeTeam();
        // Leaving and removing use the same route. Here the caller's own line is the target, so a
        // plain member may do it and the message speaks of leaving.
        HttpReply r = call("DELETE", QStringLiteral("/teams/%1/members/%2").arg(t.id, QString::fromLatin1(QUrl::toPercentEncoding(t.member.email))), t.member);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("You have left the team"));
        QCOMPARE(call("GET", QStringLiteral("/teams"), t.member).json().value(QStringLiteral("teams")).toArray().size(), 0);
        // This works only because the member left first: adminRules() shows that a sole admin is
        // refused while others remain in the team.
        r = call("DELETE", QStringLiteral("/teams/%1/members/%2").arg(t.id, QString::fromLatin1(QUrl::toPercentEncoding(t.admin.email))), t.admin);
        QCOMPARE(r.status, 200);
        // 404 is the answer for a team that does not exist. Had the admin merely stopped being a
        // member, it would be 403.
        QCOMPARE(call("GET", QStringLiteral("/teams/") + t.id, t.admin).status, 404);
        // Its invitations went with it.
        QCOMPARE(httpSend("GET", url(QStringLiteral("/teams/invite/") + t.token)).status, 404);
    }

    void landingPageOpensTheProgram()
    {
        const Person admin = person(QStringLiteral("page"));
        // The name holds the characters that HTML must escape: angle brackets, an ampersand and
        // quotation marks.
        const QString id = createTeam(admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("<b>Bold</b> & \"Co\"")}});
        QString token;
        invite(id, admin, QStringLiteral("someone@example.test"), &token);
        HttpReply r = httpSend("GET", url(QStringLiteral("/invite/") + token));
        QCOMPARE(r.status, 200);
        QVERIFY(r.header("content-type").startsWith("text/html"));
        // The page opens the program in two ways, by a link to press and by a script that goes
        // there on its own. Both must carry this token.
        QVERIFY(r.body.contains("href=\"tarvexa://invite/" + token.toUtf8() + "\""));
        QVERIFY(r.body.contains("window.location.href = \"tarvexa://invite/" + token.toUtf8() + "\""));
        QVERIFY(r.body.contains("&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;Co&quot;"));
        QVERIFY(!r.body.contains("<b>Bold</b>"));
        const QByteArray policy = r.header("content-security-policy");
        // 'none' as the default blocks whatever the policy does not allow again by name. The
        // inline script is allowed through a nonce.
        QVERIFY2(policy.contains("default-src 'none'") && policy.contains("script-src 'nonce-"), policy.constData());
        const auto nonce = QRegularExpression(QStringLiteral("'nonce-([A-Za-z0-9]+)'")).match(QString::fromLatin1(policy));
        QVERIFY(nonce.hasMatch());
        // A browser runs the script only if its nonce equals the one in the header, so the value
        // is taken from the header and looked for in the page.
        QVERIFY(r.body.contains("<script nonce=\"" + nonce.captured(1).toLatin1() + "\">"));

        // The path holds an encoded script tag in place of a token. The error page must neither
        // give it back as markup nor offer a link into the program.
        r = httpSend("GET", url(QStringLiteral("/invite/%3Cscript%3E")));
        QCOMPARE(r.status, 404);
        QVERIFY(!r.body.contains("tarvexa://"));
        QVERIFY(!r.body.contains("<script"));
    }
};

// QCoreApplication is enough here: it gives the event loop that sockets need, and no display is
// required.
QTEST_GUILESS_MAIN(TestSandboxTeams)
#include "tst_sandbox_teams.moc"
