/*
 * Loads the frame's QML views into real windows and checks the text they show. Each test builds
 * its C++ objects, hands them to a host document through load(), finds the view by object name and
 * reads its visible text as the event loop runs. The sync panel is fed by one sandbox backend that
 * initTestCase starts before the tests; the error page needs just a Router and a MessageCatalog.
 * Pictures are written only when an environment variable names a directory.
 */
#include "frame/router.h"
#include "frame/sync_progress_store.h"
#include "i18n/message_catalog.h"
#include "services/backend/http_response.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/still_picture.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// The plugin is linked in statically, so it has to be referenced here, or the QML import of its
// module would find nothing.
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)

using namespace tarvexa;
using testing::SandboxInstance;

namespace {

// Every visible text under an item, in tree order.
QStringList visibleTexts(QQuickItem *item)
{
    QStringList texts;
    // A hidden or fully transparent item ends the walk for its whole subtree, so children of a
    // transparent parent are left out although their own opacity is 1.
    if (!item->isVisible() || item->opacity() == 0)
        return texts;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << visibleTexts(child);
    return texts;
}

void saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        tarvexa::testing::stillPicture(window).save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

// The frame's own views: the sync panel fed by the sandbox's sync channel, and the error page.
class TestFrameViews : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // Loads a host document from this folder around the view under test.
    std::unique_ptr<QQmlApplicationEngine> load(const QString &file, const QVariantMap &properties)
    {
        // Initial properties take effect only while the root object is created, so they are set
        // before load(). A failed load leaves rootObjects() empty, which callers see as a null
        // window. The engine owns that window, so it must stay alive as long as the window or its
        // items are used.
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties(properties);
        engine->load(QUrl::fromLocalFile(QFINDTESTDATA(file)));
        return engine;
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first document that uses Qt Quick Controls is
        // loaded; later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void syncPanelFollowsTheChannel()
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("panel"));
        m_sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty"));
        const QString token = m_sandbox.signIn(email, QStringLiteral("secret-pass")).value("access_token").toString();
        QVERIFY(!token.isEmpty());

        SyncProgressStore sync(SyncProgressStore::webSocketBase(m_sandbox.backendUrl()),
                               []() -> QCoro::Task<JsonReply> { co_return JsonReply{}; });
        sync.connectTo(email, token);
        // The push below is sent once, so the channel must be open before it goes out.
        QTRY_VERIFY(sync.connected());

        MessageCatalog catalog({QStringLiteral("en")}, MessageCatalog::builtInTables());
        // The variants carry plain pointers. Both objects are declared before the engine and so
        // outlive it, which keeps the QML from using a destroyed object.
        auto engine = load(QStringLiteral("SyncPanelHost.qml"), {{QStringLiteral("sync"), QVariant::fromValue(&sync)},
                                                                 {QStringLiteral("catalog"), QVariant::fromValue(&catalog)}});
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        auto *panel = window->findChild<QQuickItem *>(QStringLiteral("panel"));
        QVERIFY(panel);
        QVERIFY(!panel->property("shown").toBool());

        m_sandbox.request("POST", QStringLiteral("/__sandbox/sync"),
                          {{"email", email},
                           {"push", QJsonObject{{"stage", "tagging"}, {"percentage", 55},
                                                {"message", "Tagging 55 of 100 emails"}}}});
        QTRY_VERIFY(panel->property("shown").toBool());
        // The heading is not part of the push, so it has to follow from the stage, while the
        // message must appear word for word. Only the heading is polled: the message is expected
        // in the same update.
        QTRY_VERIFY(visibleTexts(panel).contains(QStringLiteral("Syncing Emails...")));
        QVERIFY(visibleTexts(panel).contains(QStringLiteral("Tagging 55 of 100 emails")));
        saveScreenshot(window, QStringLiteral("sync-panel-tagging"));

        m_sandbox.request("POST", QStringLiteral("/__sandbox/sync"),
                          {{"email", email}, {"push", QJsonObject{{"stage", "complete"}}}});
        QTRY_VERIFY(visibleTexts(panel).contains(QStringLiteral("Sync Complete")));
        QVERIFY(visibleTexts(panel).contains(QStringLiteral("✅")));
        saveScreenshot(window, QStringLiteral("sync-panel-complete"));
    }

    void unknownAddressShowsTheErrorPage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en" << "Not found: /settings/nope";
        QTest::newRow("sv") << "sv" << "Sidan finns inte: /settings/nope";
    }

    // The page names the address in the interface language, and again when it changes.
    void unknownAddressShowsTheErrorPage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        Router router;
        MessageCatalog catalog({QStringLiteral("en")}, MessageCatalog::builtInTables());
        // The warning is announced before anything can log it, and the test fails if it never
        // comes. It is the English text in the Swedish row too.
        QTest::ignoreMessage(QtWarningMsg, "404 Not found: /settings/nope");
        router.navigate(QStringLiteral("/settings/nope"));
        auto engine = load(QStringLiteral("ErrorPageHost.qml"), {{QStringLiteral("router"), QVariant::fromValue(&router)},
                                                                 {QStringLiteral("catalog"), QVariant::fromValue(&catalog)}});
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        auto *page = window->findChild<QQuickItem *>(QStringLiteral("page"));
        QVERIFY(page);
        // The page already exists in English, so the Swedish row passes only if the open page
        // changes its text without another navigation.
        catalog.setLocale(locale);
        QTRY_VERIFY2(visibleTexts(page).contains(text), qPrintable(visibleTexts(page).join('|')));
        QVERIFY(visibleTexts(page).contains(QStringLiteral("404")));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        saveScreenshot(window, QStringLiteral("error-404-") + locale);
    }
};

QTEST_MAIN(TestFrameViews)
#include "test_frame_views.moc"
