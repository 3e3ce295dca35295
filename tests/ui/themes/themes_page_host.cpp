/*
 * Builds a window around ThemesPage from QML text filled in at run time, and gives callers ways to
 * look into it. The constructor leaves either a sized window that is not yet shown, or a null
 * window with a message in error, so callers check window first. items() walks the visual tree
 * under that window and find() searches its result, while screenshot() grabs the window's picture.
 * useProgramFont() stands apart: it sets the font of the whole application.
 */
#include "themes_page_host.h"

#include "themes/theme_store.h"
#include "themes/themes_page_controller.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>

namespace {

// `tr` and the controller are left out unless the caller gives them, so that the page's own
// defaults show.
const char *kHost = R"(
import QtQuick
import Tarvexa.Themes

Window {
    id: host
    required property ThemeStore store
    %2
    property QtObject catalog: null
    color: store.bgPrimary
    Behavior on color { ColorAnimation { duration: host.store.transitionDuration } }

    ThemesPage {
        objectName: "themesPage"
        anchors.fill: parent
        anchors.topMargin: 32
        anchors.bottomMargin: 32
        anchors.leftMargin: 48
        anchors.rightMargin: 48
        store: host.store
        %1
        %3
    }
}
)";

} // namespace

ThemesPageHost::ThemesPageHost(tarvexa::ThemeStore *store, tarvexa::ThemesPageController *controller,
                               QSize size, const QString &textsFunction)
{
    const QString trLine = textsFunction.isEmpty() ? QString()
                                                   : QStringLiteral("tr: ") + textsFunction;
    // Modules compiled into the program keep their qmldir under qrc:/<URI path>.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Without a controller the page makes its own, as a route that passes none would.
    const QString controllerProperty =
        controller ? QStringLiteral("required property ThemesPageController controller") : QString();
    const QString controllerLine = controller ? QStringLiteral("controller: host.controller") : QString();
    QQmlComponent component(&engine);
    // The three-argument arg() fills the placeholders by number in one pass, so a %1 inside
    // textsFunction would stay as it is. An empty argument just leaves a blank line in the QML.
    component.setData(QString::fromLatin1(kHost).arg(trLine, controllerProperty, controllerLine).toUtf8(),
                      QUrl(QStringLiteral("qrc:/themes_page_host.qml")));
    // This Qt crashes when a component that failed to compile is given initial properties.
    if (component.isError()) {
        error = component.errorString();
        return;
    }
    // store is a required property, so creation fails without it. controller is passed only when
    // the text above declared it.
    QVariantMap properties{{QStringLiteral("store"), QVariant::fromValue(store)}};
    if (controller)
        properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    QObject *object = component.createWithInitialProperties(properties);
    // The struct declares window after engine, so the window is destroyed first, while its engine
    // still exists.
    window.reset(qobject_cast<QQuickWindow *>(object));
    // Null when creation failed, but also when the root object is not a window. In that second
    // case nothing else owns the object, hence the delete.
    if (!window) {
        error = component.errorString();
        delete object;
        return;
    }
    window->resize(size);
}

QList<QQuickItem *> ThemesPageHost::items() const
{
    QList<QQuickItem *> all;
    if (!window)
        return all;
    // Breadth first: a root with children A and B, where A holds C, gives root, A, B, C. find()
    // therefore returns the match nearest the root when names repeat.
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        all << item;
        pending << item->childItems();
    }
    return all;
}

QQuickItem *ThemesPageHost::find(const QString &objectName) const
{
    for (QQuickItem *item : items()) {
        if (item->objectName() == objectName)
            return item;
    }
    return nullptr;
}

bool ThemesPageHost::screenshot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return window->grabWindow().save(dir + QStringLiteral("/themes-") + name + QStringLiteral(".png"));
}

void ThemesPageHost::useProgramFont()
{
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
