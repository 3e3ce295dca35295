// The Autopilot settings page in the settings frame: its sections and cards, the master switch
// dimming the integrations, a failed read showing its error with Try again, and its pictures.

#include "settings_services.h"

#include "fixtures/page_window.h"
#include "fixtures/sandbox_instance.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

// The tests share one sandbox, started in initTestCase(), but open() signs in a new user for each,
// so a switch turned on in one test does not carry over to the next.
class TestAutopilotSettingsView : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    struct View : PageWindow
    {
        // Closing here, in the derived destructor, takes the window down while services still
        // exists. The base destructor runs only after that member is gone, too late for QML that
        // still uses it.
        ~View() { close(); }
        std::unique_ptr<SettingsServices> services;
        void click(QQuickItem *target) const { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target)); }
    };

    std::unique_ptr<View> open(QSize size)
    {
        auto view = std::make_unique<View>();
        view->services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        if (!view->services->createSignedInUser(m_sandbox, &error))
            qFatal("cannot sign in: %s", qPrintable(error));
        // The two integrations differ in who activated them, user or team, which decides whether a
        // card shows the team badge.
        for (const auto &[id, name, by] : {std::tuple{"google_calendar", "Google Calendar", "user"}, std::tuple{"lyra", "Lyra", "team"}})
            m_sandbox.request("POST", "/__sandbox/integrations", {{"email", view->services->email}, {"id", id}, {"name", name}, {"activated_by", by}});
        // The route is set before the frame loads, so the frame comes up directly on the Autopilot
        // page.
        view->services->router.navigate(QStringLiteral("/settings/autopilot"));
        if (!view->load(view->services->app, QStringLiteral("qrc:/Tarvexa/Settings/qml/SettingsFrame.qml"), size, &error))
            qFatal("%s", qPrintable(error));
        if (!QTest::qWaitForWindowExposed(view->window))
            qFatal("the window was not shown");
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // The fonts come from the program's resources, with %1 filled in to give names such as
        // Inter-Regular.otf. They are set before any window exists, so the pictures do not depend
        // on the fonts installed.
        for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }
    // Qt Test calls this after each test function, also after a failed one, so an unused fault
    // cannot hit the next test.
    void cleanup() { m_sandbox.clearFaults(); }

    void masterSwitchEnablesTheIntegrationCards()
    {
        auto view = open({1280, 900});
        QTRY_VERIFY(view->visibleItem("autopilotForm"));
        QQuickItem *lyra = view->visibleItem("integrationCard_lyra");
        QVERIFY(lyra);
        // With the master switch off, the card is both disabled and drawn at half opacity.
        QVERIFY(!lyra->isEnabled());
        QCOMPARE(lyra->opacity(), 0.5);
        QVERIFY(findVisibleItem(lyra, "teamBadge"));
        QVERIFY(!findVisibleItem(view->visibleItem("integrationCard_google_calendar"), "teamBadge"));
        QVERIFY(view->screenshot(QStringLiteral("settings-autopilot-off")));

        view->click(view->visibleItem("masterSwitch"));
        QTRY_VERIFY(view->visibleItem("masterSwitch")->property("checked").toBool());
        QTRY_VERIFY(lyra->isEnabled());
        // The saved notice is awaited before the next click, so that the first change has been
        // stored when the integration's own switch is turned.
        QTRY_VERIFY(view->visibleItem("savedNotice"));
        view->click(findVisibleItem(lyra, "integrationSwitch"));
        QTRY_COMPARE(findVisibleItem(view->visibleItem("integrationCard_lyra"), "integrationStatus")->property("text").toString(),
                     QString("Autopilot on for Lyra tools"));
        QVERIFY(view->screenshot(QStringLiteral("settings-autopilot-on")));
        view->services->theme.setTheme(QStringLiteral("dark"));
        QVERIFY(view->screenshot(QStringLiteral("settings-autopilot-dark")));
        view->services->theme.setTheme(QStringLiteral("light"));
        view->services->catalog.setLocale(QStringLiteral("sv"));
        // The expected text is put together from the catalog, two messages joined by a space, so
        // the check follows the Swedish wording without repeating it. The status must change in
        // the open page, without a reload.
        QTRY_COMPARE(findVisibleItem(view->visibleItem("integrationCard_lyra"), "integrationStatus")->property("text").toString(),
                     view->services->catalog.t("settings.autopilotOn") + " "
                         + view->services->catalog.t("settings.forTools", {{"name", "Lyra"}}));
        QVERIFY(view->screenshot(QStringLiteral("settings-autopilot-swedish")));
        view->services->catalog.setLocale(QStringLiteral("en"));
    }

    void failedReadShowsItsErrorAndTryAgain()
    {
        // The fault has to be in place before open(), because the page reads its settings while
        // loading. It answers a single GET with 503, so the read started by Try again gets through
        // and the form replaces the error.
        QVERIFY(m_sandbox.addFault({{"path", "/autopilot/settings"}, {"method", "GET"}, {"status", 503}, {"times", 1}}) > 0);
        auto view = open({1280, 900});
        QTRY_VERIFY(view->visibleItem("loadError"));
        QVERIFY(!view->visibleItem("autopilotForm"));
        QVERIFY(!view->visibleItem("masterSwitch"));
        QVERIFY(view->screenshot(QStringLiteral("settings-autopilot-load-error")));
        view->click(view->visibleItem("retryLoad"));
        QTRY_VERIFY(view->visibleItem("autopilotForm"));
        QVERIFY(!view->visibleItem("loadError"));
    }
};

QTEST_MAIN(TestAutopilotSettingsView)
#include "test_autopilot_settings_view.moc"
