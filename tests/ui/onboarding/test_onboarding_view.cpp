#include "board_services.h"

#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "htmlview/html_view_engine.h"
#include "i18n/message_catalog.h"
#include "inbox/board_page.h"
#include "onboarding/onboarding_form.h"
#include "onboarding/review_list_model.h"
#include "onboarding/setup_flow.h"
#include "themes/theme_store.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_HtmlViewPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_LivePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Tarvexa.Frame
Window {
    id: w
    required property AppServices app
    visible: true
    color: "black"
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/Tarvexa/Inbox/qml/BoardPage.qml", { app: w.app })
    }
}
)";

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

} // namespace

// Every step of the first run on screen, as the program shows it in the board's slot, in the
// light and dark themes, in Swedish and in the narrow layout; saved as PNG files when
// TARVEXA_SCREENSHOT_DIR is set.
class TestOnboardingView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct View
    {
        PanelRegistry panels;
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow *window = nullptr;
        BoardPage *board = nullptr;

        QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
        SetupFlow *flow() const { return qobject_cast<SetupFlow *>(board->panels()->controller(QStringLiteral("setup"))); }
    };

    void control(const QJsonObject &body)
    {
        int status = 0;
        m_sandbox->request("POST", QStringLiteral("/__sandbox/onboarding"), body, &status);
        QCOMPARE(status, 200);
    }

    std::unique_ptr<View> open(const QString &theme, const QString &locale, QSize size)
    {
        auto view = std::make_unique<View>();
        view->services = std::make_unique<BoardServices>(*m_sandbox);
        view->panels.add(QStringLiteral("setup"), QUrl(QStringLiteral("qrc:/Tarvexa/Onboarding/qml/SetupView.qml")));
        view->panels.addController(QStringLiteral("setup"),
                                   [](BoardAccess &board) -> QObject * { return new SetupFlow(board); });
        view->services->app.panels = &view->panels;
        view->services->email = SandboxInstance::uniqueEmail(QStringLiteral("look"));
        int status = 0;
        m_sandbox->request("POST", QStringLiteral("/__sandbox/users"),
                           {{"email", view->services->email}, {"password", "look-pass-1"}, {"seed", "empty"},
                            {"onboarding_complete", false}},
                           &status);
        if (status != 201)
            qFatal("cannot create user");
        awaitTask(view->services->auth.signInWithEmail(view->services->email, QStringLiteral("look-pass-1")));
        view->engine = std::make_unique<QQmlApplicationEngine>();
        view->engine->addImportPath(QStringLiteral("qrc:/"));
        view->engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&view->services->app)}});
        view->engine->loadData(kHost);
        if (view->engine->rootObjects().isEmpty())
            qFatal("host did not load");
        view->window = qobject_cast<QQuickWindow *>(view->engine->rootObjects().constFirst());
        view->window->resize(size);
        QQuickItem *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = view->item(QStringLiteral("boardRow"))) != nullptr; }, 10000))
            qFatal("no board");
        view->board = row->property("board").value<BoardPage *>();
        if (!QTest::qWaitFor([&] { return view->board->state() == BoardPage::PageState::Setup; }, 30000))
            qFatal("the setup did not show");
        view->flow()->setPollIntervals(100, 100);
        view->services->theme.setTheme(theme);
        view->services->catalog.setLocale(locale);
        return view;
    }

    static void screenshot(View &view, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QTest::qWait(500);
        QVERIFY(view.window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void steps_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light") << "light" << "en" << QSize(1280, 860);
        QTest::newRow("dark") << "dark" << "en" << QSize(1280, 860);
        QTest::newRow("swedish") << "light" << "sv" << QSize(1280, 860);
        QTest::newRow("narrow") << "light" << "en" << QSize(420, 860);
    }
    void steps()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        control({{"step_ms", 120}, {"paused", false}});
        auto view = open(theme, locale, size);
        SetupFlow *flow = view->flow();

        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("mailServerStep"))), 15000);
        OnboardingForm *form = flow->form();
        form->setServerSettingsShown(true);
        form->setImapHost(QStringLiteral("imap.sandbox.tarvexa.test"));
        form->setSmtpHost(QStringLiteral("smtp.sandbox.tarvexa.test"));
        form->setPassword(QStringLiteral("app-password"));
        form->testConnection();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("testResult"))), 10000);
        screenshot(*view, QStringLiteral("onboarding-server-") + suffix);

        form->connectAndContinue();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("preferences"))), 10000);
        QVERIFY(!shown(view->item(QStringLiteral("mailServerStep"))));
        QVERIFY(shown(view->item(QStringLiteral("timezone"))));
        screenshot(*view, QStringLiteral("onboarding-preferences-") + suffix);

        form->chooseFetchLimit(60);
        form->submit();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("firstFetchCard"))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(flow->fetchProgress() > 0, 10000);
        control({{"paused", true}});
        QTRY_VERIFY_WITH_TIMEOUT(view->item(QStringLiteral("progressFill"))->width() > 0, 5000);
        screenshot(*view, QStringLiteral("onboarding-fetch-") + suffix);
        control({{"paused", false}});

        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("reviewScreen"))), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(flow->reviewList()->rowCount() > 3, 20000);
        flow->toggleGroup(0);
        flow->toggleGroup(2);
        flow->showConversation(0);
        QTRY_VERIFY_WITH_TIMEOUT(!flow->reviewThreadLoading(), 10000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("reviewThread"))));
        screenshot(*view, QStringLiteral("onboarding-review-") + suffix);

        control({{"paused", true}});
        flow->continueToInbox();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("taggingCard"))), 10000);
        screenshot(*view, QStringLiteral("onboarding-tagging-") + suffix);
        control({{"paused", false}});
        QTRY_COMPARE_WITH_TIMEOUT(view->board->state(), BoardPage::PageState::Ready, 20000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("boardRow"))) || size.width() <= 480);
        QVERIFY(!shown(view->item(QStringLiteral("setupSlot"))));
    }
};

int main(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    QGuiApplication app(argc, argv);
    TestOnboardingView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_onboarding_view.moc"
