/*
 * Drives the tag settings page with simulated mouse and key events, once for each theme and locale
 * row, against a sandbox that is started once for the class. For each row open() builds a fresh
 * View with its own services, signs in a user, sets theme, locale and route, and only then loads
 * the QML and waits until the window can take keys. The test then adds a tag, picks its colour,
 * submits from the keyboard and removes the tag again. It finds items by object name and polls for
 * them, because results arrive through the event loop.
 */
#include "settings_services.h"

#include "fixtures/page_window.h"
#include "fixtures/sandbox_instance.h"
#include "settings/tags/tag_settings_page.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

// The Tags page in the settings frame, as a person clicks and types there.
class TestTagSettingsView : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    struct View : PageWindow
    {
        // This body runs before `services` is destroyed, while the PageWindow base goes only after
        // it, so closing here keeps the window from staying open on services that are gone.
        ~View() { close(); }
        std::unique_ptr<SettingsServices> services;
        void click(QQuickItem *target) const { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target)); }
        TagSettingsPage *controller() const
        {
            // The visible title stands for a page that is ready; until then the result is null, so
            // the caller has to check the pointer.
            QQuickItem *page = visibleItem("tagsTitle");
            if (!page)
                return nullptr;
            return pageItem()->findChild<TagSettingsPage *>("tagSettingsController");
        }
    };

    std::unique_ptr<View> open(const QString &theme, const QString &locale, QSize size = QSize(1280, 860))
    {
        auto view = std::make_unique<View>();
        view->services = std::make_unique<SettingsServices>(m_sandbox);
        QString error;
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer,
        // so a failed step here ends the whole run through qFatal.
        if (!view->services->createSignedInUser(m_sandbox, &error))
            qFatal("cannot sign in: %s", qPrintable(error));
        // Theme, locale and route are set before load(), so the page is built with them instead of
        // being switched afterwards.
        view->services->updateProfile({{"theme", theme}});
        view->services->catalog.setLocale(locale);
        view->services->router.navigate(QStringLiteral("/settings/tags"));
        if (!view->load(view->services->app, QStringLiteral("qrc:/Tarvexa/Settings/qml/SettingsFrame.qml"), size, &error))
            qFatal("%s", qPrintable(error));
        if (!QTest::qWaitForWindowExposed(view->window))
            qFatal("the window was not shown");
        // Typed keys go to the active window only.
        view->window->requestActivate();
        // requestActivate() only asks for activation, so the view is handed out after the window
        // has really become active.
        if (!QTest::qWaitForWindowActive(view->window))
            qFatal("the window did not become active");
        return view;
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded;
        // later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void page_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        // The row name also ends the screenshot names, as in settings-tags-swedish.
        QTest::newRow("light") << "light" << "en";
        QTest::newRow("dark") << "dark" << "en";
        QTest::newRow("swedish") << "light" << "sv";
    }

    // Add a tag with a colour from the swatches, see it listed, remove it after the question.
    void page()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        auto view = open(theme, locale);
        QTRY_VERIFY(view->visibleItem("systemTag_Important"));
        QTRY_VERIFY(view->visibleItem("customTag_Work"));
        QVERIFY(view->screenshot("settings-tags-" + QString(QTest::currentDataTag())));

        view->click(view->visibleItem("addTagButton"));
        QTRY_VERIFY(view->visibleItem("createTagForm"));
        // The test never clicks the field: the form must take the focus itself, and keys sent
        // earlier would go to another item.
        QTRY_VERIFY(view->visibleItem("tagNameField")->hasActiveFocus());
        for (const char c : QByteArray("Clients"))
            QTest::keyClick(view->window, c);
        TagSettingsPage *controller = view->controller();
        QVERIFY(controller);
        QTRY_COMPARE(controller->formName(), QString("Clients"));
        view->click(view->visibleItem("swatch_5"));
        QTRY_COMPARE(controller->formColor(), QString("#22C55E"));
        QVERIFY(view->screenshot("settings-tags-create-" + QString(QTest::currentDataTag())));
        QQuickItem *accept = view->visibleItem("tagFormAccept");
        QTRY_VERIFY(accept->isEnabled());
        // The keyboard's way to the button (a click on it is the swatches' and the other
        // buttons' way above and below).
        accept->forceActiveFocus();
        QTest::keyClick(view->window, Qt::Key_Space);
        // On failure the message joins the error text, the number of custom tags and formOpen() as
        // a number, so an empty error, one tag and an open form end in "1 1".
        QTRY_VERIFY2(view->visibleItem("customTag_Clients"),
                     qPrintable(controller->error() + " " + QString::number(controller->customTags().size()) + " "
                                + QString::number(controller->formOpen())));
        QVERIFY(!view->visibleItem("createTagForm"));

        QQuickItem *line = view->visibleItem("customTag_Clients");
        // The button is searched for inside this row, so that the remove button of another tag
        // cannot be hit.
        view->click(findVisibleItem(line, "removeTag"));
        QTRY_VERIFY(view->visibleItem("removeTagQuestion"));
        QVERIFY(view->screenshot("settings-tags-remove-" + QString(QTest::currentDataTag())));
        view->click(view->visibleItem("confirmRemoveTag"));
        // The row is looked up by name on each try, since `line` may point to a deleted item by
        // now.
        QTRY_VERIFY(!view->visibleItem("customTag_Clients"));
    }
};

// The keyboard reaches a window only while it is the active one: on the offscreen platform each
// test window is, whatever else shares the display.
static int runTagSettingsViewTests(int argc, char *argv[])
{
    // The platform plugin is picked while QGuiApplication is constructed, so the variable must be
    // set before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestTagSettingsView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runTagSettingsViewTests)

#include "test_tag_settings_view.moc"
