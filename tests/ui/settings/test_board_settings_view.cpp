/*
 * Tests the board settings page by loading the real settings frame in a window, sending it mouse
 * and key events, and looking up items by object name or by the texts on screen. Each test calls
 * open(), which signs in a user, sets up a team with two shared boards if asked, and loads the
 * frame at the boards address. One sandbox server, started in initTestCase, answers for the whole
 * run. Boards come from that server, so the tests wait with QTRY_VERIFY where an answer is due and
 * use QVERIFY for what must already hold.
 */
#include "settings_services.h"

#include "fixtures/page_window.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "services/backend/shared_boards_api.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Lists the texts below an item, parents before children. isVisible() already takes the ancestors
// into account but opacity() does not, so the walk stops at an item with opacity 0; its children
// could still report 1 for themselves.
QStringList boardPageTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible() || item->opacity() == 0)
        return texts;
    // Controls can have a text property too. Only QQuickText counts, so a button's label is not
    // listed both for the button and for the Text inside it.
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText"))
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << boardPageTexts(child);
    return texts;
}

} // namespace

// The board settings page in the settings frame, used with the pointer and the keyboard: a
// board made, the member panel of a shared board, the question before a removal; and its
// pictures in light, dark, Swedish and narrow.
class TestBoardSettingsView : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    struct View : PageWindow
    {
        // Members are destroyed after this body and before the PageWindow base, so closing here
        // takes the page down while services still exists.
        ~View() { close(); }
        std::unique_ptr<SettingsServices> services;
        // Shared slugs are unique over every team: each test's board has its own.
        QString ownSlug;
        QQuickItem *own(const char *prefix) const { return visibleItem(QLatin1String(prefix) + ownSlug); }
        QStringList texts() const { return boardPageTexts(window->contentItem()); }
        void click(QQuickItem *target) const { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target)); }
        void save(const QString &name) const { QVERIFY(screenshot(QStringLiteral("settings-boards-") + name)); }
        // Key events go to the window, which passes them to the item with active focus, so click a
        // field first. Characters outside Latin-1 would turn into 0.
        void type(const QString &text) const
        {
            for (const QChar c : text)
                QTest::keyClick(window, c.toLatin1());
        }
    };

    // A user in a team with a board for the whole team (the admin's) and one for chosen
    // members that the user made.
    std::unique_ptr<View> open(QSize size, bool inTeam)
    {
        auto view = std::make_unique<View>();
        view->services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        // QVERIFY cannot be used in a function that returns a value, as it expands to a bare
        // return; qFatal ends the whole run instead.
        if (!view->services->createSignedInUser(m_sandbox, &error))
            qFatal("cannot sign in: %s", qPrintable(error));
        if (inTeam) {
            const QString admin = SandboxInstance::uniqueEmail(QStringLiteral("lead"));
            int status = 0;
            const QJsonObject team = m_sandbox.request(
                "POST", QStringLiteral("/__sandbox/shared-boards"),
                {{"name", "Support"}, {"created_by", admin}, {"access_type", "team"},
                 {"members", QJsonArray{view->services->email}}},
                &status);
            if (status != 201)
                qFatal("cannot make the team");
            // Made through the user's own backend, so this board belongs to the user. It needs the
            // team_id from the reply above, and the slug in its own reply becomes ownSlug.
            const QJsonObject board{{"team_id", team.value(QStringLiteral("team_id"))}, {"name", "Escalations"},
                                    {"access_type", "members"}, {"permission", "read"},
                                    {"description", "The hard cases"}, {"color", "#F97316"}};
            const QJsonValue made = awaitTask(SharedBoardsApi(view->services->backend).create(board));
            view->ownSlug = made[QStringLiteral("shared_board")][QStringLiteral("slug")].toString();
        }
        view->services->router.navigate(QStringLiteral("/settings/boards"));
        if (!view->load(view->services->app, QStringLiteral("qrc:/Tarvexa/Settings/qml/SettingsFrame.qml"), size, &error))
            qFatal("%s", qPrintable(error));
        if (!QTest::qWaitForWindowExposed(view->window))
            qFatal("the window was not shown");
        return view;
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first Qt Quick Controls page loads, which happens
        // in open().
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void everyKindOfBoard()
    {
        auto view = open(QSize(1280, 1100), true);
        // These two waits let the boards arrive; that an item is absent further down means
        // something only after that.
        QTRY_VERIFY(view->visibleItem("customBoard_clients"));
        QTRY_VERIFY(view->visibleItem("sharedBoard_support"));
        QVERIFY(view->visibleItem("systemBoard_inbox"));
        QVERIFY(!view->visibleItem("systemBoard_pre-process"));
        // The admin's board offers the user no change; the user's own board does.
        QVERIFY(!view->visibleItem("editShared_support"));
        QVERIFY(view->own("editShared_"));
        QVERIFY(view->own("members_"));
        QVERIFY(!view->visibleItem("members_support"));
        const QStringList texts = view->texts();
        // The keyboard test below names three custom boards, clients, projects and receipts, so 3
        // leaves out the two shared ones.
        QVERIFY2(texts.contains(QStringLiteral("Manage your email boards (3 custom boards used)")), qPrintable(texts.join('|')));
        // contains() compares whole Text items: the access, the permission and the description set
        // in open() share one item of two lines.
        QVERIFY(texts.contains(QStringLiteral("Invited only · Read only\nThe hard cases")));
        QVERIFY(texts.contains(QStringLiteral("Spam and unwanted emails")));
        view->save(QStringLiteral("light"));

        view->services->theme.setTheme(QStringLiteral("dark"));
        view->save(QStringLiteral("dark"));
        view->services->theme.setTheme(QStringLiteral("light"));

        view->services->catalog.setLocale(QStringLiteral("sv"));
        // The expected text comes from the catalog in its new language, so this ends once the page
        // has followed the change.
        QTRY_VERIFY(view->texts().contains(view->services->catalog.t(QStringLiteral("boards.customBoards"))));
        view->save(QStringLiteral("swedish"));
        view->services->catalog.setLocale(QStringLiteral("en"));

        view->window->resize(420, 1100);
        // Navigation rows at most 32 high show that the narrow layout is in place. The first
        // lookup guards the second against a null item while the layout changes.
        QTRY_VERIFY(view->visibleItem("nav_/settings") && view->visibleItem("nav_/settings")->height() <= 32);
        view->save(QStringLiteral("narrow"));
    }

    void aBoardIsMadeByKeyboard()
    {
        auto view = open(QSize(1280, 1000), false);
        QTRY_VERIFY(view->visibleItem("addBoard"));
        QVERIFY(view->visibleItem("teamRequired"));
        view->click(view->visibleItem("addBoard"));
        QTRY_VERIFY(view->visibleItem("createBoardForm"));
        QVERIFY(!view->visibleItem("addBoard"));
        QVERIFY(!view->visibleItem("createBoardFormSubmit")->isEnabled());
        QQuickItem *name = view->visibleItem("createBoardFormNameInput");
        view->click(name);
        QTRY_VERIFY(name->hasActiveFocus());
        view->type(QStringLiteral("Shared leads"));
        QVERIFY(view->visibleItem("createBoardFormSubmit")->isEnabled());
        view->save(QStringLiteral("create"));
        // Return in the name field submits. The name Shared leads becomes the slug
        // my-shared-leads, which also names the row and its remove button.
        QTest::keyClick(view->window, Qt::Key_Return);
        // Named like a shared column, it still is the user's own board, with a slug of its own.
        QTRY_VERIFY(view->visibleItem("customBoard_my-shared-leads"));
        QVERIFY(!view->visibleItem("createBoardForm"));

        view->click(view->visibleItem("remove_my-shared-leads"));
        QTRY_VERIFY(view->visibleItem("confirmDialog"));
        view->save(QStringLiteral("confirm"));
        view->click(view->visibleItem("confirmAccept"));
        QTRY_VERIFY(!view->visibleItem("customBoard_my-shared-leads"));

        // Receipts moves above Projects.
        QVERIFY(!view->visibleItem("up_clients")->isEnabled());
        view->click(view->visibleItem("up_receipts"));
        // Compared in scene coordinates, because y() alone is relative to the parent; a smaller y
        // is higher on the page.
        QTRY_VERIFY(view->visibleItem("customBoard_receipts")->mapToScene({}).y()
                    < view->visibleItem("customBoard_projects")->mapToScene({}).y());
    }

    void theMemberPanel()
    {
        auto view = open(QSize(1280, 1100), true);
        QTRY_VERIFY(view->own("members_"));
        view->click(view->own("members_"));
        QTRY_VERIFY(view->visibleItem("memberPanel"));
        QVERIFY(view->visibleItem("noMembers"));
        QVERIFY(!view->visibleItem("addMember")->isEnabled());
        view->click(view->visibleItem("memberEmailInput"));
        view->type(view->services->email);
        QTest::keyClick(view->window, Qt::Key_Return);
        // The address typed in the field does not end this wait, since a text input is not a
        // QQuickText.
        QTRY_VERIFY(view->texts().contains(view->services->email));
        // The user's own entry offers no removal.
        QVERIFY(!view->visibleItem(QStringLiteral("removeMember_") + view->services->email));
        view->save(QStringLiteral("members"));
        view->click(view->own("members_"));
        QTRY_VERIFY(!view->visibleItem("memberPanel"));
    }
};

QTEST_MAIN(TestBoardSettingsView)
#include "test_board_settings_view.moc"
