// The teams settings page in the settings frame, against a sandbox: typed forms, role rules,
// notices and what the backend stored.

#include "teams_ui_support.h"

#include "fixtures/sandbox_instance.h"
#include "settings/teams/team_detail.h"
#include "settings/teams/teams_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

const QString kFrame = QStringLiteral("qrc:/Tarvexa/Settings/qml/SettingsFrame.qml");

// The frame is the loaded document here, so the controller sits somewhere inside it. The search
// starts at the page's title and climbs the visual parents; an item without a fitting "controller"
// property casts to null and is passed over. The result is null when the title is not visible or
// no ancestor has the controller.
TeamsPage *teamsController(const TeamsView &view)
{
    QQuickItem *page = view.visibleItem(QStringLiteral("teamsTitle"));
    for (QQuickItem *item = page; item; item = item->parentItem()) {
        if (auto *controller = qvariant_cast<TeamsPage *>(item->property("controller")))
            return controller;
    }
    return nullptr;
}

// A missing or hidden notice gives an empty string, so comparing with QString() checks that no
// notice is on show. A text left over in a hidden notice does not count.
QString noticeText(const TeamsView &view, const char *name)
{
    QQuickItem *notice = view.item(QLatin1String(name));
    return notice && notice->isVisible() ? notice->property("text").toString() : QString();
}

} // namespace

// The tests share one sandbox but no people or teams. They act through the window or the page's
// controller, then compare the notices with what the backend stored. Requests run asynchronously,
// so a result is awaited with QTRY before anything that depends on it is checked.
class TestTeamsPage : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // Reads the team as the given person. A reply without a team gives an empty object, whose
    // values are undefined and not null.
    QJsonObject storedTeam(const TeamsPerson &who, const QString &teamId)
    {
        return teamsCall(m_sandbox, who, "GET", QStringLiteral("/teams/") + teamId).value(QStringLiteral("team")).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareTeamsUi();
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void createEditAndInvite()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("owner"));
        auto view = openTeamsView(*admin.services, kFrame, QStringLiteral("/settings/teams"));
        // A new account belongs to no team, so the page starts with its empty state.
        QTRY_VERIFY(view->visibleItem(QStringLiteral("noTeams")));
        view->click(QStringLiteral("createTeamButton"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("createForm")));
        // The spaces around the name are deliberate: the detail below must show "Northwind"
        // without them.
        view->type(QStringLiteral("teamName"), QStringLiteral("  Northwind  "));
        view->type(QStringLiteral("companyName"), QStringLiteral("Northwind AB"));
        view->type(QStringLiteral("companyCity"), QStringLiteral("Lund"));
        view->click(QStringLiteral("createFormSubmit"));

        // The new team opens at once, with the creator's role as the backend gave it.
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Team created successfully!"));
        // The detail is awaited apart from the notice, so the test does not depend on which of the
        // two appears first.
        QTRY_VERIFY(view->visibleItem(QStringLiteral("detailName")));
        QCOMPARE(view->visibleItem(QStringLiteral("detailName"))->property("text").toString(), QStringLiteral("Northwind"));
        TeamsPage *controller = teamsController(*view);
        // Checked before use, since teamsController may return null and the calls below go through
        // the pointer.
        QVERIFY(controller);
        QCOMPARE(controller->detail()->currentUserRole(), QStringLiteral("admin"));
        const QString teamId = controller->detail()->teamId();
        // Read back over HTTP, which shows that the typed city reached the backend and not just
        // the page.
        QCOMPARE(storedTeam(admin, teamId).value(QStringLiteral("company_city")).toString(), QStringLiteral("Lund"));
        QVERIFY(view->visibleItem(QStringLiteral("companyInfo")));
        // An administrator's own line: "Leave Team", no role dropdown, no "Remove".
        QVERIFY(view->visibleItem(QStringLiteral("leaveTeam")));
        // The role and remove items are named after the member's address, so these two checks
        // concern the admin's own line alone.
        QVERIFY(!view->visibleItem(QStringLiteral("roleSelect_") + admin.email));
        QVERIFY(!view->visibleItem(QStringLiteral("removeMember_") + admin.email));

        // Emptying a field and saving clears it at the backend.
        view->click(QStringLiteral("editTeam"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("editForm")));
        QCOMPARE(noticeText(*view, "successNotice"), QString()); // the toggle clears the notices
        view->click(QStringLiteral("companyCityInput"));
        // The field already holds "Lund", so its content is selected and deleted as a user would
        // do it. The click before this gave the field the focus.
        QTest::keyClick(view->window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view->window, Qt::Key_Backspace);
        view->click(QStringLiteral("editFormSubmit"));
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Team updated successfully!"));
        // The key must be present with a JSON null. An empty string would fail here, and so would
        // a missing key, which reads as undefined. The company name checked next shows that saving
        // left the untouched fields alone.
        QVERIFY(storedTeam(admin, teamId).value(QStringLiteral("company_city")).isNull());
        QCOMPARE(storedTeam(admin, teamId).value(QStringLiteral("company_name")).toString(), QStringLiteral("Northwind AB"));

        // An invitation: its link on the backend's address, listed as pending, copied.
        view->click(QStringLiteral("inviteMember"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("inviteForm")));
        // The mixed case matters: the items looked up below carry the address exactly as typed, so
        // the page must not change it to lower case.
        view->type(QStringLiteral("inviteEmail"), QStringLiteral("Colleague@Example.test"));
        view->click(QStringLiteral("sendInvite"));
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Invitation created! Share the link below."));
        const QString link = controller->detail()->inviteLink();
        // The backend's own reply holds just a path, as teamsInvite relies on. The page has to put
        // the backend's address in front, so that the link can be shared.
        QVERIFY2(link.startsWith(m_sandbox.backendUrl() + QStringLiteral("/invite/")), qPrintable(link));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("invitation_Colleague@Example.test")));
        // A sent invitation empties the address field, ready for the next one; a refused one keeps
        // it, as busyButtonsAndNotices relies on.
        QCOMPARE(controller->detail()->property("inviteEmail").toString(), QString());
        view->click(QStringLiteral("copyLink"));
        QCOMPARE(noticeText(*view, "successNotice"), QStringLiteral("Link copied to clipboard!"));
        // The clipboard must hold the whole link as the controller gives it, not a shortened form.
        QCOMPARE(QGuiApplication::clipboard()->text(), link);
        QVERIFY(view->screenshot(QStringLiteral("teams-detail-admin")));

        view->click(QStringLiteral("revoke_Colleague@Example.test"));
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Invitation revoked"));
        // This was the only invitation, so revoking it takes away the whole section and not just
        // its line.
        QTRY_VERIFY(!view->visibleItem(QStringLiteral("pendingInvitations")));
    }

    void aMemberSeesOnlyLeave()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("chief"));
        TeamsPerson member = teamsPerson(m_sandbox, QStringLiteral("crew"));
        const QString teamId = teamsCreate(m_sandbox, admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Harbour")},
                                                                          {QStringLiteral("company_name"), QStringLiteral("Harbour Ltd")}});
        // No role is passed, so the default "member" applies, which is the role this test is
        // about.
        const QString token = teamsInvite(m_sandbox, admin, teamId, member.email);
        int status = 0;
        teamsCall(m_sandbox, member, "POST", QStringLiteral("/teams/invite/%1/accept").arg(token), {}, &status);
        // Checked here because a failed accept would otherwise appear much later, as a missing
        // team card.
        QCOMPARE(status, 200);
        // Left open on purpose. With a pending invitation in the team, the section's absence below
        // means it is hidden from members and not merely empty.
        teamsInvite(m_sandbox, admin, teamId, QStringLiteral("pending@example.test"));

        auto view = openTeamsView(*member.services, kFrame, QStringLiteral("/settings/teams"), QSize(1100, 800));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("teamCard_Harbour")));
        view->click(QStringLiteral("teamCard_Harbour"));
        // The admin's line has to be there before the checks for hidden items. While the detail is
        // still loading those items are absent anyway, and the checks would pass without proving
        // anything.
        QTRY_VERIFY(view->visibleItem(QStringLiteral("member_") + admin.email));
        for (const QString &hidden : {QStringLiteral("editTeam"), QStringLiteral("deleteTeam"), QStringLiteral("inviteMember"),
                                      QStringLiteral("pendingInvitations"), QStringLiteral("roleSelect_") + admin.email,
                                      QStringLiteral("removeMember_") + admin.email})
            QVERIFY2(!view->visibleItem(hidden), qPrintable(hidden));
        QVERIFY(view->visibleItem(QStringLiteral("leaveTeam")));
        QVERIFY(view->visibleItem(QStringLiteral("companyInfo")));
        // The admin and the member make 2; the pending invitation is not counted.
        QCOMPARE(view->visibleItem(QStringLiteral("membersTitle"))->property("text").toString(), QStringLiteral("Members (2)"));
    }

    void aJoinedTeamOpensWithItsMembers()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("inviter"));
        TeamsPerson member = teamsPerson(m_sandbox, QStringLiteral("joiner"));
        const QString teamId = teamsCreate(m_sandbox, admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Joined")}});
        // The inner call runs first and returns the token, which the member then accepts over
        // HTTP. No page takes part in the joining.
        teamsCall(m_sandbox, member, "POST", QStringLiteral("/teams/invite/%1/accept").arg(teamsInvite(m_sandbox, admin, teamId, member.email)));
        // Where the invitation page goes after joining.
        auto view = openTeamsView(*member.services, kFrame, QStringLiteral("/settings/teams?team=") + teamId);
        // No card is clicked: the team in the address is enough to open the detail.
        QTRY_VERIFY(view->visibleItem(QStringLiteral("member_") + admin.email));
        QVERIFY(view->visibleItem(QStringLiteral("member_") + member.email));
        // A team the user is not in stays closed.
        auto other = openTeamsView(*admin.services, kFrame, QStringLiteral("/settings/teams?team=00000000-0000-4000-8000-000000000000"));
        // The list has to be loaded before the next check. Until then the detail would be closed
        // in any case, even if the page were about to open it.
        QTRY_VERIFY(other->visibleItem(QStringLiteral("teamCard_Joined")));
        QVERIFY(!teamsController(*other)->detailOpen());
    }

    void theAdminChangesARoleAndRemovesAMember()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("head"));
        TeamsPerson member = teamsPerson(m_sandbox, QStringLiteral("hand"));
        const QString teamId = teamsCreate(m_sandbox, admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Deck")}});
        teamsCall(m_sandbox, member, "POST", QStringLiteral("/teams/invite/%1/accept").arg(teamsInvite(m_sandbox, admin, teamId, member.email)));
        auto view = openTeamsView(*admin.services, kFrame, QStringLiteral("/settings/teams"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("teamCard_Deck")));
        view->click(QStringLiteral("teamCard_Deck"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("roleSelect_") + member.email));
        // The role change and the removals below are called on the controller directly, so no
        // dropdown or dialog comes in between. deletingAsksFirst goes through the dialog.
        TeamDetail *detail = teamsController(*view)->detail();

        detail->changeRole(member.email, QStringLiteral("admin"));
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Role updated"));
        // Looks the role up at the backend on each call, so the same lambda serves before and
        // after a change. An empty string means that the person is not in the team.
        const auto roleOf = [&](const QString &who) {
            for (const QJsonValue &m : teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams/%1/members").arg(teamId))
                                           .value(QStringLiteral("members")).toArray()) {
                if (m.toObject().value(QStringLiteral("user_id")).toString() == who)
                    return m.toObject().value(QStringLiteral("role")).toString();
            }
            return QString();
        };
        QCOMPARE(roleOf(member.email), QStringLiteral("admin"));

        // One method words both questions: another member's address asks about removing, the
        // caller's own address about leaving. removeMember makes the same distinction in its
        // notice.
        QCOMPARE(detail->removeQuestion(member.email), QStringLiteral("Are you sure you want to remove %1 from the team?").arg(member.email));
        QCOMPARE(detail->removeQuestion(admin.email), QStringLiteral("Are you sure you want to leave this team?"));
        QCOMPARE(detail->deleteQuestion(), QStringLiteral("Are you sure you want to delete \"Deck\"? This action cannot be undone."));
        detail->removeMember(member.email);
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Member removed"));
        // No role is found any more, so the backend has dropped the member and not just the page's
        // line.
        QCOMPARE(roleOf(member.email), QString());
        // Awaited separately, because the title changes once the member list is up to date, which
        // may be after the notice.
        QTRY_COMPARE(view->visibleItem(QStringLiteral("membersTitle"))->property("text").toString(), QStringLiteral("Members (1)"));

        // Deleting (after the confirmation) leaves the detail for an empty list.
        detail->deleteTeam();
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Team deleted successfully!"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("noTeams")));
        // The status tells the outcome here: 404 means that even the former admin no longer finds
        // the team.
        int status = 0;
        teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams/") + teamId, {}, &status);
        QCOMPARE(status, 404);
    }

    void deletingAsksFirst()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("asker"));
        const QString teamId = teamsCreate(m_sandbox, admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Careful")}});
        auto view = openTeamsView(*admin.services, kFrame, QStringLiteral("/settings/teams?team=") + teamId);
        // The address opens the detail directly, and the button shows once the team has loaded
        // with the admin's role.
        QTRY_VERIFY(view->visibleItem(QStringLiteral("deleteTeam")));
        view->click(QStringLiteral("deleteTeam"));
        // The question names the team; nothing is deleted before an answer.
        QObject *dialog = view->window->findChild<QObject *>(QStringLiteral("confirmDialog"));
        // findChild follows QObject ownership and not the visual tree, so depending on its parent
        // the dialog is found under the window or under the page item. Both are tried before the
        // test gives up.
        if (!dialog)
            dialog = view->pageItem()->findChild<QObject *>(QStringLiteral("confirmDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("text").toString(), QStringLiteral("Are you sure you want to delete \"Careful\"? This action cannot be undone."));
        // Still 200 with the question open, so the click alone has not deleted anything. The same
        // request after the answer must give 404.
        int status = 0;
        teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams/") + teamId, {}, &status);
        QCOMPARE(status, 200);
        // Called by name because the test holds the dialog as a plain QObject. It stands for the
        // user's confirmation, and the deletion is expected to follow from it.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Team deleted successfully!"));
        teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams/") + teamId, {}, &status);
        QCOMPARE(status, 404);
    }

    void aMemberLeaves()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("stays"));
        TeamsPerson member = teamsPerson(m_sandbox, QStringLiteral("goes"));
        const QString teamId = teamsCreate(m_sandbox, admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Exit")}});
        teamsCall(m_sandbox, member, "POST", QStringLiteral("/teams/invite/%1/accept").arg(teamsInvite(m_sandbox, admin, teamId, member.email)));
        auto view = openTeamsView(*member.services, kFrame, QStringLiteral("/settings/teams?team=") + teamId);
        QTRY_VERIFY(view->visibleItem(QStringLiteral("leaveTeam")));
        // Leaving is the removal of oneself: the same method with the member's own address, told
        // apart by the notice.
        teamsController(*view)->detail()->removeMember(member.email);
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("You have left the team"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("noTeams")));
        // The admin asks, since the member no longer belongs to the team. The one entry left is
        // the admin.
        QCOMPARE(teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams/%1/members").arg(teamId)).value(QStringLiteral("members")).toArray().size(), 1);
    }

    // The picture set: a team with members, a pending invitation and company details, light and
    // dark, Swedish, and in a narrow window.
    void thePictureSet()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("pictures"));
        TeamsPerson member = teamsPerson(m_sandbox, QStringLiteral("colleague"));
        const QString teamId = teamsCreate(m_sandbox, admin, QJsonObject{
            {QStringLiteral("name"), QStringLiteral("Northwind Sales")}, {QStringLiteral("company_name"), QStringLiteral("Northwind AB")},
            {QStringLiteral("company_address"), QStringLiteral("Storgatan 1")}, {QStringLiteral("company_city"), QStringLiteral("Lund")},
            {QStringLiteral("company_postal_code"), QStringLiteral("222 22")}, {QStringLiteral("company_country"), QStringLiteral("Sweden")},
            {QStringLiteral("company_vat_number"), QStringLiteral("SE556677889901")}, {QStringLiteral("invoice_email"), QStringLiteral("billing@northwind.test")}});
        teamsCall(m_sandbox, member, "POST", QStringLiteral("/teams/invite/%1/accept").arg(teamsInvite(m_sandbox, admin, teamId, member.email)));
        // A pending invitation with the admin role, so the pictures show another role among the
        // invitations than the joined member has.
        teamsInvite(m_sandbox, admin, teamId, QStringLiteral("new.hire@northwind.test"), QStringLiteral("admin"));
        // A second team gives the list picture more than one card.
        teamsCreate(m_sandbox, admin, QJsonObject{{QStringLiteral("name"), QStringLiteral("Board of directors")}});

        auto view = openTeamsView(*admin.services, kFrame, QStringLiteral("/settings/teams"), QSize(1280, 860));
        // Card names contain the team's name as it is, including the space.
        QTRY_VERIFY(view->visibleItem(QStringLiteral("teamCard_Northwind Sales")));
        QVERIFY(view->screenshot(QStringLiteral("teams-list")));
        view->click(QStringLiteral("teamCard_Northwind Sales"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("pendingInvitations")));
        // Street, town and country are joined by commas, and the postal code follows the town
        // after a space: "Lund" and "222 22" become "Lund 222 22".
        QCOMPARE(teamsController(*view)->detail()->addressLine(), QStringLiteral("Storgatan 1, Lund 222 22, Sweden"));
        QVERIFY(view->screenshot(QStringLiteral("teams-members-invitations")));
        admin.services->theme.setTheme(QStringLiteral("dark"));
        QVERIFY(view->screenshot(QStringLiteral("teams-members-invitations-dark")));
        // Back to light first, so that the Swedish picture differs from the light one in its
        // language only.
        admin.services->theme.setTheme(QStringLiteral("light"));
        admin.services->catalog.setLocale(QStringLiteral("sv"));
        // The translated title shows that the new language has reached the page, so the date below
        // is read after the change.
        QTRY_COMPARE(view->visibleItem(QStringLiteral("teamsTitle"))->property("text").toString(), QStringLiteral("Team"));
        // Dates in the user's language: Swedish writes them year first.
        const QString invitedOn = teamsController(*view)->detail()->invitations().first().toMap().value(QStringLiteral("invitedOn")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(invitedOn).hasMatch(), qPrintable(invitedOn));
        QVERIFY(view->screenshot(QStringLiteral("teams-members-invitations-swedish")));
        admin.services->catalog.setLocale(QStringLiteral("en"));
        view->window->resize(480, 860);
        // The window system may apply the new size later, so the picture waits until the window
        // really is 480 wide. English is restored before it for the same reason as the light theme
        // above.
        QTRY_COMPARE(view->window->width(), 480);
        QVERIFY(view->screenshot(QStringLiteral("teams-members-invitations-narrow")));
    }

    void busyButtonsAndNotices()
    {
        TeamsPerson admin = teamsPerson(m_sandbox, QStringLiteral("busy"));
        auto view = openTeamsView(*admin.services, kFrame, QStringLiteral("/settings/teams"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("createTeamButton")));
        view->click(QStringLiteral("createTeamButton"));
        // A name of white space: the error notice, and nothing sent.
        view->type(QStringLiteral("teamName"), QStringLiteral("   "));
        view->click(QStringLiteral("createFormSubmit"));
        // Compared without waiting: the name is checked in the page itself, so the notice is there
        // as soon as the click returns. The empty team list below confirms that no request created
        // anything.
        QCOMPARE(noticeText(*view, "errorNotice"), QStringLiteral("Team name is required"));
        QCOMPARE(teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams")).value(QStringLiteral("teams")).toArray().size(), 0);
        // Closing the form keeps the notice; the list's "Create Team" clears it.
        view->click(QStringLiteral("createFormCloseButton"));
        QCOMPARE(noticeText(*view, "errorNotice"), QStringLiteral("Team name is required"));
        view->click(QStringLiteral("createTeamButton"));
        // The button both opens the form again and clears the notice, so the next submit starts
        // from a clean page.
        QCOMPARE(noticeText(*view, "errorNotice"), QString());
        // Its "×" clears a notice too.
        view->click(QStringLiteral("createFormSubmit"));
        QCOMPARE(noticeText(*view, "errorNotice"), QStringLiteral("Team name is required"));
        view->click(QStringLiteral("errorNoticeCloseButton"));
        QCOMPARE(noticeText(*view, "errorNotice"), QString());

        // While the create request runs its button is busy and a second press sends nothing.
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams")}, {QStringLiteral("method"), QStringLiteral("POST")},
                                               {QStringLiteral("delay_ms"), 1500}, {QStringLiteral("times"), 1}}) > 0);
        view->type(QStringLiteral("teamName"), QStringLiteral("Slow"));
        // The fault covers only POST on /teams, so loading lists is not slowed. Its 1500 ms keep
        // the button busy while the checks below look at it.
        view->click(QStringLiteral("createFormSubmit"));
        // The item is fetched once and kept, so that its text and its enabled state are read from
        // the same button while the request runs.
        QQuickItem *submit = view->visibleItem(QStringLiteral("createFormSubmit"));
        QTRY_COMPARE(submit->property("text").toString(), QStringLiteral("Creating..."));
        QVERIFY(!submit->isEnabled());
        // Pressed while disabled. Had this sent a second request, the backend would list two teams
        // below instead of one.
        view->click(QStringLiteral("createFormSubmit"));
        QTRY_VERIFY(view->visibleItem(QStringLiteral("detailName")));
        QCOMPARE(teamsCall(m_sandbox, admin, "GET", QStringLiteral("/teams")).value(QStringLiteral("teams")).toArray().size(), 1);

        // A refused call shows the backend's detail.
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams/*/invitations")}, {QStringLiteral("method"), QStringLiteral("POST")},
                                               {QStringLiteral("status"), 403}, {QStringLiteral("message"), QStringLiteral("Seats are full")},
                                               {QStringLiteral("times"), 1}}) > 0);
        // The fault set above answers the next invitation with status 403 and its own message. The
        // notice must show that message word for word, not a general text of the page.
        view->click(QStringLiteral("inviteMember"));
        view->type(QStringLiteral("inviteEmail"), QStringLiteral("someone@example.test"));
        view->click(QStringLiteral("sendInvite"));
        QTRY_COMPARE(noticeText(*view, "errorNotice"), QStringLiteral("Seats are full"));

        // The invite and save buttons are busy the same way.
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams/*/invitations")}, {QStringLiteral("method"), QStringLiteral("POST")},
                                               {QStringLiteral("delay_ms"), 1200}, {QStringLiteral("times"), 2}}) > 0);
        // Sent again without typing: the refused attempt left the address in the field, and this
        // time the request is only delayed.
        view->click(QStringLiteral("sendInvite"));
        QQuickItem *send = view->visibleItem(QStringLiteral("sendInvite"));
        QTRY_COMPARE(send->property("text").toString(), QStringLiteral("Sending..."));
        QVERIFY(!send->isEnabled());
        // A press on the disabled button, which must not use up the second of the two delays.
        view->click(QStringLiteral("sendInvite"));
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Invitation created! Share the link below."));
        // One request went out: the delay, good for two, has one left.
        const QJsonArray faults = m_sandbox.request("GET", QStringLiteral("/__sandbox/faults")).value(QStringLiteral("faults")).toArray();
        // The earlier faults were good for one request each and are used up, so only the
        // invitation delay may still be listed. It started at 2 and one request took it to 1; a
        // second request would have taken it to 0.
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults.first().toObject().value(QStringLiteral("times")).toInt(), 1);
        // The remaining delay would otherwise slow the next invitation, in this test or a later
        // one.
        QVERIFY(m_sandbox.clearFaults());

        view->click(QStringLiteral("editTeam"));
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams/*")}, {QStringLiteral("method"), QStringLiteral("PATCH")},
                                               {QStringLiteral("delay_ms"), 1200}, {QStringLiteral("times"), 1}}) > 0);
        // Submitted without a change to the form; saving still sends its PATCH, which the delay
        // holds back long enough to see the busy button.
        view->click(QStringLiteral("editFormSubmit"));
        QQuickItem *save = view->visibleItem(QStringLiteral("editFormSubmit"));
        QTRY_COMPARE(save->property("text").toString(), QStringLiteral("Saving..."));
        QVERIFY(!save->isEnabled());
        QTRY_COMPARE(noticeText(*view, "successNotice"), QStringLiteral("Team updated successfully!"));
        // Leaves the shared sandbox without faults, whether or not the last one was used.
        QVERIFY(m_sandbox.clearFaults());
    }
};

// Supplies a main function of its own, so this test and the invitation test are separate
// executables, each with its own sandbox and its own call of prepareTeamsUi.
QTEST_MAIN(TestTeamsPage)
#include "test_teams_page.moc"
