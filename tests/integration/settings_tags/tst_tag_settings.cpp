/*
 * Runs the tags page against a live sandbox backend and checks what it lists, what it reports as
 * its error and, in places, what the tags table holds afterwards. A test starts with open(), which
 * signs in a user and expects the seeded tags afresh, then enters the page so that its lists are
 * loaded. Writes run asynchronously and end in writeFinished, so the spy has to exist before the
 * call that starts the write. The sandbox itself is shared by the whole class, so injected faults
 * are cleared after each test.
 */
#include "settings_services.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "services/data/table_query.h"
#include "settings/tags/tag_settings_page.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

// The Tags page's controller against a sandbox user whose tags are seeded: six system tags and
// the custom Family, Travel and Work.
class TstTagSettings : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // The page holds a pointer into the services. Members are destroyed in reverse order, so the
    // page has to stay declared last to go first.
    struct Page
    {
        std::unique_ptr<SettingsServices> services;
        std::unique_ptr<TagSettingsPage> page;
    };

    // Ends the whole run through qFatal when the user cannot be created: QVERIFY returns without a
    // value and so cannot be used in a function that returns a Page.
    Page open()
    {
        Page p;
        p.services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        if (!p.services->createSignedInUser(m_sandbox, &error))
            qFatal("%s", qPrintable(error));
        p.page = std::make_unique<TagSettingsPage>();
        // The address stays valid after the return, because moving a Page moves only the owning
        // pointers and not the services they own.
        p.page->setApp(&p.services->app);
        return p;
    }

    // Runs the event loop until loading ends, for at most 10 seconds. True means only that loading
    // is over, not that it succeeded, so failures() looks at error() afterwards. The condition is
    // tested before the first wait, so enter() must have raised loading() by the time it returns.
    static bool entered(TagSettingsPage &page)
    {
        page.enter();
        return QTest::qWaitFor([&] { return !page.loading(); }, 10000);
    }

    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    static QStringList names(const QVariantList &tags)
    {
        QStringList out;
        for (const QVariant &tag : tags)
            out.append(tag.toMap().value("name").toString());
        return out;
    }

    // Reads the tag from the table instead of the page, which shows what was really stored. If no
    // row matches, the result is an empty object; a missing key is undefined and not null, so the
    // isNull() checks fail in that case too.
    QJsonObject row(SettingsServices &services, const QString &name)
    {
        data::TableQuery query(QStringLiteral("tags"));
        query.eq(QStringLiteral("name"), name);
        return awaitTask(services.tables.select(std::move(query))).at(0).toObject();
    }

    // Searches system and custom tags alike by exact name and returns an empty id when there is
    // none.
    static QString idOf(const TagSettingsPage &page, const QString &name)
    {
        for (const data::Tag &tag : page.tags()) {
            if (tag.name == name)
                return tag.id;
        }
        return {};
    }

private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }
    void cleanup() { QVERIFY(m_sandbox.clearFaults()); }

    // A new tag is listed last until the page is entered again, then in name order; its empty
    // description is stored as null, and the form starts over.
    void createdTagComesLast()
    {
        Page p = open();
        QVERIFY(entered(*p.page));
        QCOMPARE(names(p.page->customTags()), (QStringList{"Family", "Travel", "Work"}));
        QCOMPARE(p.page->systemTags().size(), 6);
        p.page->openForm();
        // The padding must be gone once the tag is saved: the list shows "Aaa", and the lookup by
        // that exact name finds the row.
        p.page->setFormName("  Aaa  ");
        p.page->setFormDescription("   ");
        p.page->setFormColor("#22C55E");
        QSignalSpy written(p.page.get(), &TagSettingsPage::writeFinished);
        p.page->create();
        QVERIFY(written.wait(10000));
        QCOMPARE(p.page->error(), QString());
        QCOMPARE(names(p.page->customTags()), (QStringList{"Family", "Travel", "Work", "Aaa"}));
        QVERIFY(!p.page->formOpen());
        QCOMPARE(p.page->formName(), QString());
        QCOMPARE(p.page->formColor(), QString("#3B82F6"));
        const QJsonObject stored = row(*p.services, "Aaa");
        QVERIFY(stored.value("description").isNull());
        QCOMPARE(stored.value("color").toString(), QString("#22C55E"));
        // "Aaa" sorts before "Family", so loading again moves it from last place to first. A name
        // such as "Zoo" would look the same in both orders.
        QVERIFY(entered(*p.page));
        QCOMPARE(names(p.page->customTags()), (QStringList{"Aaa", "Family", "Travel", "Work"}));
    }

    // A name of blanks cannot be saved, in either form.
    void blankNames()
    {
        Page p = open();
        QVERIFY(entered(*p.page));
        p.page->openForm();
        p.page->setFormName("   ");
        QVERIFY(!p.page->canCreate());
        // Called although canCreate() is false, to show that create() refuses by itself. The three
        // names read back at the end prove that nothing was stored.
        p.page->create();
        p.page->startEdit(idOf(*p.page, "Work"));
        QCOMPARE(p.page->editName(), QString("Work"));
        p.page->setEditName("  ");
        QVERIFY(!p.page->canSave());
        p.page->saveEdit();
        // A refused save leaves the editor open on the same tag.
        QCOMPARE(p.page->editingId(), idOf(*p.page, "Work"));
        QVERIFY(entered(*p.page));
        QCOMPARE(names(p.page->customTags()), (QStringList{"Family", "Travel", "Work"}));
    }

    // Editing renames, recolours and empties the description to null.
    void editTag()
    {
        Page p = open();
        QVERIFY(entered(*p.page));
        // Taken before the rename, since a lookup by "Travel" finds nothing afterwards. The id
        // still opens the same tag for the second edit.
        const QString id = idOf(*p.page, "Travel");
        p.page->startEdit(id);
        p.page->setEditName(" Trips ");
        p.page->setEditColor("#EC4899");
        p.page->setEditDescription("Flights and hotels");
        QSignalSpy written(p.page.get(), &TagSettingsPage::writeFinished);
        p.page->saveEdit();
        QVERIFY(written.wait(10000));
        QCOMPARE(p.page->editingId(), QString());
        QCOMPARE(names(p.page->customTags()), (QStringList{"Family", "Trips", "Work"}));
        QCOMPARE(row(*p.services, "Trips").value("description").toString(), QString("Flights and hotels"));
        p.page->startEdit(id);
        QCOMPARE(p.page->editDescription(), QString("Flights and hotels"));
        // Only the description changes in this second edit, so the colour checked at the end must
        // survive from the first.
        p.page->setEditDescription("");
        p.page->saveEdit();
        QVERIFY(written.wait(10000));
        QVERIFY(row(*p.services, "Trips").value("description").isNull());
        QCOMPARE(row(*p.services, "Trips").value("color").toString(), QString("#EC4899"));
    }

    // System tags offer neither edit nor removal.
    void systemTagsReadOnly()
    {
        Page p = open();
        QVERIFY(entered(*p.page));
        const QString important = idOf(*p.page, "Important");
        // With an empty id, the refusals below could pass without a system tag ever being tried.
        QVERIFY(!important.isEmpty());
        p.page->startEdit(important);
        QCOMPARE(p.page->editingId(), QString());
        p.page->requestRemove(important);
        QCOMPARE(p.page->pendingRemovalId(), QString());
        QVERIFY(names(p.page->systemTags()).contains("Important"));
        QVERIFY(!names(p.page->customTags()).contains("Important"));
    }

    // Removal asks first; cancelled, nothing goes; confirmed, the tag and its links go.
    void removeAfterQuestion()
    {
        Page p = open();
        QVERIFY(entered(*p.page));
        const QString id = idOf(*p.page, "Family");
        p.page->requestRemove(id);
        QCOMPARE(p.page->pendingRemovalId(), id);
        p.page->cancelRemove();
        QCOMPARE(p.page->customTags().size(), 3);
        p.page->requestRemove(id);
        QSignalSpy written(p.page.get(), &TagSettingsPage::writeFinished);
        p.page->confirmRemove();
        QVERIFY(written.wait(10000));
        QCOMPARE(names(p.page->customTags()), (QStringList{"Travel", "Work"}));
        // Loading again shows that the tag left the table and not just the page's own list.
        QVERIFY(entered(*p.page));
        QCOMPARE(names(p.page->customTags()), (QStringList{"Travel", "Work"}));
    }

    // Cancelling the form keeps what was typed for the next opening.
    void cancelKeepsText()
    {
        Page p = open();
        QVERIFY(entered(*p.page));
        p.page->openForm();
        p.page->setFormName("Draft name");
        p.page->cancelForm();
        QVERIFY(!p.page->formOpen());
        p.page->openForm();
        QCOMPARE(p.page->formName(), QString("Draft name"));
    }

    // Every failure takes the lists' place with its own line; entering again clears it.
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status") << "/auth/status" << "GET" << "enter" << "Failed to load";
        QTest::newRow("read") << "/rest/v1/tags*" << "GET" << "enter" << "Failed to load tags";
        QTest::newRow("insert") << "/rest/v1/tags*" << "POST" << "create" << "Failed to create tag";
        QTest::newRow("update") << "/rest/v1/tags*" << "PATCH" << "save" << "Failed to update tag";
        QTest::newRow("delete") << "/rest/v1/tags*" << "DELETE" << "remove" << "Failed to delete tag";
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, method);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        Page p = open();
        // The write actions need loaded tags first. For "enter" the load is itself the action
        // under test, so it must not run before the fault is set.
        if (action != "enter")
            QVERIFY(entered(*p.page));
        // Set after open(), so signing in does not use it up. It answers one request with 503,
        // which leaves the entering at the end of the test undisturbed.
        QVERIFY(m_sandbox.addFault({{"path", path}, {"method", method}, {"status", 503}, {"times", 1}}) > 0);
        QSignalSpy written(p.page.get(), &TagSettingsPage::writeFinished);
        if (action == "enter") {
            QVERIFY(entered(*p.page));
        } else if (action == "create") {
            p.page->openForm();
            p.page->setFormName("New");
            p.page->create();
            QVERIFY(written.wait(10000));
        } else if (action == "save") {
            p.page->startEdit(idOf(*p.page, "Work"));
            // No field was changed, yet the save is still expected to send its request and meet
            // the fault.
            p.page->saveEdit();
            QVERIFY(written.wait(10000));
        } else {
            p.page->requestRemove(idOf(*p.page, "Work"));
            p.page->confirmRemove();
            QVERIFY(written.wait(10000));
        }
        QCOMPARE(p.page->error(), expected);
        QVERIFY(entered(*p.page));
        QCOMPARE(p.page->error(), QString());
        // Three tags show that the refused writes changed nothing: "New" was not added and "Work"
        // was not removed.
        QCOMPARE(p.page->customTags().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TstTagSettings)
#include "tst_tag_settings.moc"
