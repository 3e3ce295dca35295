/*
 * Checks the small lookup rules of the settings pages: which navigation item is lit, what the
 * account badges say, which options the preferences offer and which preference writes go through.
 * Most are plain calls whose results are compared with table rows. The write test instead passes
 * in a counting coroutine as the writer, so it can see whether a request reached it at all.
 */
#include "settings/account_badges.h"
#include "settings/preference_options.h"
#include "settings/preference_writes.h"
#include "settings/settings_navigation.h"

#include <QTest>

using namespace tarvexa;

class TestSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    // An item is lit for its own path and for paths below it, split at a slash, so /settings/tagsx
    // does not light Tags. The general page is the exception: /settings/tags lies below /settings,
    // yet only Tags may be lit.
    void activeNavigationItem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("active");
        QTest::newRow("general") << "/settings" << "/settings";
        QTest::newRow("tags") << "/settings/tags" << "/settings/tags";
        QTest::newRow("lyra under integrations") << "/settings/integrations/lyra" << "/settings/integrations";
        QTest::newRow("a look-alike prefix is not below") << "/settings/tagsx" << "";
        QTest::newRow("outside the settings") << "/" << "";
    }

    // Gathers every item that claims the path instead of stopping at the first, so two lit items
    // fail as surely as none. An empty "active" stands for no lit item.
    void activeNavigationItem()
    {
        QFETCH(QString, path);
        QFETCH(QString, active);
        QStringList found;
        for (const SettingsNavItem &item : settingsNavItems()) {
            if (isNavItemActive(item.path, path))
                found << item.path;
        }
        QCOMPARE(found, active.isEmpty() ? QStringList() : QStringList{active});
    }

    void eightPagesInOrder()
    {
        QStringList keys;
        for (const SettingsNavItem &item : settingsNavItems())
            keys << item.labelKey;
        // The extra parentheses keep the list in one macro argument, since braces do not shield
        // commas from the preprocessor.
        QCOMPARE(keys, (QStringList{"settings.general", "settings.boards", "settings.tags", "settings.tonality",
                                    "settings.teams", "settings.themes", "settings.integrations",
                                    "settings.autopilot"}));
    }

    // A known provider has a label key and no raw label; an unknown one has no key and shows its
    // own name under the smtp icon. "outlook365" resembles a known icon name and still counts as
    // unknown.
    void providerBadges_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("labelKey");
        QTest::addColumn<QString>("rawLabel");
        QTest::newRow("google") << "google" << "gmail" << "settings.providerGoogle" << "";
        QTest::newRow("microsoft") << "microsoft" << "outlook" << "settings.providerMicrosoft" << "";
        QTest::newRow("yahoo") << "yahoo" << "yahoo" << "settings.providerYahoo" << "";
        QTest::newRow("smtp") << "smtp" << "smtp" << "settings.providerSmtp" << "";
        QTest::newRow("unknown shows itself") << "outlook365" << "smtp" << "" << "outlook365";
    }

    void providerBadges()
    {
        QFETCH(QString, provider);
        QFETCH(QString, icon);
        const ProviderBadge badge = providerBadge(provider);
        QCOMPARE(badge.icon, QStringLiteral("qrc:/tarvexa/assets/integration_icons/%1.svg").arg(icon));
        // QTEST fetches the expected value from the named column itself, so these two columns need
        // no QFETCH.
        QTEST(badge.labelKey, "labelKey");
        QTEST(badge.rawLabel, "rawLabel");
    }

    // A failed read outranks whatever was found, so "pro" with a failure still gives the error
    // text. A plan with an empty name and no plan at all are different cases with different texts.
    void planBadge_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << false << true << "free" << "Free";
        QTest::newRow("empty name") << false << true << "" << "No plan";
        QTest::newRow("nothing found") << false << false << "" << "Error loading plan";
        QTest::newRow("read failed") << true << true << "pro" << "Error loading plan";
    }

    void planBadge()
    {
        QFETCH(bool, failed);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QTEST(planBadgeText(failed, found ? std::optional<QString>(name) : std::nullopt), "text");
    }

    void timeZonesAndFormats()
    {
        // With a null argument the labels come out in English, which the comparisons below rely
        // on.
        const QVariantList zones = preference_options::timeZones(nullptr);
        QCOMPARE(zones.size(), 14);
        QCOMPARE(zones.first().toMap().value("value").toString(), QStringLiteral("auto"));
        QCOMPARE(zones.first().toMap().value("label").toString(), QStringLiteral("Auto-detect"));
        QCOMPARE(zones.last().toMap().value("value").toString(), QStringLiteral("Australia/Sydney"));
        const QVariantList formats = preference_options::timeFormats(nullptr);
        QCOMPARE(formats.at(0).toMap().value("label").toString(), QStringLiteral("24-hour (14:30)"));
        QCOMPARE(formats.at(1).toMap().value("label").toString(), QStringLiteral("12-hour (2:30 PM)"));
    }

    // Only the four preference columns are ever written, and never without a user.
    void writesAreLimitedToThePreferences()
    {
        int calls = 0;
        // The writer finishes without suspending, so by the time write() returns the count is up
        // to date and nothing is in flight. That is why the checks need no event loop.
        PreferenceWrites writes([&calls](QString, QString, QString) -> QCoro::Task<void> {
            ++calls;
            co_return;
        });
        // Two columns outside the preferences and then an allowed column with an empty user: each
        // is refused before the writer is called, so the count stays at 0.
        QVERIFY(!writes.write(QStringLiteral("a@b.test"), QStringLiteral("theme"), QStringLiteral("dark")));
        QVERIFY(!writes.write(QStringLiteral("a@b.test"), QStringLiteral("email"), QStringLiteral("x")));
        QVERIFY(!writes.write(QString(), QStringLiteral("timezone"), QStringLiteral("UTC")));
        QCOMPARE(calls, 0);
        QVERIFY(writes.write(QStringLiteral("a@b.test"), QStringLiteral("timezone"), QStringLiteral("UTC")));
        QCOMPARE(calls, 1);
        QVERIFY(!writes.inFlight());
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "test_settings_rules.moc"
