/*
 * Drives GeneralSettingsPage against a running sandbox backend and checks both what the page shows
 * and what the backend holds afterwards. Each test calls open(), which creates a user, lets the
 * test prepare data or faults, and then starts the page's asynchronous load; the QTRY macros run
 * the event loop until the loading, usageLoading or writing flag drops. Picks go through choose(),
 * which changes the page at once but sends one write at a time, so page and stored row may differ.
 * The sandbox is shared by all the tests, while users and pages are not.
 */
#include "settings_services.h"

#include "fixtures/sandbox_instance.h"
#include "i18n/display_formats.h"
#include "settings/general_settings_page.h"
#include "settings/usage_report.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

// The General page's controller against a sandbox: the account read with its defaults, the
// preference writes and their single-flight rule, and the usage report with its daily rows.
class TstGeneralSettings : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // The page is given a pointer to services->app, so services is declared first: members are
    // destroyed in reverse order and the page goes while the app still exists. Both objects sit on
    // the heap, so moving a Page out of open() leaves that pointer valid.
    struct Page
    {
        std::unique_ptr<SettingsServices> services;
        std::unique_ptr<GeneralSettingsPage> page;
    };

    // A fresh signed-in user; `prepare` runs before the page loads.
    Page open(const std::function<void(SettingsServices &)> &prepare = {})
    {
        Page opened;
        opened.services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        // qFatal ends the whole run here, because the QtTest check macros return without a value
        // and so cannot be used in a function that returns a Page.
        if (!opened.services->createSignedInUser(m_sandbox, &error))
            qFatal("cannot create a user: %s", qPrintable(error));
        // Profile values, usage and faults must be in place before load() below sends its
        // requests; a fault added after open() returns could miss them.
        if (prepare)
            prepare(*opened.services);
        opened.page = std::make_unique<GeneralSettingsPage>();
        opened.page->setApp(&opened.services->app);
        opened.page->load();
        return opened;
    }

    // Reduces the report to the type of each visible row, in order: a collapsed month gives
    // {month}, a month being read {month, loading}, and one expanded over a single day {month,
    // day}.
    static QStringList rowTypes(const UsageReport *usage)
    {
        QStringList types;
        for (const QVariant &row : usage->rows())
            types << row.toMap().value("type").toString();
        return types;
    }

private slots:
    // When this check fails, QtTest runs none of the test functions, so they can rely on a started
    // sandbox.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }
    // Runs after failed tests too, so a fault that was not used up cannot hit the next test's
    // user.
    void cleanup() { m_sandbox.clearFaults(); }

    void readsTheAccountWithItsDefaults()
    {
        Page opened = open([](SettingsServices &services) {
            services.updateProfile({{"language", "sv"}, {"agent_language", QJsonValue::Null},
                                    {"timezone", QJsonValue::Null}, {"time_format", "12h"},
                                    {"mail_provider", "outlook365"}});
        });
        GeneralSettingsPage &page = *opened.page;
        // load() has only started when open() returns; the values below are valid once the event
        // loop has delivered the answers.
        QVERIFY(page.loading());
        QTRY_VERIFY(!page.loading());
        QCOMPARE(page.userId(), opened.services->email);
        QCOMPARE(page.language(), QStringLiteral("sv"));
        // Without its own value the agent language follows the interface language.
        QCOMPARE(page.agentLanguage(), QStringLiteral("sv"));
        // A null time zone in the profile is shown as the choice "auto", not as an empty string.
        QCOMPARE(page.timezone(), QStringLiteral("auto"));
        QCOMPARE(page.timeFormat(), QStringLiteral("12h"));
        QCOMPARE(page.mailProvider(), QStringLiteral("outlook365"));
        // For outlook365 the page gives no label key and falls back to the smtp icon.
        QCOMPARE(page.providerLabelKey(), QString());
        QVERIFY(page.providerIcon().endsWith(QLatin1String("/smtp.svg")));
        QCOMPARE(page.planText(), QStringLiteral("Free"));
        QVERIFY(!page.planError());
        // Reading does not switch the interface language; only a pick does.
        QCOMPARE(opened.services->catalog.locale(), QStringLiteral("en"));
    }

    void aFailedPlanReadShowsTheErrorBadge()
    {
        // Must be registered before the page loads. It also works as a check: QtTest fails the
        // test if the expected warning never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error fetching user plan:")));
        Page opened = open([this](SettingsServices &) {
            m_sandbox.addFault({{"path", "/rest/v1/user_plans*"}, {"status", 500}, {"times", 1}});
        });
        QTRY_VERIFY(!opened.page->loading());
        QCOMPARE(opened.page->planText(), QStringLiteral("Error loading plan"));
        QVERIFY(opened.page->planError());
        // The rest of the account still shows.
        QCOMPARE(opened.page->userId(), opened.services->email);
    }

    // A pick while another write is on its way shows but is not stored.
    void preferenceWritesAreSingleFlight()
    {
        Page opened = open();
        GeneralSettingsPage &page = *opened.page;
        QTRY_VERIFY(!page.loading());
        // The 800 ms delay holds the first PATCH open, so the second pick below surely meets a
        // write in progress.
        m_sandbox.addFault({{"path", "/rest/v1/users*"}, {"method", "PATCH"}, {"delay_ms", 800}, {"times", 1}});

        page.choose(QStringLiteral("timezone"), QStringLiteral("Asia/Tokyo"));
        QVERIFY(page.writing());
        page.choose(QStringLiteral("time_format"), QStringLiteral("12h"));
        QCOMPARE(page.timezone(), QStringLiteral("Asia/Tokyo"));
        QCOMPARE(page.timeFormat(), QStringLiteral("12h"));
        // Dates everywhere follow both picks at once, stored or not.
        QCOMPARE(opened.services->catalog.formats()->timeZone(), QStringLiteral("Asia/Tokyo"));
        QCOMPARE(opened.services->catalog.formats()->clockFormat(), QStringLiteral("12h"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.writing(), 10000);

        QJsonObject row = opened.services->profileRow();
        QCOMPARE(row.value("timezone").toString(), QStringLiteral("Asia/Tokyo"));
        // The dropped pick is not queued for later either: the row keeps 24h while the page goes
        // on showing 12h.
        QCOMPARE(row.value("time_format").toString(), QStringLiteral("24h"));
        QCOMPARE(page.timeFormat(), QStringLiteral("12h"));

        // Once the first write is done, the next pick is stored.
        page.choose(QStringLiteral("agent_language"), QStringLiteral("sv"));
        // choose() raises writing() before it returns, as checked above for the time zone, so this
        // waits for the write to end and does not pass too early.
        QTRY_VERIFY(!page.writing());
        QCOMPARE(opened.services->profileRow().value("agent_language").toString(), QStringLiteral("sv"));
    }

    // The interface switches language at once, even when the write is refused for being second.
    void theInterfaceLanguageSwitchesAtOnce()
    {
        Page opened = open();
        GeneralSettingsPage &page = *opened.page;
        QTRY_VERIFY(!page.loading());
        // The delayed time zone write takes the single write slot, which makes the language pick
        // the refused second one.
        m_sandbox.addFault({{"path", "/rest/v1/users*"}, {"method", "PATCH"}, {"delay_ms", 600}, {"times", 1}});
        page.choose(QStringLiteral("timezone"), QStringLiteral("UTC"));
        page.choose(QStringLiteral("language"), QStringLiteral("sv"));
        QCOMPARE(opened.services->catalog.locale(), QStringLiteral("sv"));
        // The option labels are built from the current catalog plus a sample time, so they must
        // change with the locale without a reload.
        QCOMPARE(page.timeFormatOptions().first().toMap().value("label").toString(),
                 opened.services->catalog.t(QStringLiteral("onboarding.24hour")) + QStringLiteral(" (14:30)"));
        // Rules out a catalog that reports sv but still returns the English text, which the
        // comparison above would let through.
        QVERIFY(page.timeFormatOptions().first().toMap().value("label").toString() != QStringLiteral("24-hour (14:30)"));
        QTRY_VERIFY(!page.writing());
        QCOMPARE(opened.services->profileRow().value("language").toString(), QStringLiteral("en"));

        // The page shows sv while the row says en. Going back to en first makes the next pick of
        // sv a real change, this time with the write slot free.
        page.choose(QStringLiteral("language"), QStringLiteral("en"));
        QCOMPARE(opened.services->catalog.locale(), QStringLiteral("en"));
        QTRY_VERIFY(!page.writing());
        page.choose(QStringLiteral("language"), QStringLiteral("sv"));
        QTRY_VERIFY(!page.writing());
        QCOMPARE(opened.services->profileRow().value("language").toString(), QStringLiteral("sv"));
    }

    void aFailedWriteIsLoggedAndThePickStays()
    {
        Page opened = open();
        GeneralSettingsPage &page = *opened.page;
        QTRY_VERIFY(!page.loading());
        m_sandbox.addFault({{"path", "/rest/v1/users*"}, {"method", "PATCH"}, {"status", 500}, {"times", 1}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to update timezone:")));
        page.choose(QStringLiteral("timezone"), QStringLiteral("Europe/Paris"));
        QTRY_VERIFY(!page.writing());
        QCOMPARE(page.timezone(), QStringLiteral("Europe/Paris"));
        // Europe/Stockholm is the value the new user started with. The refused PATCH leaves it in
        // the row, and the page does not roll its own value back to it.
        QCOMPARE(opened.services->profileRow().value("timezone").toString(), QStringLiteral("Europe/Stockholm"));
    }

    void usageTableWithLazyDays()
    {
        Page opened = open([this](SettingsServices &services) {
            // 1,000,000 chat-agent input tokens of Gemini 3 Flash: $0.10; 2,000 base input tokens
            // of Claude Sonnet 4.6: $0.006.
            services.track(m_sandbox, {{"user_id", services.email}, {"model_name", "gemini-3-flash-preview"},
                                       {"usage_type", "chat_agent"}, {"input_tokens", 1000000}, {"output_tokens", 0}});
            services.track(m_sandbox, {{"user_id", services.email}, {"model_name", "claude-sonnet-4-6"},
                                       {"usage_type", "base"}, {"input_tokens", 2000}, {"output_tokens", 0}});
        });
        GeneralSettingsPage &page = *opened.page;
        UsageReport *usage = page.usage();
        QTRY_VERIFY(!page.loading());
        QTRY_VERIFY(!page.usageLoading());
        QCOMPARE(page.usageNotice(), QString());
        // Usage of type chat_agent gets its own column with the prefix "Agent:", while base usage
        // shows the bare model name.
        QCOMPARE(usage->columnHeaders(), (QStringList{"Claude Sonnet 4.6", "Agent: Gemini 3 Flash"}));
        QCOMPARE(rowTypes(usage), QStringList{"month"});
        const QVariantMap monthRow = usage->rows().first().toMap();
        const QString month = monthRow.value("month").toString();
        // Months are keyed in UTC, so a local date could name the wrong month around a month's
        // end. The same key is passed to toggle() below.
        QCOMPARE(month, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM")));
        // One cell for each column, then the total: 0.006 + 0.10 = 0.106, shown as $0.11. The
        // small amount keeps four decimals so that it does not round to $0.01.
        QCOMPARE(monthRow.value("cells").toStringList(), (QStringList{"$0.0060", "$0.10", "$0.11"}));

        // The first expansion fails: nothing under the month; expanding again retries.
        m_sandbox.addFault({{"path", "/usage/daily"}, {"status", 503}, {"times", 1}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to load daily data:")));
        usage->toggle(month);
        // The placeholder row is there as soon as toggle() returns, before the request has been
        // answered.
        QCOMPARE(rowTypes(usage), (QStringList{"month", "loading"}));
        QTRY_VERIFY(!usage->isLoadingDays(month));
        QCOMPARE(rowTypes(usage), QStringList{"month"});
        // After the failure the month still counts as expanded, so the first toggle collapses it
        // and the second expands it and sends the read again.
        usage->toggle(month);
        usage->toggle(month);
        QTRY_COMPARE(rowTypes(usage), (QStringList{"month", "day"}));
        const QVariantMap dayRow = usage->rows().at(1).toMap();
        // Both usage records fall on the same day, so that day's cells, total included, equal the
        // month's.
        QCOMPARE(dayRow.value("cells").toStringList(), monthRow.value("cells").toStringList());

        // Cached days are not read again: a broken endpoint changes nothing now.
        m_sandbox.addFault({{"path", "/usage/daily"}, {"status", 503}});
        usage->toggle(month);
        QCOMPARE(rowTypes(usage), QStringList{"month"});
        usage->toggle(month);
        // Compared without waiting: cached days must be back in the same call, with no loading row
        // in between.
        QCOMPARE(rowTypes(usage), (QStringList{"month", "day"}));
        QVERIFY(!usage->isLoadingDays(month));
    }

    void usageStates()
    {
        {
            // The inner scope destroys this page and its user before the expected warning is
            // registered, so the warning can only come from the second page.
            Page opened = open();
            QTRY_VERIFY(!opened.page->loading());
            QTRY_VERIFY(!opened.page->usageLoading());
            QCOMPARE(opened.page->usageNotice(), QStringLiteral("No usage data available yet."));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to load usage data:")));
        Page opened = open([this](SettingsServices &) {
            m_sandbox.addFault({{"path", "/usage/monthly"}, {"status", 500}, {"times", 1}});
        });
        QTRY_VERIFY(!opened.page->loading());
        // The usage read ends independently of loading(), so the notice is waited for and not
        // compared at once.
        QTRY_COMPARE(opened.page->usageNotice(), QStringLiteral("Failed to load usage data"));
    }
};

// Runs on a QCoreApplication, so the page and what it uses must work without a GUI application.
QTEST_GUILESS_MAIN(TstGeneralSettings)
#include "tst_general_settings.moc"
