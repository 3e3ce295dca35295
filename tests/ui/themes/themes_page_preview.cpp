// Renders the theme page to PNG files so that a person can look at it:
//   themes_page_preview --screenshot DIR [--width W] [--height H] [--system-dark] [THEME...]
// writes DIR/themes-<THEME>-<W>.png for each theme (light, dark and mocha when none is named).

#include "themes_page_host.h"

#include "fake_appearance.h"

#include "themes/theme_names.h"
#include "themes/theme_store.h"
#include "themes/themes_page_controller.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

// The QML module is linked in as a static plugin. Without this import the linker may drop it, and
// the page's import of Tarvexa.Themes would fail.
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)

using namespace tarvexa;

namespace {

// Layout settles only once the window is shown and has been polished.
bool showAndSettle(QQuickWindow *window)
{
    window->show();
    QElapsedTimer clock;
    clock.start();
    // Exposure arrives as an event, so events are pumped in slices of at most 50 ms until it comes
    // or five seconds have passed. The caller learns of a timeout from the result.
    while (!window->isExposed() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return window->isExposed();
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when QGuiApplication is constructed, so this must come first. A value
    // already in the environment wins; otherwise the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Folder for the PNG files."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                      QStringLiteral("1200")});
    parser.addOption({QStringLiteral("height"), QStringLiteral("Window height."),
                      QStringLiteral("px"), QStringLiteral("800")});
    parser.addOption({QStringLiteral("system-dark"),
                      QStringLiteral("Let \"system\" resolve to dark.")});
    parser.addPositionalArgument(QStringLiteral("themes"), QStringLiteral("Themes to render."));
    // Ends the program itself on --help or on an unknown option.
    parser.process(app);
    ThemesPageHost::useProgramFont();

    if (!parser.isSet(QStringLiteral("screenshot"))) {
        std::fprintf(stderr, "themes_page_preview: --screenshot DIR is required\n");
        // Exit code 2 means a wrong command line, 1 means that rendering or writing failed.
        return 2;
    }
    QStringList themes = parser.positionalArguments();
    if (themes.isEmpty())
        themes = {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("mocha")};
    const QSize size(parser.value(QStringLiteral("width")).toInt(),
                     parser.value(QStringLiteral("height")).toInt());
    const QDir dir(parser.value(QStringLiteral("screenshot")));
    // Creating "." relative to dir makes the folder itself, parents included, and succeeds when it
    // already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "themes_page_preview: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    // Declared outside the loop because the store of each round is given a pointer to it.
    FakeAppearance appearance;
    appearance.setPrefersDark(parser.isSet(QStringLiteral("system-dark")));
    for (const QString &theme : themes) {
        // Names are checked one at a time, so pictures of earlier themes are already written when
        // a later name is unknown.
        if (!isThemeName(theme)) {
            std::fprintf(stderr, "themes_page_preview: unknown theme %s\n", qPrintable(theme));
            return 2;
        }
        // Applied before the page exists, so nothing is caught halfway through its transition.
        ThemeStore store(&appearance);
        store.setTheme(theme);
        // The host is declared after the store and the controller it points to, so it is torn down
        // before them at the end of the round.
        ThemesPageController controller;
        ThemesPageHost host(&store, &controller, size);
        if (!host.window) {
            std::fprintf(stderr, "themes_page_preview: %s\n", qPrintable(host.error));
            return 1;
        }
        if (!showAndSettle(host.window.get())) {
            std::fprintf(stderr, "themes_page_preview: the window was never shown\n");
            return 1;
        }
        const QImage image = host.window->grabWindow();
        // The theme mocha at the default width gives themes-mocha-1200.png. The height is not in
        // the name, so runs that differ only in height overwrite each other.
        const QString file = dir.filePath(QStringLiteral("themes-%1-%2.png").arg(theme).arg(size.width()));
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "themes_page_preview: cannot write %s\n", qPrintable(file));
            return 1;
        }
        // Paths go to standard output and errors to standard error, so the output can be read as a
        // list of finished files.
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
