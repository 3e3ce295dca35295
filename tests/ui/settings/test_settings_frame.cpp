/*
 * Tests the settings frame as a user works it: the sidebar, the General page with its usage table
 * and dropdowns, the session check on entry, and logout. Each test opens its own View, which pairs
 * a window with the services the page binds to, and then sends mouse and key events or changes
 * theme, language and address straight on the services. Results are read in three places: the
 * items and texts on screen, the router's path, and the user's stored profile row. One sandbox
 * server starts in initTestCase and serves the whole run, so open() makes a new user unless told
 * otherwise.
 */
#include "settings_services.h"

#include "controls/select_state.h"
#include "fixtures/english_texts.h"
#include "fixtures/page_window.h"
#include "fixtures/sandbox_instance.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Gathers texts in item order, parents before children. A hidden or fully transparent item ends
// the walk for its whole subtree: opacity 0 on a parent hides the children, though their own
// opacity() may still be 1.
QStringList visibleTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible() || item->opacity() == 0)
        return texts;
    // An item without a text property gives an invalid QVariant. The class check keeps out
    // controls and inputs, which have a text property but are not Text items.
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText"))
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << visibleTexts(child);
    return texts;
}

} // namespace

class TestSettingsFrame : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // The frame as the root view loads it for a settings address. Like the root view, it stays
    // while the address changes within the settings.
    struct View : PageWindow
    {
        // The document goes before the services it binds to.
        ~View() { close(); }

        std::unique_ptr<SettingsServices> services;

        QStringList texts() const { return visibleTexts(window->contentItem()); }
        void click(QQuickItem *target) const { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target)); }
        // A picture once theme, language or layout changes have come to rest.
        void save(const QString &name) const { QVERIFY(screenshot(QStringLiteral("settings-") + name)); }
    };

    // NewUser is created in the sandbox, Demo signs in to the account with seeded usage, and
    // Nobody skips sign-in.
    enum class Who { NewUser, Demo, Nobody };

    // Writes to the users table so far, as the sandbox counted them.
    qint64 userWrites()
    {
        // The reply counts by table, then by method, and a row update is a PATCH. A missing entry
        // reads as 0. The count is not tied to one user or test, so compare two readings instead
        // of expecting a fixed number.
        return m_sandbox.request("GET", QStringLiteral("/__sandbox/requests")).value(QStringLiteral("users")).toObject().value(QStringLiteral("PATCH")).toInteger();
    }

    // Opens the frame at an address, in a fixed order: sign in, run prepare, navigate, load.
    // prepare comes after sign-in so that it can write to the user's profile, and before the load
    // so that the page is built with what it sets. A failed step ends the run through qFatal,
    // because QVERIFY's bare return does not compile in a function that returns a value. demo wins
    // over who.
    std::unique_ptr<View> open(const QString &address, QSize size, bool demo = false,
                               const std::function<void(SettingsServices &)> &prepare = {}, Who who = Who::NewUser)
    {
        auto view = std::make_unique<View>();
        view->services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        if (demo)
            who = Who::Demo;
        const bool signedIn = who == Who::Nobody ? true
                              : who == Who::Demo ? view->services->signInDemo(m_sandbox, &error)
                                                 : view->services->createSignedInUser(m_sandbox, &error);
        if (!signedIn)
            qFatal("cannot sign in: %s", qPrintable(error));
        if (prepare)
            prepare(*view->services);
        view->services->router.navigate(address);
        if (!view->load(view->services->app, QStringLiteral("qrc:/Tarvexa/Settings/qml/SettingsFrame.qml"), size, &error))
            qFatal("%s", qPrintable(error));
        if (!QTest::qWaitForWindowExposed(view->window))
            qFatal("the window was not shown");
        return view;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void theSidebarNavigatesAndMarksTheActivePage()
    {
        auto view = open(QStringLiteral("/settings"), QSize(1280, 800));
        QTRY_VERIFY(view->visibleItem("generalTitle"));
        // /settings is a prefix of the other settings addresses, yet its entry is active only on
        // an exact match; otherwise it would stay marked on the themes page too.
        QVERIFY(view->visibleItem("nav_/settings")->property("active").toBool());
        QVERIFY(!view->visibleItem("nav_/settings/themes")->property("active").toBool());

        view->click(view->visibleItem("nav_/settings/themes"));
        QCOMPARE(view->services->router.path(), QStringLiteral("/settings/themes"));
        QTRY_VERIFY(view->visibleItem("themeGrid"));
        QVERIFY(view->visibleItem("nav_/settings/themes")->property("active").toBool());
        QVERIFY(!view->visibleItem("nav_/settings")->property("active").toBool());

        // A deeper address marks the entry it lies under: /settings/integrations/lyra marks
        // /settings/integrations and titles the page Integrations.
        view->services->router.navigate(QStringLiteral("/settings/integrations/lyra"));
        QTRY_VERIFY(view->visibleItem("comingTitle"));
        QCOMPARE(view->visibleItem("comingTitle")->property("text").toString(), QStringLiteral("Integrations"));
        QVERIFY(view->visibleItem("nav_/settings/integrations")->property("active").toBool());
        QVERIFY(!view->visibleItem("nav_/settings")->property("active").toBool());

        view->click(view->visibleItem("backToInbox"));
        QCOMPARE(view->services->router.path(), QStringLiteral("/"));
    }

    // The picture set: light, dark, Swedish and narrow, on the demo user's seeded usage.
    void theGeneralPageShowsAccountPreferencesAndUsage()
    {
        auto view = open(QStringLiteral("/settings"), QSize(1440, 1000), true);
        QTRY_VERIFY(view->visibleItem("usageTable"));
        QTRY_VERIFY(view->visibleItem("usageChart"));
        const QStringList texts = view->texts();
        QVERIFY2(texts.contains(view->services->email), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Free")));
        QVERIFY(texts.contains(QStringLiteral("SMTP/IMAP")));
        QVERIFY(texts.contains(QStringLiteral("Usage Statistics")));
        QVERIFY(texts.contains(QStringLiteral("Total")));
        // A literal, so it has to change together with the version the page shows.
        QVERIFY(texts.contains(QStringLiteral("v0.9.5")));
        QVERIFY(view->visibleItem("usageBarStack"));
        view->save(QStringLiteral("general-light"));

        // A month opens its days underneath.
        QQuickItem *table = view->visibleItem("usageTable");
        QQuickItem *expand = findVisibleItem(table, QStringLiteral("expand"));
        QVERIFY(expand);
        view->click(expand);
        // Day rows read like Mar 7. The anchors and the limit of two digits keep a text such as
        // Mar 2024 from counting, so a month does not pass for a day.
        QTRY_VERIFY(view->texts().filter(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} \\d{1,2}$"))).size() >= 1);

        view->services->theme.setTheme(QStringLiteral("dark"));
        view->save(QStringLiteral("general-dark"));
        view->services->theme.setTheme(QStringLiteral("light"));

        view->services->catalog.setLocale(QStringLiteral("sv"));
        QTRY_VERIFY(view->texts().contains(view->services->catalog.t(QStringLiteral("settings.general"))));
        QVERIFY(view->texts().contains(view->services->catalog.t(QStringLiteral("settings.backToInbox"))));
        view->save(QStringLiteral("general-swedish"));
        view->services->catalog.setLocale(QStringLiteral("en"));

        view->window->resize(420, 900);
        // The picture has to wait for the narrow layout, in which this navigation row is at most
        // 32 high.
        QTRY_VERIFY(view->visibleItem("nav_/settings") && view->visibleItem("nav_/settings")->height() <= 32);
        view->save(QStringLiteral("general-narrow"));
    }

    // A Swedish user sees no English on the General page: its sections, the usage table with a
    // month opened, the chart, the time zone list, and a page that is not built yet.
    void aSwedishUserSeesNoEnglish()
    {
        // The language is set in prepare, so the page is built in Swedish and not translated
        // afterwards, unlike in the test above.
        auto view = open(QStringLiteral("/settings"), QSize(1440, 1100), true,
                         [](SettingsServices &services) { services.catalog.setLocale(QStringLiteral("sv")); });
        QTRY_VERIFY(view->visibleItem("usageTable"));
        QTRY_VERIFY(view->visibleItem("usageBarStack"));
        const EnglishTexts english;
        QQuickItem *root = view->window->contentItem();
        // An empty page would have no English either, so more than 20 shown texts are required
        // before the search counts.
        QVERIFY(EnglishTexts::shownTexts(root).size() > 20);
        QVERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));

        QQuickItem *expand = findVisibleItem(view->visibleItem("usageTable"), QStringLiteral("expand"));
        QVERIFY(expand);
        view->click(expand);
        // The day row is found by object name, as the date pattern of the test above need not fit
        // Swedish dates.
        QTRY_VERIFY(findVisibleItem(view->visibleItem("usageTable"), QStringLiteral("usage_day")));
        QVERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));

        view->click(view->visibleItem("timezoneSelect"));
        QTRY_VERIFY(view->visibleItem("selectOption_auto"));
        QVERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));
        view->save(QStringLiteral("general-swedish-open"));
        QTest::keyClick(view->window, Qt::Key_Escape);

        view->services->router.navigate(QStringLiteral("/settings/tonality"));
        QTRY_VERIFY(view->visibleItem("comingNote"));
        QVERIFY2(english.under(root).isEmpty(), qPrintable(english.under(root).join(u'\n')));
    }

    // Arrow keys move the shown value without storing it; Escape leaves it; Enter stores it.
    void theTimezoneDropdownByKeyboard()
    {
        auto view = open(QStringLiteral("/settings"), QSize(1280, 1200));
        QTRY_VERIFY(view->visibleItem("timezoneSelect"));
        QQuickItem *select = view->visibleItem("timezoneSelect");
        // The dropdown's state sits in a SelectState below the item; reading it tells the shown
        // value apart from the stored one in profileRow().
        auto *state = select->findChild<SelectState *>();
        QVERIFY(state);
        QTRY_COMPARE(state->value(), QStringLiteral("Europe/Stockholm"));

        view->click(select);
        QTRY_VERIFY(state->isOpen());
        QTest::keyClick(view->window, Qt::Key_Down);
        QCOMPARE(state->value(), QStringLiteral("Europe/Paris"));
        QTest::keyClick(view->window, Qt::Key_Escape);
        QVERIFY(!state->isOpen());
        QCOMPARE(state->triggerText(), QStringLiteral("Paris (CET/CEST)"));
        // Read only now, so that writes during sign-in and loading are not part of the difference.
        const qint64 writesBefore = userWrites();
        QCOMPARE(view->services->profileRow().value("timezone").toString(), QStringLiteral("Europe/Stockholm"));

        QTest::keyClick(view->window, Qt::Key_Return);
        QVERIFY(state->isOpen());
        // Moves on from the shown Paris, not from the stored Stockholm: one step up is Stockholm,
        // the second London.
        QTest::keyClick(view->window, Qt::Key_Up);
        QTest::keyClick(view->window, Qt::Key_Up);
        QCOMPARE(state->value(), QStringLiteral("Europe/London"));
        view->save(QStringLiteral("timezone-open"));
        QTest::keyClick(view->window, Qt::Key_Return);
        QVERIFY(!state->isOpen());
        // The list must be closed at once, while the stored row may follow later, hence the wait.
        QTRY_COMPARE(view->services->profileRow().value("timezone").toString(), QStringLiteral("Europe/London"));
        // Only Enter wrote: Escape left nothing on its way to the table before it.
        QCOMPARE(userWrites(), writesBefore + 1);

        // A click on an option stores it; a click outside closes without a change.
        view->click(select);
        QTRY_VERIFY(view->visibleItem("selectOption_America/New_York"));
        view->click(view->visibleItem("selectOption_America/New_York"));
        QTRY_COMPARE(view->services->profileRow().value("timezone").toString(), QStringLiteral("America/New_York"));
        view->click(select);
        QTRY_VERIFY(state->isOpen());
        QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(view->window->width() - 20, 20));
        QTRY_VERIFY(!state->isOpen());
        QCOMPARE(state->value(), QStringLiteral("America/New_York"));
    }

    // Each row names a dropdown, the one right under it, and the profile column its pick is stored
    // in. The rows overlap: the lower dropdown of one is the upper of the next.
    void aPickOpensNothingUnderIt_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("column");
        QTest::newRow("interface language") << "languageSelect" << "agentLanguageSelect" << "language";
        QTest::newRow("agent language") << "agentLanguageSelect" << "timezoneSelect" << "agent_language";
        QTest::newRow("timezone") << "timezoneSelect" << "timeFormatSelect" << "timezone";
    }

    // An option lies over the next row's dropdown; a click on it picks it and nothing else.
    void aPickOpensNothingUnderIt()
    {
        QFETCH(QString, select);
        QFETCH(QString, below);
        QFETCH(QString, column);
        auto view = open(QStringLiteral("/settings"), QSize(1280, 1200));
        QTRY_VERIFY(view->visibleItem(below));
        QQuickItem *upper = view->visibleItem(select);
        QQuickItem *lower = view->visibleItem(below);
        auto *upperState = upper->findChild<SelectState *>();
        auto *lowerState = lower->findChild<SelectState *>();
        // An index of 0 or more means the upper dropdown has its value, which the search below
        // needs in order to skip it.
        QTRY_VERIFY(upperState->selectedIndex() >= 0);

        // A real pointer: it arrives, presses and lets go where a person's would.
        QTest::mouseMove(view->window, QPoint(2, 2));
        QTest::mouseMove(view->window, centreOf(upper));
        view->click(upper);
        QTRY_VERIFY(upperState->isOpen());
        const QRectF lowerRect = lower->mapRectToScene(lower->boundingRect());
        QQuickItem *option = nullptr;
        QString picked;
        for (const QVariant &entry : upperState->options()) {
            const QString value = entry.toMap().value("value").toString();
            QQuickItem *candidate = view->visibleItem(QStringLiteral("selectOption_") + value);
            // An option that is not on screen gives no item. The current value is passed over,
            // because picking it would change nothing and the check of the stored row could pass
            // without a pick.
            if (candidate && value != upperState->value() && lowerRect.contains(centreOf(candidate))) {
                option = candidate;
                picked = value;
                break;
            }
        }
        // Fails when the layout no longer puts an option over the lower dropdown, since the click
        // would then prove nothing.
        QVERIFY2(option, "no other option lies over the dropdown below");
        QTest::mouseMove(view->window, centreOf(option));
        view->click(option);
        // The checks go by value and object name and not by text, as the first data row picks
        // another interface language.
        QTRY_COMPARE(view->services->profileRow().value(column).toString(), picked);
        QVERIFY(!upperState->isOpen());
        QCOMPARE(upperState->value(), picked);
        QVERIFY(!lowerState->isOpen());
        QVERIFY(!view->visibleItem(QStringLiteral("selectList")));
    }

    // Entering the frame checks the session: the user's stored theme is applied, and someone
    // signed out is sent to the inbox address, which leads on to sign-in.
    void enteringTheFrameChecksTheSession()
    {
        // The dark theme is written to the profile only; the theme service has to pick it up from
        // there when the frame loads.
        auto view = open(QStringLiteral("/settings/tags"), QSize(1000, 700), false,
                         [](SettingsServices &services) { services.updateProfile({{"theme", "dark"}}); });
        QTRY_COMPARE(view->services->theme.currentTheme(), QStringLiteral("dark"));
        QCOMPARE(view->services->router.path(), QStringLiteral("/settings/tags"));

        // Nobody leaves the services without a session, so the frame itself has to move away from
        // /settings.
        auto signedOut = open(QStringLiteral("/settings"), QSize(1000, 700), false, {}, Who::Nobody);
        QTRY_COMPARE(signedOut->services->router.path(), QStringLiteral("/"));
    }

    void logoutReturnsToSignInForGood()
    {
        auto view = open(QStringLiteral("/settings"), QSize(1280, 800));
        QTRY_VERIFY(view->visibleItem("logout"));
        QTRY_VERIFY(view->visibleItem("usageState"));
        // Makes sure there is a session to lose, so that its absence after logout means something.
        QVERIFY(view->services->auth.currentSession().has_value());
        view->click(view->visibleItem("logout"));
        QTRY_COMPARE(view->services->router.path(), QStringLiteral("/login"));
        QVERIFY(!view->services->auth.currentSession().has_value());
        // Nothing is kept for the next start to sign in with.
        QVERIFY(!awaitTask(view->services->store.load()).has_value());
    }
};

QTEST_MAIN(TestSettingsFrame)
#include "test_settings_frame.moc"
