// The invitation page against a sandbox: its states, accepting, the 2 s hand-over to the team
// settings, the round trip through the sign-in page, and an account switch that really switches.

#include "teams_ui_support.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "frame/window_session_storage.h"
#include "invite/invitation_page.h"
#include "signin/login_controller.h"
#include "signin/mail_server_controller.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

const QString kInvitationPage = QStringLiteral("qrc:/Tarvexa/Invite/qml/InvitationPage.qml");

// Asks the backend as the admin, so the answer does not depend on what a page shows. The ids are
// the members' email addresses, sorted so that comparisons ignore the order of the reply.
QStringList membersOf(SandboxInstance &sandbox, const TeamsPerson &admin, const QString &teamId)
{
    QStringList ids;
    for (const QJsonValue &m : teamsCall(sandbox, admin, "GET", QStringLiteral("/teams/%1/members").arg(teamId)).value(QStringLiteral("members")).toArray())
        ids << m.toObject().value(QStringLiteral("user_id")).toString();
    ids.sort();
    return ids;
}

// Sorted the same way as membersOf, so a test need not know which of two generated addresses comes
// first.
QStringList sortedPair(const QString &a, const QString &b)
{
    QStringList list{a, b};
    list.sort();
    return list;
}

} // namespace

// All tests share one sandbox and its data. Each therefore makes its own people and teams, and a
// test that adds a fault must see it used up or cleared before the next one runs.
class TestInvitationPage : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // The two people own the services that views and controllers point to. Declare a Setup before
    // the view that uses it, so that the view is destroyed first.
    struct Setup
    {
        TeamsPerson admin;
        TeamsPerson invitee;
        QString teamId;
        QString token;
    };

    // A team whose admin invited the invitee with the address in capitals.
    Setup invited()
    {
        Setup s;
        s.admin = teamsPerson(m_sandbox, QStringLiteral("host"));
        s.invitee = teamsPerson(m_sandbox, QStringLiteral("guest"));
        s.teamId = teamsCreate(m_sandbox, s.admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Lighthouse")}});
        // The account was made with the address as generated, so the invitation differs from it in
        // case. The page must still take the invitee as the right person, while showing the
        // address as the admin wrote it.
        s.token = teamsInvite(m_sandbox, s.admin, s.teamId, s.invitee.email.toUpper(), QStringLiteral("admin"));
        return s;
    }

    InvitationPage *controllerOf(const TeamsView &view)
    {
        return qvariant_cast<InvitationPage *>(view.pageItem()->property("controller"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareTeamsUi();
        // When this check fails, Qt Test runs none of the test functions, so they can rely on a
        // running sandbox.
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    // Each row pairs a viewer with the condition of the token. An empty text skips the comparison
    // of the wording, as in the wrong account row, where only the visible part counts.
    void states_data()
    {
        QTest::addColumn<QString>("who");      // invitee, other, nobody
        QTest::addColumn<QString>("token");    // valid, expired, revoked, malformed, empty
        QTest::addColumn<QString>("shown");    // the visible part
        QTest::addColumn<QString>("text");     // what it says, where it matters
        QTest::newRow("invitee") << "invitee" << "valid" << "acceptButton" << "Accept Invitation";
        QTest::newRow("wrong account") << "other" << "valid" << "wrongAccount" << "";
        QTest::newRow("signed out") << "nobody" << "valid" << "logInToAccept" << "Log In to Accept";
        QTest::newRow("expired") << "invitee" << "expired" << "invitationInvalid" << "This invitation has expired";
        QTest::newRow("revoked") << "nobody" << "revoked" << "invitationInvalid" << "This invitation has been revoked";
        QTest::newRow("malformed") << "invitee" << "malformed" << "invitationInvalid" << "Invalid invitation";
    }

    void states()
    {
        QFETCH(QString, who);
        QFETCH(QString, token);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        Setup s = invited();
        // Signed in, but neither invited nor a member of the team; used as the viewer in the wrong
        // account row only.
        TeamsPerson other = teamsPerson(m_sandbox, QStringLiteral("stranger"));
        QString pathToken = s.token;
        int status = 0;
        if (token == QLatin1String("expired")) {
            m_sandbox.request("POST", QStringLiteral("/__sandbox/invitations/expire"), QJsonObject{{QStringLiteral("token"), s.token}}, &status);
            QCOMPARE(status, 200);
        } else if (token == QLatin1String("revoked")) {
            // Revoking goes by the invitation's id, while the Setup holds its token, so the id is
            // read from the list. The team has a single invitation, which makes the first entry
            // the right one.
            const QString id = teamsCall(m_sandbox, s.admin, "GET", QStringLiteral("/teams/%1/invitations").arg(s.teamId))
                                   .value(QStringLiteral("invitations")).toArray().first().toObject().value(QStringLiteral("id")).toString();
            teamsCall(m_sandbox, s.admin, "DELETE", QStringLiteral("/teams/%1/invitations/%2").arg(s.teamId, id), {}, &status);
            QCOMPARE(status, 200);
        } else if (token == QLatin1String("malformed")) {
            // Percent-decoded this reads ../../teams, a path instead of a token, and the page is
            // expected to turn it down as invalid.
            pathToken = QStringLiteral("..%2F..%2Fteams");
        }
        // Both "invitee" and "nobody" view as the invited person; the latter is signed out below,
        // before the page loads, so that it starts without a session.
        TeamsPerson &viewer = who == QLatin1String("other") ? other : s.invitee;
        if (who == QLatin1String("nobody"))
            awaitTask(viewer.services->auth.signOut());
        auto view = openTeamsView(*viewer.services, kInvitationPage, QStringLiteral("/invite/") + pathToken, QSize(720, 640));
        // The lookup is asynchronous, so this wait comes first; the checks after it read the
        // settled page without waiting.
        QTRY_VERIFY2(view->visibleItem(shown), qPrintable(shown));
        InvitationPage *page = controllerOf(*view);
        if (shown == QLatin1String("invitationInvalid")) {
            QCOMPARE(page->errorText(), text);
        } else {
            QCOMPARE(view->visibleItem(QStringLiteral("teamName"))->property("text").toString(), QStringLiteral("Lighthouse"));
            QCOMPARE(view->visibleItem(QStringLiteral("invitedEmail"))->property("text").toString(), s.invitee.email.toUpper());
            if (!text.isEmpty())
                QCOMPARE(view->visibleItem(shown)->property("text").toString(), text);
        }
        // Exactly one of the three offers.
        int offers = 0;
        // Visible offers are counted so that an extra one is noticed too: a wrong account page
        // that also showed acceptButton would give 2 instead of 1. An invalid invitation must
        // offer none.
        for (const char *offer : {"acceptButton", "wrongAccount", "logInToAccept"})
            offers += view->visibleItem(QLatin1String(offer)) ? 1 : 0;
        QCOMPARE(offers, shown == QLatin1String("invitationInvalid") ? 0 : 1);
        if (who == QLatin1String("other"))
            QCOMPARE(view->visibleItem(QStringLiteral("currentUser"))->property("text").toString(), other.email);
        // The row's name becomes part of the picture's name, so "wrong account" is saved as
        // invitation-wrong-account.
        QVERIFY(view->screenshot(QStringLiteral("invitation-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        // Looking changes nothing.
        QCOMPARE(membersOf(m_sandbox, s.admin, s.teamId), QStringList{s.admin.email});
    }

    void loadingWhileTheLookupRuns()
    {
        Setup s = invited();
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams/invite/*")}, {QStringLiteral("method"), QStringLiteral("GET")},
                                               {QStringLiteral("delay_ms"), 2000}, {QStringLiteral("times"), 1}}) > 0);
        // The delay must be in place before this, since loading the page starts the lookup. The
        // two seconds leave time to see the loading state and to check that no invitation is shown
        // yet.
        auto view = openTeamsView(*s.invitee.services, kInvitationPage, QStringLiteral("/invite/") + s.token, QSize(720, 640));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("invitationLoading")));
        QVERIFY(!view->visibleItem(QStringLiteral("invitationShown")));
        QVERIFY(view->screenshot(QStringLiteral("invitation-loading"), 500));
        QTRY_VERIFY_WITH_TIMEOUT(view->visibleItem(QStringLiteral("acceptButton")), 5000);
        // The sandbox outlives this test, so a leftover delay would slow down a lookup in a later
        // one.
        QVERIFY(m_sandbox.clearFaults());
    }

    // The invitation as the invitee sees it, dark and in a narrow window.
    void darkAndNarrow()
    {
        Setup s = invited();
        auto view = openTeamsView(*s.invitee.services, kInvitationPage, QStringLiteral("/invite/") + s.token, QSize(400, 720));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("acceptButton")));
        // Set while the page is already open, so the picture also shows that the page follows a
        // change of theme.
        s.invitee.services->theme.setTheme(QStringLiteral("dark"));
        QQuickItem *card = view->visibleItem(QStringLiteral("invitationCard"));
        // At most 368 of the window's 400 pixels, which keeps a margin of 32 in all beside the
        // card.
        QVERIFY(card->width() <= 400 - 32);
        QVERIFY(view->screenshot(QStringLiteral("invitation-invitee-dark-narrow")));
    }

    void acceptingJoinsAndMovesOnAfterTwoSeconds()
    {
        Setup s = invited();
        auto view = openTeamsView(*s.invitee.services, kInvitationPage, QStringLiteral("/invite/") + s.token, QSize(720, 640));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("acceptButton")));
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams/invite/*/accept")}, {QStringLiteral("delay_ms"), 800},
                                               {QStringLiteral("times"), 1}}) > 0);
        // The 800 ms delay on the accept call holds the busy state long enough for the next
        // checks. It was added after the page had loaded and applies once.
        view->click(QStringLiteral("acceptButton"));
        QQuickItem *button = view->visibleItem(QStringLiteral("acceptButton"));
        QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Joining..."));
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(view->visibleItem(QStringLiteral("invitationJoined")));
        // The clock starts when the test notices the joined state, slightly after the page entered
        // it. The measured time can therefore fall short of the full 2 s, which is why 1800 ms is
        // enough below.
        QElapsedTimer joined;
        joined.start();
        QCOMPARE(view->visibleItem(QStringLiteral("joinedMessage"))->property("text").toString(), QStringLiteral("You have joined Lighthouse"));
        QVERIFY(view->screenshot(QStringLiteral("invitation-joined")));
        QCOMPARE(membersOf(m_sandbox, s.admin, s.teamId), sortedPair(s.admin.email, s.invitee.email));
        // Still on the invitation after joining, so the message can be read before the page moves
        // on.
        QCOMPARE(s.invitee.services->router.path(), QStringLiteral("/invite/") + s.token);
        QTRY_COMPARE_WITH_TIMEOUT(s.invitee.services->router.path(), QStringLiteral("/settings/teams"), 4000);
        QVERIFY2(joined.elapsed() >= 1800, qPrintable(QString::number(joined.elapsed())));
        // The wait above compares the path, which leaves out the query; the full address must also
        // name the joined team, so that the settings page can open it.
        QCOMPARE(s.invitee.services->router.address(), QStringLiteral("/settings/teams?team=") + s.teamId);
    }

    void aFailedAcceptSaysWhyAboveTheButton()
    {
        Setup s = invited();
        auto view = openTeamsView(*s.invitee.services, kInvitationPage, QStringLiteral("/invite/") + s.token, QSize(720, 640));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("acceptButton")));
        // Spent meanwhile (say, in another window).
        teamsCall(m_sandbox, s.invitee, "POST", QStringLiteral("/teams/invite/%1/accept").arg(s.token));
        // The page looked the invitation up while it could still be accepted, so its button is
        // still there and the refusal comes from the accept call itself.
        view->click(QStringLiteral("acceptButton"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("acceptError")));
        QCOMPARE(view->visibleItem(QStringLiteral("acceptError"))->property("text").toString(), QStringLiteral("This invitation has already been used"));
        // The button is usable again after the failure, so the user can try once more.
        QVERIFY(view->visibleItem(QStringLiteral("acceptButton"))->isEnabled());
    }

    void signingInReturnsToTheInvitation()
    {
        Setup s = invited();
        WindowSessionStorage storage;
        SettingsServices &services = *s.invitee.services;
        // Both sign-in controllers below get this same storage. It carries the return address from
        // one to the other after the first view has closed.
        services.app.sessionStorage = &storage;
        awaitTask(services.auth.signOut());
        {
            auto view = openTeamsView(services, kInvitationPage, QStringLiteral("/invite/") + s.token, QSize(720, 640));
            QTRY_VERIFY(view->visibleItem(QStringLiteral("logInToAccept")));
            view->click(QStringLiteral("logInToAccept"));
            // The invitation's path travels percent-encoded in the query: /invite/abc becomes
            // %2Finvite%2Fabc. The token is appended as it is.
            QCOMPARE(services.router.address(), QStringLiteral("/login?redirect=%2Finvite%2F") + s.token);
        }
        // The sign-in page keeps the route; a password sign-in of an account whose mail server
        // is connected returns to it instead of the board.
        LoginController login;
        login.setAuth(&services.auth);
        login.setRouter(&services.router);
        login.setSessionStorage(&storage);
        login.setServicesConfigured(true);
        // Everything start() needs is set before it: the route with the redirect, the signed-out
        // session and the storage in which the decoded path is then expected.
        login.start();
        QTRY_COMPARE(storage.item(QStringLiteral("auth_redirect")), QStringLiteral("/invite/") + s.token);
        MailServerController mail;
        mail.setAuth(&services.auth);
        mail.setBackend(&services.backend);
        mail.setRouter(&services.router);
        mail.setProperty("storage", QVariant::fromValue(&storage));
        // False selects signing in to the existing account. The password below has to equal the
        // one teamsPerson registers, or the sign-in is refused.
        mail.setCreatingAccount(false);
        mail.setProperty("accountEmail", s.invitee.email);
        mail.setProperty("accountPassword", QStringLiteral("teams-pass-1"));
        mail.submitAccount();
        QTRY_COMPARE(services.router.address(), QStringLiteral("/invite/") + s.token);
        // The return address is used once; left in place, it could send a later sign-in back to
        // this invitation.
        QVERIFY(!storage.contains(QStringLiteral("auth_redirect")));

        // Opened at the address the router was brought back to, so the test goes on from where the
        // sign-in left the user.
        auto view = openTeamsView(services, kInvitationPage, services.router.address(), QSize(720, 640));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("acceptButton")));
        view->click(QStringLiteral("acceptButton"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("invitationJoined")));
        QTRY_COMPARE_WITH_TIMEOUT(services.router.path(), QStringLiteral("/settings/teams"), 4000);
        QCOMPARE(membersOf(m_sandbox, s.admin, s.teamId), sortedPair(s.admin.email, s.invitee.email));
    }

    // The values are encoded as they would be in a query. The second decodes to two slashes and a
    // host, which begins like a local path but leads elsewhere; the third decodes to /admin, which
    // is local but still expected to be refused.
    void anOutsideReturnAddressIsNotFollowed_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::newRow("outside address") << "https%3A%2F%2Fevil.example%2Finvite%2Fx";
        QTest::newRow("protocol-relative") << "%2F%2Fevil.example";
        QTest::newRow("unknown page") << "%2Fadmin";
    }

    void anOutsideReturnAddressIsNotFollowed()
    {
        QFETCH(QString, redirect);
        TeamsPerson person = teamsPerson(m_sandbox, QStringLiteral("return"));
        WindowSessionStorage storage;
        person.services->router.navigate(QStringLiteral("/login?redirect=") + redirect);
        // Must be set before start(), which is expected to log the warning. Qt Test also fails the
        // row if the message does not come, so this doubles as a check that the refusal took
        // place.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refused a return address")));
        LoginController login;
        login.setAuth(&person.services->auth);
        login.setRouter(&person.services->router);
        login.setSessionStorage(&storage);
        login.setServicesConfigured(true);
        login.start();
        // Signed in already: the page leaves at once, to the board rather than the address given.
        QTRY_COMPARE(person.services->router.address(), QStringLiteral("/"));
        // The refused address must not stay behind either, or a later sign-in could still pick it
        // up.
        QVERIFY(!storage.contains(QStringLiteral("auth_redirect")));
    }

    void switchAccountSignsOutFirst()
    {
        Setup s = invited();
        TeamsPerson other = teamsPerson(m_sandbox, QStringLiteral("wrong"));
        auto view = openTeamsView(*other.services, kInvitationPage, QStringLiteral("/invite/") + s.token, QSize(720, 640));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("switchAccount")));
        view->click(QStringLiteral("switchAccount"));
        // Waits, unlike the logInToAccept case, because the sign-out has to finish before the
        // router moves.
        QTRY_COMPARE(other.services->router.address(), QStringLiteral("/login?redirect=%2Finvite%2F") + s.token);
        // Signed out for real, so the sign-in page shows instead of sending the user back.
        QVERIFY(!awaitTask(other.services->auth.getSession()).has_value());
    }
};

// Qt Test runs the private slots in the order of their declaration. The include below is needed
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestInvitationPage)
#include "test_invitation_page.moc"
