/*
 * Drives the board settings page without a view: a test opens the page for a new user, calls its
 * methods as clicks would, and compares the page's state with rows read from the backend. open()
 * creates the user, runs the test's preparation and only then enters the page, so prepared teams
 * and faults are met by the first load. Operations that return a task are awaited, while removals
 * started by accepting a confirmation are polled with the QTRY macros. One sandbox is shared by
 * the tests, and cleanup() clears the faults injected into it.
 */
#include "settings_services.h"

#include "fixtures/sandbox_instance.h"
#include "services/data/table_query.h"
#include "settings/boards/board_settings_page.h"
#include "settings/boards/custom_board_form.h"
#include "settings/boards/pending_confirmation.h"
#include "settings/boards/shared_board_form.h"
#include "settings/boards/shared_board_members.h"
#include "settings/boards/shared_board_section.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

// The board settings page's controller against a sandbox: custom boards in the table (order,
// slug, edit, removal after the mail moved), and the shared boards of the user's teams with
// who may manage them, their forms and member lists.
class TstBoardSettings : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // The order of the members matters. The page holds a pointer into the services, and members
    // are destroyed in reverse order, so the page goes before what it points to. Both live on the
    // heap, so that pointer stays good when a Page is returned or moved.
    struct Page
    {
        std::unique_ptr<SettingsServices> services;
        std::unique_ptr<BoardSettingsPage> page;
    };

    // prepare runs after the sign-in, because it may need the user's address, and before enter(),
    // so that the first load sees what it set up.
    Page open(const std::function<void(SettingsServices &)> &prepare = {})
    {
        Page opened;
        opened.services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        // QVERIFY cannot end a test from a helper that returns a value. Without a user no test
        // here makes sense, so the whole run stops with the reason.
        if (!opened.services->createSignedInUser(m_sandbox, &error))
            qFatal("cannot create a user: %s", qPrintable(error));
        if (prepare)
            prepare(*opened.services);
        opened.page = std::make_unique<BoardSettingsPage>();
        // The page must have its services before enter() starts to load through them.
        opened.page->setApp(&opened.services->app);
        awaitTask(opened.page->enter());
        return opened;
    }

    // Reads the table past the page with the test's own client, so a check cannot be satisfied by
    // something the page merely remembers.
    static QJsonArray rows(SettingsServices &services, const QString &table, const QString &column, const QString &value)
    {
        data::TableQuery query(table);
        query.eq(column, value);
        return awaitTask(services.tables.select(std::move(query)));
    }

    // Gives an empty object when the user has no board with this slug, which is how the tests see
    // that a row is gone. The boards table holds the user's address in user_id.
    static QJsonObject boardRow(SettingsServices &services, const QString &slug)
    {
        for (const QJsonValue &row : rows(services, QStringLiteral("boards"), QStringLiteral("user_id"), services.email)) {
            if (row[QStringLiteral("slug")].toString() == slug)
                return row.toObject();
        }
        return {};
    }

    // Searches what the page holds, not the table, among custom and system boards alike. The
    // result is empty once the page has dropped the board, so the removal tests can poll it.
    static QString idOf(const BoardSettingsPage &page, const QString &slug)
    {
        for (const data::Board &board : page.boards()) {
            if (board.slug == slug)
                return board.id;
        }
        return {};
    }

    // A team whose admin is someone else and whose board for the whole team they made.
    QJsonObject teamOf(const QString &member)
    {
        // The admin needs an account of its own, since a test later signs in as this person with
        // the same password.
        const QString admin = SandboxInstance::uniqueEmail(QStringLiteral("admin"));
        m_sandbox.createUser(admin, QStringLiteral("admin-pass-1"), QStringLiteral("empty"));
        int status = 0;
        QJsonObject made = m_sandbox.request("POST", QStringLiteral("/__sandbox/shared-boards"),
                                             {{"name", "Support"}, {"created_by", admin}, {"access_type", "team"},
                                              {"members", QJsonArray{member}}},
                                             &status);
        // The answer is extended with the admin's address, so a test gets the board's id, the
        // team's id and the admin from one object. A status other than 201 gives an empty object.
        made.insert(QStringLiteral("admin"), admin);
        return status == 201 ? made : QJsonObject();
    }

private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }
    // Runs after each test function and each data row, also when it failed or returned early, so a
    // fault without a limit cannot reach the next one.
    void cleanup() { m_sandbox.clearFaults(); }

    void listsCustomAndSystemBoards()
    {
        Page p = open();
        QStringList custom, system;
        for (const QVariant &entry : p.page->customBoards())
            custom << entry.toMap().value(QStringLiteral("slug")).toString();
        for (const QVariant &entry : p.page->systemBoards())
            system << entry.toMap().value(QStringLiteral("slug")).toString();
        // A new user starts with these three custom boards, in this order. Other tests build on
        // that: they look them up by slug and expect three.
        QCOMPARE(custom, (QStringList{"clients", "projects", "receipts"}));
        QVERIFY(system.contains(QStringLiteral("inbox")));
        QVERIFY(system.contains(QStringLiteral("new")));
        QVERIFY(!system.contains(QStringLiteral("pre-process")));
        // The number counts the custom boards only; the system boards are not part of it.
        QCOMPARE(p.page->summary(), QStringLiteral("Manage your email boards (3 custom boards used)"));
        QVERIFY(p.page->error().isEmpty());
    }

    // Two of the reads behind the page fail in turn. Each has its own text, so the user can tell
    // whether the account or the boards could not be read.
    void aFailedReadTakesThePage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("the account") << "/auth/status" << "Failed to load";
        QTest::newRow("the boards") << "/rest/v1/boards*" << "Failed to load boards";
    }
    void aFailedReadTakesThePage()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        // Set in prepare, so the requests that create and sign in the user come before the fault.
        // It applies once: the first load fails and the second enter() gets through.
        Page p = open([&](SettingsServices &) {
            m_sandbox.addFault({{"path", path}, {"method", "GET"}, {"status", 503}, {"times", 1}});
        });
        QCOMPARE(p.page->error(), error);
        QVERIFY(p.page->customBoards().isEmpty());
        // Entered again, the page reads afresh and the error goes.
        awaitTask(p.page->enter());
        QVERIFY(p.page->error().isEmpty());
        QCOMPARE(p.page->customBoards().size(), 3);
    }

    void createsAtTheFreeOrderWithAReservedSafeSlug()
    {
        Page p = open();
        // Projects (order 2) goes, so a new board takes 2 and stands between the others.
        p.page->askRemove(idOf(*p.page, QStringLiteral("projects")));
        QVERIFY(p.page->confirmation()->asking());
        p.page->confirmation()->accept();
        // accept() gives nothing to await, so the test polls until the page no longer lists the
        // board.
        QTRY_VERIFY(idOf(*p.page, QStringLiteral("projects")).isEmpty());

        p.page->openCreate();
        p.page->createForm()->setName(QStringLiteral("  Inbox  "));
        p.page->createForm()->setColor(QStringLiteral("#22C55E"));
        awaitTask(p.page->create());
        // "inbox" belongs to a system board, so the new board's slug becomes "my-inbox". The name
        // itself is only trimmed, from "  Inbox  " to "Inbox".
        const QJsonObject row = boardRow(*p.services, QStringLiteral("my-inbox"));
        QCOMPARE(row[QStringLiteral("name")].toString(), QStringLiteral("Inbox"));
        // After the removal the custom boards hold 1 and 3. The new one takes the gap at 2 and is
        // not put at the end.
        QCOMPARE(row[QStringLiteral("display_order")].toInt(), 2);
        QCOMPARE(row[QStringLiteral("color")].toString(), QStringLiteral("#22C55E"));
        // A description that was never typed is stored as null, not as empty text.
        QVERIFY(row[QStringLiteral("description")].isNull());
        QCOMPARE(row[QStringLiteral("is_hidden")].toBool(), false);
        QStringList order;
        for (const QVariant &entry : p.page->customBoards())
            order << entry.toMap().value(QStringLiteral("slug")).toString();
        QCOMPARE(order, (QStringList{"clients", "my-inbox", "receipts"}));
        // The form starts over, closed.
        QVERIFY(!p.page->createForm()->isOpen());
        QCOMPARE(p.page->createForm()->name(), QString());
        // The colour is back at the form's starting value, not at the one picked for the last
        // board.
        QCOMPARE(p.page->createForm()->color(), QStringLiteral("#3B82F6"));

        // The same name again, and a name without letters, get slugs of their own.
        p.page->createForm()->setName(QStringLiteral("Inbox"));
        awaitTask(p.page->create());
        p.page->createForm()->setName(QStringLiteral("???"));
        awaitTask(p.page->create());
        // "my-inbox" is taken by now, so a number is added. The orders 1, 2 and 3 are taken as
        // well, which makes 4 the next free one.
        QCOMPARE(boardRow(*p.services, QStringLiteral("my-inbox-2"))[QStringLiteral("display_order")].toInt(), 4);
        QCOMPARE(boardRow(*p.services, QStringLiteral("board"))[QStringLiteral("name")].toString(), QStringLiteral("???"));
    }

    void reorders()
    {
        Page p = open();
        // -1 is one place up: receipts goes from 3 to 2 and projects from 2 to 3. A move changes
        // two rows, so both are checked in the table.
        awaitTask(p.page->move(idOf(*p.page, QStringLiteral("receipts")), -1));
        QStringList order;
        for (const QVariant &entry : p.page->customBoards())
            order << entry.toMap().value(QStringLiteral("slug")).toString();
        QCOMPARE(order, (QStringList{"clients", "receipts", "projects"}));
        QCOMPARE(boardRow(*p.services, QStringLiteral("receipts"))[QStringLiteral("display_order")].toInt(), 2);
        QCOMPARE(boardRow(*p.services, QStringLiteral("projects"))[QStringLiteral("display_order")].toInt(), 3);
        // The first goes no higher, the last no lower.
        awaitTask(p.page->move(idOf(*p.page, QStringLiteral("clients")), -1));
        awaitTask(p.page->move(idOf(*p.page, QStringLiteral("projects")), 1));
        // Still 1 and 3: a move past either end leaves the numbers as they were.
        QCOMPARE(boardRow(*p.services, QStringLiteral("clients"))[QStringLiteral("display_order")].toInt(), 1);
        QCOMPARE(boardRow(*p.services, QStringLiteral("projects"))[QStringLiteral("display_order")].toInt(), 3);
    }

    // Goes past the page to show that the table itself keeps slugs unique for a user. The page's
    // choice of a free slug is then not the only thing that prevents a repeat.
    void theTableRefusesARepeatedSlug()
    {
        Page p = open();
        const QJsonObject row{{"user_id", p.services->email}, {"name", "Again"}, {"slug", "clients"}, {"display_order", 9}};
        bool refused = false;
        try {
            // A refused insert comes out of awaitTask() as an exception. It is only noted here and
            // judged after the block.
            awaitTask(p.services->tables.insert(data::TableQuery(QStringLiteral("boards")), row));
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void cancelKeepsWhatWasTyped()
    {
        Page p = open();
        p.page->openCreate();
        p.page->createForm()->setName(QStringLiteral("Half"));
        // Cancelling closes the form but leaves its fields alone, unlike a finished create(),
        // which resets them.
        p.page->cancelCreate();
        p.page->openCreate();
        QCOMPARE(p.page->createForm()->name(), QStringLiteral("Half"));
        // A blank name writes nothing.
        p.page->createForm()->setName(QStringLiteral("   "));
        awaitTask(p.page->create());
        // Still the three boards the user started with.
        QCOMPARE(p.page->customBoards().size(), 3);
    }

    void editsTrimmedAndClearsTheDescription()
    {
        Page p = open();
        const QString id = idOf(*p.page, QStringLiteral("clients"));
        p.page->startEdit(id);
        // startEdit() fills the form from the board, so a save writes back the fields the user did
        // not touch.
        QCOMPARE(p.page->editForm()->name(), QStringLiteral("Clients"));
        p.page->editForm()->setName(QStringLiteral("  Key Clients "));
        p.page->editForm()->setDescription(QStringLiteral("Those who pay"));
        awaitTask(p.page->saveEdit());
        QCOMPARE(boardRow(*p.services, QStringLiteral("clients"))[QStringLiteral("description")].toString(),
                 QStringLiteral("Those who pay"));
        // The second edit changes the description alone. The name must come through as "Key
        // Clients", trimmed by the first save.
        p.page->startEdit(id);
        p.page->editForm()->setDescription(QStringLiteral("  "));
        awaitTask(p.page->saveEdit());
        const QJsonObject row = boardRow(*p.services, QStringLiteral("clients"));
        QCOMPARE(row[QStringLiteral("name")].toString(), QStringLiteral("Key Clients"));
        // A description of nothing but spaces is trimmed away and stored as null.
        QVERIFY(row[QStringLiteral("description")].isNull());
        QVERIFY(!p.page->editForm()->isOpen());
        // System boards cannot be edited or removed from here.
        p.page->startEdit(idOf(*p.page, QStringLiteral("inbox")));
        QVERIFY(!p.page->editForm()->isOpen());
        p.page->askRemove(idOf(*p.page, QStringLiteral("inbox")));
        QVERIFY(!p.page->confirmation()->asking());
    }

    void removalMovesTheMailFirst_data()
    {
        QTest::addColumn<bool>("moveFails");
        QTest::newRow("moved, then removed") << false;
        QTest::newRow("move fails: the board stays") << true;
    }
    void removalMovesTheMailFirst()
    {
        QFETCH(bool, moveFails);
        Page p = open();
        const QString clients = idOf(*p.page, QStringLiteral("clients"));
        // Both ids are read now, because the page no longer knows the removed board when the mail
        // is checked at the end.
        const QString inbox = idOf(*p.page, QStringLiteral("inbox"));
        const QString emailId = m_sandbox.request("POST", QStringLiteral("/__sandbox/deliver"),
                                                  {{"email", p.services->email}, {"from_email", "c@example.org"},
                                                   {"subject", "Order"}})
                                    .value(QStringLiteral("id"))
                                    .toString();
        data::TableQuery target(QStringLiteral("emails"));
        target.eq(QStringLiteral("id"), emailId);
        const QJsonObject onClients{{"board_id", clients}};
        // Puts the delivered mail on the board to be removed. This has to happen before the fault
        // is added, since it is a PATCH on emails too and would fail with it.
        awaitTask(p.services->tables.update(std::move(target), onClients));
        // Without "times" the fault holds until it is cleared, so trying the move again would not
        // get through either.
        if (moveFails)
            m_sandbox.addFault({{"path", "/rest/v1/emails*"}, {"method", "PATCH"}, {"status", 503}});

        p.page->askRemove(clients);
        QCOMPARE(p.page->confirmation()->text(),
                 QStringLiteral("Are you sure you want to delete this board? Emails will be moved to Inbox."));
        // A refusal changes nothing.
        p.page->confirmation()->dismiss();
        QVERIFY(!idOf(*p.page, QStringLiteral("clients")).isEmpty());
        p.page->askRemove(clients);
        p.page->confirmation()->accept();
        if (moveFails) {
            // The error must appear and the removal must stop there. Deleting the board after a
            // failed move would leave its mail pointing at a board that no longer exists.
            QTRY_COMPARE(p.page->error(), QStringLiteral("Failed to delete board"));
            m_sandbox.clearFaults();
            QVERIFY(!boardRow(*p.services, QStringLiteral("clients")).isEmpty());
            QCOMPARE(rows(*p.services, QStringLiteral("emails"), QStringLiteral("id"), emailId)[0][QStringLiteral("board_id")].toString(),
                     clients);
            return;
        }
        // Once the page has dropped the board the removal is through, and the table can be read
        // without further waiting.
        QTRY_VERIFY(idOf(*p.page, QStringLiteral("clients")).isEmpty());
        QVERIFY(p.page->error().isEmpty());
        QVERIFY(boardRow(*p.services, QStringLiteral("clients")).isEmpty());
        QCOMPARE(rows(*p.services, QStringLiteral("emails"), QStringLiteral("id"), emailId)[0][QStringLiteral("board_id")].toString(),
                 inbox);
    }

    void withoutATeamThereAreNoSharedBoards()
    {
        Page p = open();
        QVERIFY(!p.page->shared()->hasTeam());
        // Without a team there is nothing a shared board could belong to, so the call is ignored
        // and the form stays closed.
        p.page->shared()->openCreate();
        QVERIFY(!p.page->shared()->createForm()->isOpen());
    }

    void theCreatorOrAnAdminManages()
    {
        QJsonObject team;
        // The team is made before the page is entered, so the first load already finds it. Its
        // details come back through the captured variable, as open() returns only the page.
        Page p = open([&](SettingsServices &s) { team = teamOf(s.email); });
        SharedBoardSection &shared = *p.page->shared();
        QVERIFY(shared.hasTeam());
        QCOMPARE(shared.boards().size(), 1);
        // A plain member does not manage the admin's board…
        QVERIFY(!shared.mayManage(shared.boards()[0]));
        // Called directly, as if a button had been offered: the section itself turns it down, so
        // the rule does not depend on what a view shows.
        shared.startEdit(team[QStringLiteral("id")].toString());
        QVERIFY(!shared.editForm()->isOpen());
        shared.askRemove(team[QStringLiteral("id")].toString());
        QVERIFY(!p.page->confirmation()->asking());

        // …but manages the one it makes, for chosen members: made with none.
        shared.openCreate();
        // The form opens with the user's team already chosen.
        QCOMPARE(shared.createForm()->teamId(), team[QStringLiteral("team_id")].toString());
        shared.createForm()->setName(QStringLiteral("Escalations"));
        shared.createForm()->setAccessType(QStringLiteral("members"));
        shared.createForm()->setPermission(QStringLiteral("read"));
        awaitTask(shared.create());
        QCOMPARE(shared.boards().size(), 2);
        // The new board is listed after the admin's, so it is at index 1.
        const QJsonObject mine = shared.boards()[1];
        QCOMPARE(mine[QStringLiteral("access_type")].toString(), QStringLiteral("members"));
        QVERIFY(shared.mayManage(mine));
        QVERIFY(!shared.createForm()->isOpen());
        // Back to "team", the form's starting value, after "members" was chosen for the board just
        // made.
        QCOMPARE(shared.createForm()->accessType(), QStringLiteral("team"));
        // The line joins two settings: "members" reads as "Invited only" and "read" as "Read
        // only".
        QCOMPARE(shared.boardEntries()[1].toMap().value(QStringLiteral("accessLine")).toString(),
                 QStringLiteral("Invited only · Read only"));

        // Its description is set and cleared again.
        const QString mineId = mine[QStringLiteral("id")].toString();
        shared.startEdit(mineId);
        shared.editForm()->setDescription(QStringLiteral("Hard cases"));
        awaitTask(shared.saveEdit());
        QCOMPARE(shared.boards()[1][QStringLiteral("description")].toString(), QStringLiteral("Hard cases"));
        shared.startEdit(mineId);
        shared.editForm()->setDescription(QString());
        awaitTask(shared.saveEdit());
        // As with personal boards, an emptied description is stored as null.
        QVERIFY(shared.boards()[1][QStringLiteral("description")].isNull());

        // The team's admin manages both.
        SettingsServices adminServices(m_sandbox);
        awaitTask(adminServices.auth.signInWithEmail(team[QStringLiteral("admin")].toString(), QStringLiteral("admin-pass-1")));
        BoardSettingsPage adminPage;
        adminPage.setApp(&adminServices.app);
        awaitTask(adminPage.enter());
        QCOMPARE(adminPage.shared()->boards().size(), 2);
        QVERIFY(adminPage.shared()->mayManage(adminPage.shared()->boards()[0]));
        // The member made this board, so here the right comes from the admin's role in the team
        // and not from having created it.
        QVERIFY(adminPage.shared()->mayManage(adminPage.shared()->boards()[1]));

        // Deleting asks first.
        shared.askRemove(mineId);
        QCOMPARE(p.page->confirmation()->text(),
                 QStringLiteral("Are you sure? Emails will be restored to their owners' personal boards."));
        p.page->confirmation()->accept();
        // Polled, because the deletion runs on after accept() returns. The one left is the admin's
        // board.
        QTRY_COMPARE(shared.boards().size(), 1);
    }

    void memberPanel()
    {
        QJsonObject team;
        Page p = open([&](SettingsServices &s) { team = teamOf(s.email); });
        SharedBoardSection &shared = *p.page->shared();
        shared.openCreate();
        shared.createForm()->setName(QStringLiteral("Invited"));
        shared.createForm()->setAccessType(QStringLiteral("members"));
        awaitTask(shared.create());
        // The board just made is the last in the list.
        const QString boardId = shared.boards().last()[QStringLiteral("id")].toString();
        SharedBoardMembers &members = *shared.members();

        awaitTask(members.toggle(boardId, true));
        QCOMPARE(members.boardId(), boardId);
        // A board for chosen members starts with an empty list; its creator is not shown in it.
        QVERIFY(members.members().isEmpty());
        // Nothing has been typed yet, so there is no address to add.
        QVERIFY(!members.canAdd());
        members.setEmail(QStringLiteral("  ") + team[QStringLiteral("admin")].toString() + QStringLiteral(" "));
        awaitTask(members.add());
        // The address was typed with spaces around it and must be stored without them. The field
        // is emptied once the person has been added.
        QCOMPARE(members.members(), QStringList{team[QStringLiteral("admin")].toString()});
        QCOMPARE(members.email(), QString());
        // Someone from outside the team is refused by the backend.
        members.setEmail(QStringLiteral("stranger@example.org"));
        awaitTask(members.add());
        // The failure is shown as the page's error, not inside the panel, and the list keeps the
        // one member it had.
        QCOMPARE(p.page->error(), QStringLiteral("Failed to add member"));
        QCOMPARE(members.members().size(), 1);
        // Nobody removes themselves here.
        QVERIFY(!members.canRemove(p.services->email));
        QVERIFY(members.canRemove(team[QStringLiteral("admin")].toString()));
        awaitTask(members.remove(team[QStringLiteral("admin")].toString()));
        QVERIFY(members.members().isEmpty());
        // Pressed again, the panel closes and forgets.
        awaitTask(members.toggle(boardId, true));
        QVERIFY(members.boardId().isEmpty());
    }
};

// No GUI application is created, so the page's logic has to work without one.
QTEST_GUILESS_MAIN(TstBoardSettings)
#include "tst_board_settings.moc"
