// The backend's shared boards of the sandbox: who may list, change and fill them, and sending as
// another member only where the board allows writing. Every rule is the server's own: a
// request the interface would never make is refused all the same.
#include "mail_session.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

using namespace tarvexa::testing;

namespace {

// A team of an admin and two plain members, with one board of the admin's open to the team,
// and one more board that a plain member made.
struct SharedTeam
{
    Account admin;
    Account creator;   // a plain member who made `ownBoard`
    Account member;
    // Not on the member list of the team, and used for the cases where the board must look as if
    // it did not exist.
    Account outsider;
    QString teamId;
    // Named "Support" and open to the whole team, so creator and member see it without being
    // listed.
    QString adminBoard;
    // Named "Billing", with access for listed members only and nobody listed at first. It is the
    // last id team() fills in, so a non-empty value shows that the whole setup worked.
    QString ownBoard;
};

} // namespace

// One server process serves all tests, and each test calls team() for fresh accounts and boards.
// The checks go through HTTP with the token of the person acting, so they see status codes and
// JSON as a client would.
class TestSandboxSharedBoards : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // Has to stay below m_sandbox, because members are initialised in the order of declaration and
    // this one is built from it.
    MailSession m_mail{m_sandbox};

    // Sends a request as the given person. For GET and DELETE the body argument is ignored; the
    // other methods send it as JSON, an empty object by default.
    HttpReply call(const Account &who, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        if (method == "GET" || method == "DELETE")
            return httpSend(method, m_mail.url(path), {}, MailSession::bearer(who.token));
        return httpJson(method, m_mail.url(path), body, MailSession::bearer(who.token));
    }

    // Returns an empty SharedTeam if the first request fails, since a helper with a result cannot
    // stop the test itself. Several tests therefore check ownBoard before they go on.
    SharedTeam team()
    {
        SharedTeam t;
        t.admin = m_mail.account();
        t.creator = m_mail.account();
        t.member = m_mail.account();
        t.outsider = m_mail.account();
        int status = 0;
        // The sandbox's own control path creates the team and its first board in one step. It
        // takes no token; the acting admin is named in created_by.
        const QJsonObject made = m_sandbox.request(
            "POST", QStringLiteral("/__sandbox/shared-boards"),
            {{"name", "Support"}, {"created_by", t.admin.email}, {"access_type", "team"},
             {"members", QJsonArray{t.creator.email, t.member.email}}},
            &status);
        if (status != 201)
            return {};
        t.teamId = made[QStringLiteral("team_id")].toString();
        t.adminBoard = made[QStringLiteral("id")].toString();
        // This board goes through the public API with the creator's token, which makes that plain
        // member its creator.
        const HttpReply own = call(t.creator, "POST", QStringLiteral("/shared-boards"),
                                   {{"team_id", t.teamId}, {"name", "Billing"}, {"access_type", "members"},
                                    {"permission", "read"}});
        // A missing key gives an empty string here, so a refused request shows up as an empty
        // ownBoard.
        t.ownBoard = own.json()[QStringLiteral("shared_board")][QStringLiteral("id")].toString();
        return t;
    }

    // Turns the name in a data row into an account, because the accounts exist only once the test
    // itself has called team(). The reference points into t, which has to outlive it. Any other
    // name gives the outsider.
    static const Account &person(const SharedTeam &t, const QString &who)
    {
        if (who == QLatin1String("admin"))
            return t.admin;
        if (who == QLatin1String("creator"))
            return t.creator;
        if (who == QLatin1String("member"))
            return t.member;
        return t.outsider;
    }

private Q_SLOTS:
    // If the server does not start, this failure keeps Qt Test from running the other slots.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void listShowsOnlyTheBoardsOfTheCaller()
    {
        const SharedTeam t = team();
        QVERIFY(!t.ownBoard.isEmpty());
        // The ids stay in the order the server sends them, so the comparisons below check the
        // sorting as well as the selection.
        auto ids = [&](const Account &who) {
            QStringList found;
            for (const QJsonValue &b : call(who, "GET", QStringLiteral("/shared-boards")).json()[QStringLiteral("shared_boards")].toArray())
                found.append(b[QStringLiteral("id")].toString());
            return found;
        };
        // The admin sees a "members" board it is not listed on; a plain member does not.
        QCOMPARE(ids(t.admin), (QStringList{t.adminBoard, t.ownBoard}));
        // The creator sees the "members" board although nobody was put on its list: having made it
        // is enough.
        QCOMPARE(ids(t.creator), (QStringList{t.adminBoard, t.ownBoard}));
        QCOMPARE(ids(t.member), QStringList{t.adminBoard});
        QCOMPARE(ids(t.outsider), QStringList{});
        // Index 1 is ownBoard, as the comparison of the creator's list above has established.
        const QJsonObject own = call(t.creator, "GET", QStringLiteral("/shared-boards")).json()[QStringLiteral("shared_boards")][1].toObject();
        QCOMPARE(own[QStringLiteral("slug")].toString(), QStringLiteral("billing"));
        // The board is the second of its team, after the admin's.
        QCOMPARE(own[QStringLiteral("display_order")].toInt(), 2);
        QCOMPARE(own[QStringLiteral("permission")].toString(), QStringLiteral("read"));
        QCOMPARE(own[QStringLiteral("created_by")].toString(), t.creator.email);
    }

    void onlyTheCreatorOrAnAdminManages_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("status");
        QTest::newRow("admin, own board") << "admin" << "admin" << 200;
        QTest::newRow("admin, a member's board") << "admin" << "own" << 200;
        QTest::newRow("plain creator, own board") << "creator" << "own" << 200;
        // 403 is for callers who can see the board but may not manage it. The outsider below gets
        // 404, so the answer does not reveal that the board exists.
        QTest::newRow("plain member, admin's board") << "creator" << "admin" << 403;
        QTest::newRow("member, team board") << "member" << "admin" << 403;
        QTest::newRow("outsider") << "outsider" << "admin" << 404;
    }

    // Each row runs the four changes in turn: rename, add a member, remove the member, delete the
    // board. All must give the same status. The team is built anew for each row, since the
    // permitted rows delete a board.
    void onlyTheCreatorOrAnAdminManages()
    {
        QFETCH(QString, who);
        QFETCH(QString, board);
        QFETCH(int, status);
        const SharedTeam t = team();
        QVERIFY(!t.ownBoard.isEmpty());
        const Account &caller = person(t, who);
        const QString id = board == QLatin1String("own") ? t.ownBoard : t.adminBoard;
        const QString path = QStringLiteral("/shared-boards/") + id;
        QCOMPARE(call(caller, "PATCH", path, {{"name", "Renamed"}}).status, status);
        QCOMPARE(call(caller, "POST", path + QStringLiteral("/members"), {{"user_id", t.member.email}}).status,
                 status == 200 ? 200 : status);
        // The address is one path segment, so it is percent-encoded: a@b becomes a%40b. The member
        // was added just before, which gives the permitted rows something to remove.
        QCOMPARE(call(caller, "DELETE", path + QStringLiteral("/members/") + QUrl::toPercentEncoding(t.member.email)).status,
                 status);
        // Comes last because the requests before it need the board.
        QCOMPARE(call(caller, "DELETE", path).status, status);
        // A refused change left the board as it was.
        const int seen = int(call(t.admin, "GET", QStringLiteral("/shared-boards")).json()[QStringLiteral("shared_boards")].toArray().size());
        QCOMPARE(seen, status == 200 ? 1 : 2);
    }

    void membersComeFromTheTeam()
    {
        const SharedTeam t = team();
        QVERIFY(!t.ownBoard.isEmpty());
        const QString members = QStringLiteral("/shared-boards/%1/members").arg(t.ownBoard);
        // 400, not 403: the creator may add members, but this person is not in the team. The next
        // request shows the same rule when members are named on creation.
        QCOMPARE(call(t.creator, "POST", members, {{"user_id", t.outsider.email}}).status, 400);
        QCOMPARE(call(t.creator, "POST", QStringLiteral("/shared-boards"),
                      {{"team_id", t.teamId}, {"name", "X"}, {"access_type", "members"},
                       {"member_user_ids", QJsonArray{t.outsider.email}}})
                     .status,
                 400);
        // Here the outsider lacks the right to create boards in the team at all, so the answer is
        // 403 and not 400.
        QCOMPARE(call(t.outsider, "POST", QStringLiteral("/shared-boards"), {{"team_id", t.teamId}, {"name", "Mine"}}).status,
                 403);
        // An address typed with capitals and spaces is the same member.
        QCOMPARE(call(t.creator, "POST", members, {{"user_id", QStringLiteral(" ") + t.member.email.toUpper()}}).status, 200);
        // Listed now, the member sees the board and its list.
        const QJsonArray listed = call(t.member, "GET", members).json()[QStringLiteral("members")].toArray();
        // Only the added member is listed; the creator does not appear although the board is
        // theirs.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0][QStringLiteral("user_id")].toString(), t.member.email);
        QCOMPARE(call(t.creator, "DELETE", members + QLatin1Char('/') + QUrl::toPercentEncoding(t.member.email)).status, 200);
        QCOMPARE(call(t.creator, "GET", members).json()[QStringLiteral("members")].toArray().size(), 0);
        // Off the list, the member loses sight of the board again and gets 404 like an outsider.
        QCOMPARE(call(t.member, "GET", members).status, 404);
    }

    void anEmptyDescriptionClearsIt()
    {
        const SharedTeam t = team();
        const QString path = QStringLiteral("/shared-boards/") + t.adminBoard;
        QCOMPARE(call(t.admin, "PATCH", path, {{"description", "Customer mail"}}).json()[QStringLiteral("shared_board")][QStringLiteral("description")].toString(),
                 QStringLiteral("Customer mail"));
        const HttpReply cleared = call(t.admin, "PATCH", path, {{"description", ""}});
        QCOMPARE(cleared.status, 200);
        // isNull is false for an absent key, so the answer must contain the description with an
        // explicit null, not an empty string.
        QVERIFY(cleared.json()[QStringLiteral("shared_board")][QStringLiteral("description")].isNull());
    }

    void membersShareOnlyTheirOwnMail()
    {
        const SharedTeam t = team();
        const QString first = m_mail.deliver({{"email", t.admin.email}, {"from_email", "c@example.org"}, {"subject", "Order"}})
                                  .value(QStringLiteral("id")).toString();
        // The thread id is read back from the first mail so that the second one can be delivered
        // into the same conversation.
        const QString thread = m_mail.email(t.admin, first)[QStringLiteral("thread_id")].toString();
        const QString second = m_mail.deliver({{"email", t.admin.email}, {"from_email", "c@example.org"}, {"subject", "Re: Order"},
                                               {"thread_id", thread}})
                                   .value(QStringLiteral("id")).toString();
        const QString emails = QStringLiteral("/shared-boards/%1/emails").arg(t.adminBoard);
        // The member can see the board but does not own the mail, hence 403; for the outsider the
        // board does not exist, hence 404.
        QCOMPARE(call(t.member, "POST", emails, {{"email_id", first}}).status, 403);
        QCOMPARE(call(t.outsider, "POST", emails, {{"email_id", first}}).status, 404);
        // Only the first mail is named, but the answer lists both: sharing works on whole
        // conversations.
        const HttpReply placed = call(t.admin, "POST", emails, {{"email_id", first}});
        QCOMPARE(placed.status, 200);
        QStringList ids;
        for (const QJsonValue &id : placed.json()[QStringLiteral("email_ids")].toArray())
            ids.append(id.toString());
        // Both lists are sorted, because the order of the ids in the answer is not what is tested.
        ids.sort();
        QStringList thread2{first, second};
        thread2.sort();
        QCOMPARE(ids, thread2);

        const QJsonArray seen = call(t.member, "GET", emails).json()[QStringLiteral("emails")].toArray();
        QCOMPARE(seen.size(), 2);
        // The member reads the admin's mail through the board, and each entry still names its real
        // owner.
        QCOMPARE(seen[0][QStringLiteral("email_owner")].toString(), t.admin.email);
        QCOMPARE(seen[0][QStringLiteral("user_id")].toString(), t.admin.email);
        QVERIFY(seen[0][QStringLiteral("shared_board_position")].isDouble());
        QCOMPARE(call(t.outsider, "GET", emails).status, 404);
        QCOMPARE(call(t.member, "GET", QStringLiteral("/shared-boards/%1/thread/%2").arg(t.adminBoard, thread))
                     .json()[QStringLiteral("emails")].toArray().size(),
                 2);

        // Out again: the whole conversation leaves.
        QCOMPARE(call(t.outsider, "DELETE", emails + QLatin1Char('/') + second).status, 404);
        // A plain member may take the admin's mail off this board although it could not put it
        // there. Naming the second mail removes the first one too.
        QCOMPARE(call(t.member, "DELETE", emails + QLatin1Char('/') + second).status, 200);
        QCOMPARE(call(t.member, "GET", emails).json()[QStringLiteral("emails")].toArray().size(), 0);
    }

    void sendingAsAnotherMemberNeedsWrite_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<int>("status");
        QTest::newRow("write") << "write" << 200;
        QTest::newRow("read") << "read" << 403;
    }

    // The member sends in the admin's name by way of the board, so the result depends on the
    // permission the admin has just set.
    void sendingAsAnotherMemberNeedsWrite()
    {
        QFETCH(QString, permission);
        QFETCH(int, status);
        const SharedTeam t = team();
        const QString board = QStringLiteral("/shared-boards/") + t.adminBoard;
        QCOMPARE(call(t.admin, "PATCH", board, {{"permission", permission}}).status, 200);
        QJsonObject body = MailSession::outgoing({QStringLiteral("customer@example.org")}, QStringLiteral("Your order"));
        body.insert(QStringLiteral("shared_board_id"), t.adminBoard);
        body.insert(QStringLiteral("send_as_user"), t.admin.email);
        QCOMPARE(m_mail.post(t.member, QStringLiteral("/emails/send-as"), body).status, status);
        // Sending as oneself is not sending as another.
        body.insert(QStringLiteral("send_as_user"), t.member.email);
        // The same board and body now name the sender itself, and both rows expect 200, so a board
        // with "read" does not stop members from sending as themselves.
        QCOMPARE(m_mail.post(t.member, QStringLiteral("/emails/send-as"), body).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestSandboxSharedBoards)
#include "tst_sandbox_shared_boards.moc"
