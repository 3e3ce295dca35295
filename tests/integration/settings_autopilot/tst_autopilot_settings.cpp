// The Autopilot settings page's controller against the sandbox: the record read with its
// defaults, whole-record writes, the master switch clearing the integration switches, the
// integration list in both shapes, a failed read that blocks saving, and a refused save that
// puts the switches back.

#include "settings_services.h"

#include "fixtures/sandbox_instance.h"
#include "services/backend/autopilot_api.h"
#include "settings/autopilot/autopilot_settings_page.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

// init() gives every test, and every data row, a new user with the same four integrations, and
// cleanup() takes page and user down again. The tests set up and check the stored record through
// store() and stored(), which bypass the page, so an assertion on stored() shows what the backend
// holds and not what the page believes.
class TstAutopilotSettings : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // Declared before m_page, which is given a pointer to the app inside, so that the page is
    // destroyed first.
    std::unique_ptr<SettingsServices> m_services;
    std::unique_ptr<AutopilotSettingsPage> m_page;

    AutopilotSettings stored() { return awaitTask(AutopilotApi(m_services->backend).settings()); }
    void store(const AutopilotSettings &settings) { QVERIFY(awaitTask(AutopilotApi(m_services->backend).saveSettings(settings))); }
    // The integration is tied to the current user's email, so m_services must already hold a
    // created user.
    void addIntegration(const QString &id, const QString &name, const QString &status, const QString &by)
    {
        int code = 0;
        m_sandbox.request("POST", "/__sandbox/integrations",
                          {{"email", m_services->email}, {"id", id}, {"name", name}, {"status", status}, {"activated_by", by}}, &code);
        QCOMPARE(code, 201);
    }
    // Waits for read() itself, so the page is settled on return. Stored records, the list shape
    // and read faults must be set before this call.
    void openPage()
    {
        m_page = std::make_unique<AutopilotSettingsPage>();
        m_page->setApp(&m_services->app);
        awaitTask(m_page->read());
        QVERIFY(!m_page->loading());
    }
    // Runs an action that should save and returns the success flag carried by saved(). The spy
    // must exist before the action starts, and wait() counts only signals that arrive while it
    // runs, so the save has to finish through the event loop. A timeout also gives false, which is
    // why the refused-save test checks saveError() as well.
    bool saveAnd(const std::function<void()> &action)
    {
        QSignalSpy saved(m_page.get(), &AutopilotSettingsPage::saved);
        action();
        if (!saved.wait(10000))
            return false;
        return saved.at(0).at(0).toBool();
    }
    // An id the page does not list gives an empty map, whose fields read as false or an empty
    // string.
    QVariantMap entry(const QString &id) const
    {
        for (const QVariant &item : m_page->integrations()) {
            if (item.toMap().value("id") == id)
                return item.toMap();
        }
        return {};
    }
    static AutopilotSettings record(bool enabled, const QJsonObject &flags, const QString &text, const QJsonObject &texts)
    {
        AutopilotSettings settings;
        settings.enabled = enabled;
        settings.integrationSettings = flags;
        settings.autopilotInstructions = text;
        settings.integrationInstructions = texts;
        return settings;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void init()
    {
        m_services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        QVERIFY2(m_services->createSignedInUser(m_sandbox, &error), qPrintable(error));
        // The four cover the cases the page tells apart: a known id whose posted name differs from
        // the shown one, a team integration, an inactive one that must be left out, and an id the
        // page has no details for.
        addIntegration("google_calendar", "Calendar", "active", "user");
        addIntegration("lyra", "Lyra", "active", "team");
        addIntegration("hubspot", "HubSpot", "inactive", "team");
        addIntegration("acme_crm", "Acme CRM", "active", "user");
    }

    void cleanup()
    {
        m_sandbox.clearFaults();
        // The list shape is a sandbox setting that outlives the test, so it goes back to the
        // wrapped form for the next one.
        m_sandbox.request("POST", "/__sandbox/integrations", {{"bare_list", false}});
        // The page goes before the services whose app it points to.
        m_page.reset();
        m_services.reset();
    }

    void firstTimeUserSeesEverythingOff_data()
    {
        // The backend may send the integrations inside an object or as a plain array; both must
        // give the same page.
        QTest::addColumn<bool>("bareList");
        QTest::newRow("wrapped list") << false;
        QTest::newRow("bare list") << true;
    }

    void firstTimeUserSeesEverythingOff()
    {
        QFETCH(bool, bareList);
        m_sandbox.request("POST", "/__sandbox/integrations", {{"bare_list", bareList}});
        openPage();
        QCOMPARE(m_page->loadError(), QString());
        QVERIFY(m_page->canSave());
        QVERIFY(!m_page->enabled());
        QCOMPARE(m_page->instructions(), QString());
        const QVariantList entries = m_page->integrations();
        QCOMPARE(entries.size(), 3); // the inactive one is left out
        // The integration was posted as "Calendar"; for an id it knows, the page shows its own
        // name and icon.
        QCOMPARE(entries.at(0).toMap().value("name").toString(), QString("Google Calendar"));
        QCOMPARE(entries.at(0).toMap().value("icon").toString(), QString("/assets/integration_icons/google-calendar.svg"));
        QCOMPARE(entries.at(0).toMap().value("team").toBool(), false);
        QCOMPARE(entry("lyra").value("team").toBool(), true);
        QCOMPARE(entry("lyra").value("placeholderKey").toString(), QString("settings.placeholderLyra"));
        // For an unknown id the backend's name is used, the icon stays empty and the general
        // placeholder is taken.
        QCOMPARE(entry("acme_crm").value("name").toString(), QString("Acme CRM"));
        QCOMPARE(entry("acme_crm").value("icon").toString(), QString());
        QCOMPARE(entry("acme_crm").value("placeholderKey").toString(), QString("settings.placeholderIntegration"));
        for (const QVariant &item : entries)
            QCOMPARE(item.toMap().value("on").toBool(), false);
    }

    void masterOffClearsIntegrationsAndKeepsTheRest()
    {
        // gone_service has a text but is not among the user's integrations. The page cannot show
        // it, yet every whole-record write must carry it along.
        store(record(true, {{"google_calendar", true}, {"lyra", true}}, "Archive newsletters",
                     {{"lyra", "Book when free"}, {"gone_service", "kept text"}}));
        openPage();
        QVERIFY(m_page->enabled());
        QCOMPARE(entry("lyra").value("on").toBool(), true);
        QCOMPARE(entry("lyra").value("instructions").toString(), QString("Book when free"));

        QVERIFY(saveAnd([&] { m_page->toggleMaster(); }));
        AutopilotSettings now = stored();
        QCOMPARE(now.enabled, false);
        // Switching the master off stores an empty object, not a false for each integration.
        QCOMPARE(now.integrationSettings, QJsonObject());
        QCOMPARE(now.autopilotInstructions, QString("Archive newsletters"));
        QCOMPARE(now.integrationInstructions, QJsonObject({{"lyra", "Book when free"}, {"gone_service", "kept text"}}));
        // Integrations cannot be switched while the master is off.
        m_page->toggleIntegration("lyra");
        // Checked right after the call: the toggle is turned down before any write starts.
        QVERIFY(!m_page->saving());

        QVERIFY(saveAnd([&] { m_page->toggleMaster(); }));
        now = stored();
        QCOMPARE(now.enabled, true);
        // Switching the master on again does not bring the old switches back: google_calendar and
        // lyra were on at the start and are both off now.
        QCOMPARE(now.integrationSettings, QJsonObject());
        QCOMPARE(entry("google_calendar").value("on").toBool(), false);
        QCOMPARE(m_page->successMessage(), QString("Settings saved"));
        // The message clears itself; the test allows it five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_page->successMessage(), QString(), 5000);
    }

    void switchesAndInstructionsWriteTheWholeRecord()
    {
        store(record(true, {}, "Global", {{"gone_service", "kept text"}}));
        openPage();
        QVERIFY(saveAnd([&] { m_page->toggleIntegration("lyra"); }));
        QCOMPARE(stored().integrationSettings, QJsonObject({{"lyra", true}}));

        // Both texts are set first and then go out in the one save below.
        m_page->setIntegrationInstructions("lyra", "Answer booking questions");
        m_page->setInstructions("Never send without asking");
        QVERIFY(saveAnd([&] { m_page->saveInstructions(); }));
        const AutopilotSettings now = stored();
        QCOMPARE(now.enabled, true);
        QCOMPARE(now.integrationSettings, QJsonObject({{"lyra", true}}));
        QCOMPARE(now.autopilotInstructions, QString("Never send without asking"));
        // The new lyra text is merged into the stored texts, so the entry for gone_service
        // survives.
        QCOMPARE(now.integrationInstructions,
                 QJsonObject({{"lyra", "Answer booking questions"}, {"gone_service", "kept text"}}));

        QVERIFY(saveAnd([&] { m_page->toggleIntegration("lyra"); }));
        // A single switch turned off is stored as false and keeps its key, unlike the master
        // switch, which empties the object.
        QCOMPARE(stored().integrationSettings, QJsonObject({{"lyra", false}}));
    }

    void failedReadBlocksSavingUntilARetryReads_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        // Each row says only how the read fails: by an error status, by a refusal with a message,
        // or by a body that cannot be used. The test adds path, method and count.
        QTest::newRow("503") << QJsonObject{{"status", 503}};
        QTest::newRow("401") << QJsonObject{{"status", 401}, {"message", "Not authenticated"}};
        QTest::newRow("garbled body") << QJsonObject{{"body", "garble"}};
    }

    void failedReadBlocksSavingUntilARetryReads()
    {
        QFETCH(QJsonObject, fault);
        const AutopilotSettings held = record(true, {{"lyra", true}}, "Stored text", {{"lyra", "Stored lyra text"}});
        store(held);
        // Added after store() and limited to one GET, so the page's first read uses it up, while
        // the later stored() call and the retry get through.
        fault.insert("path", "/autopilot/settings");
        fault.insert("method", "GET");
        fault.insert("times", 1);
        QVERIFY(m_sandbox.addFault(fault) > 0);
        openPage();
        QVERIFY2(m_page->loadError().startsWith("Failed to load autopilot settings"), qPrintable(m_page->loadError()));
        QVERIFY(!m_page->canSave());
        // None of these may write defaults over the stored record.
        m_page->toggleMaster();
        m_page->toggleIntegration("lyra");
        m_page->saveInstructions();
        // Covers all three calls above: each must be turned down at once, because the page holds
        // defaults and a whole-record write would replace the user's data with them.
        QVERIFY(!m_page->saving());
        const AutopilotSettings now = stored();
        QCOMPARE(now.enabled, true);
        QCOMPARE(now.integrationSettings, held.integrationSettings);
        QCOMPARE(now.autopilotInstructions, held.autopilotInstructions);

        // A successful read on the same page lifts the block; no new page is needed.
        awaitTask(m_page->read());
        QCOMPARE(m_page->loadError(), QString());
        QVERIFY(m_page->canSave());
        QCOMPARE(m_page->instructions(), QString("Stored text"));
    }

    void refusedSavePutsTheSwitchesBack_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("422") << 422;
    }

    void refusedSavePutsTheSwitchesBack()
    {
        QFETCH(int, status);
        store(record(true, {{"lyra", true}}, "", {}));
        openPage();
        // Two refusals for the two toggles below; the third PUT, from saveInstructions(), goes
        // through.
        QVERIFY(m_sandbox.addFault({{"path", "/autopilot/settings"}, {"method", "PUT"}, {"status", status}, {"times", 2}}) > 0);
        m_page->setInstructions("Typed but not saved");
        QVERIFY(!saveAnd([&] { m_page->toggleMaster(); }));
        // Switching the master off also clears the integration switches, so the rollback has to
        // restore both enabled and lyra.
        QVERIFY(m_page->enabled());
        QCOMPARE(entry("lyra").value("on").toBool(), true);
        QVERIFY(!m_page->saveError().isEmpty());
        QCOMPARE(m_page->successMessage(), QString());
        // With the master back on, this toggle does reach the backend; lyra would go from on to
        // off and must return to on.
        QVERIFY(!saveAnd([&] { m_page->toggleIntegration("lyra"); }));
        QCOMPARE(entry("lyra").value("on").toBool(), true);
        // The typed text stays on the page to be saved again; the backend holds the old record.
        QCOMPARE(m_page->instructions(), QString("Typed but not saved"));
        QCOMPARE(stored().integrationSettings, QJsonObject({{"lyra", true}}));
        QVERIFY(saveAnd([&] { m_page->saveInstructions(); }));
        // A successful save also clears the error left by the refused ones.
        QCOMPARE(m_page->saveError(), QString());
        QCOMPARE(stored().autopilotInstructions, QString("Typed but not saved"));
    }
};

QTEST_GUILESS_MAIN(TstAutopilotSettings)
#include "tst_autopilot_settings.moc"
