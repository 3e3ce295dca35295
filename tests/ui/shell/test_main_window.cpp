/*
 * Checks the main window's start state, its size limits and the rule for link clicks. Shell joins
 * host, assets, bridge and QML engine: the bridge reaches QML as the initial property `shell`, and
 * the host is given the window once the engine has created it. The window starts hidden and a
 * deferred call from its first page shows it, so tests that need it visible let the event loop run
 * first. Link clicks go straight to the bridge, whose opener records URLs in a list.
 */
#include "shell/asset_store.h"
#include "shell/main_window_host.h"
#include "shell/shell_bridge.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin needs this reference; without it the linker may drop the plugin
// and `import Tarvexa.Shell` would fail.
Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)

using namespace tarvexa;

// Loads the real root document the program starts with.
class TestMainWindow : public QObject
{
    Q_OBJECT

    struct Shell
    {
        // The order matters: the bridge takes the addresses of host and assets, and the engine,
        // declared after all three, is destroyed before them together with the QML that uses the
        // bridge.
        MainWindowHost host;
        AssetStore assets{QStringLiteral(":/tarvexa"), QStringLiteral(":/Tarvexa/Shell/qml/MainWindow.qml")};
        ShellBridge bridge{&host, &assets};
        QQmlApplicationEngine engine;
        QQuickWindow *window = nullptr;
        QList<QUrl> opened;

        Shell()
        {
            // Recording the URL and answering true stands in for a browser that opened it.
            bridge.setUrlOpener([this](const QUrl &url) {
                opened << url;
                return true;
            });
            engine.addImportPath(QStringLiteral("qrc:/"));
            engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&bridge)}});
            // The window as the program declares it, with a first page that plays the main
            // page's part of showing it after one turn of the event loop.
            engine.loadData(R"(
                import QtQuick
                import Tarvexa.Shell
                MainWindow {
                    id: w
                    Item { Component.onCompleted: Qt.callLater(w.shell.showMainWindow) }
                }
            )");
            // A document that fails to load leaves no root object, so `window` stays null.
            if (!engine.rootObjects().isEmpty())
                window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
            host.attach(window);
        }
    };

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void windowStartsHiddenAndTheFirstPageShowsIt()
    {
        Shell shell;
        QVERIFY(shell.window);
        // Nothing has run the event loop yet: the page's deferred call is still pending.
        QVERIFY(!shell.window->isVisible());
        QCOMPARE(shell.window->objectName(), QStringLiteral("main"));
        QCOMPARE(shell.window->title(), QStringLiteral("Tarvexa"));
        QCOMPARE(shell.window->size(), QSize(1200, 800));
        QCOMPARE(shell.window->minimumSize(), QSize(360, 600));
        // 16777215 is Qt's own upper limit for a window's size, so the width is in effect
        // unbounded.
        QCOMPARE(shell.window->maximumSize().width(), (1 << 24) - 1);
        QTRY_VERIFY(shell.window->isVisible());

        // A second show while visible changes nothing.
        shell.bridge.showMainWindow();
        QVERIFY(shell.window->isVisible());
        QCOMPARE(shell.window->size(), QSize(1200, 800));
    }

    void showWithoutWindowDoesNothing()
    {
        MainWindowHost host;
        host.showMainWindow();
        // With neither host nor store, showing must do nothing and an asset lookup must give an
        // empty URL.
        ShellBridge detached(nullptr, nullptr);
        detached.showMainWindow();
        QCOMPARE(detached.assetUrl("/app-icon.png"), QUrl());
    }

    void windowKeepsItsMinimumSize()
    {
        Shell shell;
        QTRY_VERIFY(shell.window->isVisible());
        // 300 is below both minimums, so the width must come back as 360 and the height as 600.
        shell.window->setWidth(300);
        shell.window->setHeight(300);
        QTRY_COMPARE(shell.window->width(), 360);
        QTRY_COMPARE(shell.window->height(), 600);
    }

    void linkRuleDecidesWhatLeavesTheWindow()
    {
        Shell shell;
        QCOMPARE(shell.bridge.handleLinkClick("https://tarvexa.com/terms", "_blank", Qt::LeftButton, Qt::NoModifier),
                 QStringLiteral("external"));
        QCOMPARE(shell.bridge.handleLinkClick("/settings", "", Qt::LeftButton, Qt::NoModifier),
                 QStringLiteral("view"));
        QCOMPARE(shell.bridge.handleLinkClick("https://x.example", "_blank", Qt::MiddleButton, Qt::NoModifier),
                 QStringLiteral("ignore"));
        // Only the "external" click reaches the opener; "view" and "ignore" add nothing to the
        // list.
        QCOMPARE(shell.opened, QList<QUrl>{QUrl("https://tarvexa.com/terms")});
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
