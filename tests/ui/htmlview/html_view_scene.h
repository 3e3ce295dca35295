#pragma once

#include "htmlview/html_view_host.h"
#include "htmlview/html_view_pool.h"
#include "shell/shell_bridge.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <memory>

// A window in the program's own colour holding one IsolatedHtmlView at a known place, with a
// ShellBridge whose system opener only records.
struct HtmlViewScene
{
    // Must match the colour in the QML below, as tests take this pixel to mean that no page is
    // drawn there.
    static constexpr QRgb appColour = 0xff203040;
    // The same numbers as the Flickable below; change both together.
    static constexpr QRect viewRect{40, 30, 320, 400};

    // Declared ahead of window, like bridge and opened, so that all three are destroyed after the
    // QML that uses them.
    QQmlEngine engine;
    tarvexa::ShellBridge bridge{nullptr, nullptr};
    QList<QUrl> opened;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *view = nullptr;

    HtmlViewScene()
    {
        bridge.setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The Flickable clips at 400 px while the view may grow taller, so page pixels end at
        // window y 430.
        component.setData(R"qml(
            import QtQuick
            import Tarvexa.HtmlView
            Window {
                width: 400
                height: 480
                color: "#203040"
                property alias view: view
                Flickable {
                    x: 40; y: 30; width: 320; height: 400
                    contentHeight: view.height
                    clip: true
                    IsolatedHtmlView { id: view; width: parent.width }
                }
            }
        )qml", QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        view = window->property("view").value<QQuickItem *>();
        view->setProperty("shellBridge", QVariant::fromValue(&bridge));
        window->show();
    }

    tarvexa::HtmlViewHost *host() const { return view->findChild<tarvexa::HtmlViewHost *>(); }
    QQuickItem *webView() const { return host()->webView(); }
    tarvexa::HtmlViewPool *pool() { return tarvexa::HtmlViewPool::of(&engine); }

    // Waits until host has rendered and measured its document. The wait runs the event loop
    // instead of polling it (as QTRY_* and qWaitFor do): this thread is also the web engine's
    // browser thread, and a poll's sleeps between passes hold up each of the many steps a
    // navigation takes, seconds for every mail.
    static bool waitUntilReady(tarvexa::HtmlViewHost *host, int timeout = 20000)
    {
        QSignalSpy readyChanged(host, &tarvexa::HtmlViewHost::readyChanged);
        const QDeadlineTimer deadline(timeout);
        while (!host->isReady() && !deadline.hasExpired())
            readyChanged.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        return host->isReady();
    }

    // Shows html and waits until it is rendered and measured.
    bool show(const QString &html)
    {
        view->setProperty("html", html);
        return waitUntilReady(host());
    }

    // Turns a point in the view into a window point: inView(5, 5) is (45, 35).
    QPoint inView(int x, int y) const { return viewRect.topLeft() + QPoint(x, y); }
};
