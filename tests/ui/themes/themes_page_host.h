#pragma once

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace tarvexa {
class ThemeStore;
class ThemesPageController;
}

// A window holding the theme page as the settings frame would: on the theme background, inset
// by the frame's content spacing.
struct ThemesPageHost
{
    // The program's own font, so that pictures match what users see.
    static void useProgramFont();

    // `controller` may be null: the page then makes its own.
    ThemesPageHost(tarvexa::ThemeStore *store, tarvexa::ThemesPageController *controller,
                   QSize size, const QString &textsFunction = {});

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QString error;

    // Searches the visual tree: delegates of a Repeater are not QObject children of the page.
    QQuickItem *find(const QString &objectName) const;
    QList<QQuickItem *> items() const;
    // Saves the window as themes-NAME.png when TARVEXA_SCREENSHOT_DIR is set; true otherwise too.
    bool screenshot(const QString &name) const;
};
