/*
 * Puts a sign-in page in a real window and lets a test look at what is drawn there. The
 * constructor fills `app` with pointers to the caller's services and to the host's own theme,
 * catalog and shell, so the services must outlive the host. load() then builds a small window
 * document whose Loader creates the page with that `app`. After it succeeds, find(),
 * visibleTexts() and screenshot() read the same window, the first two by walking its item tree.
 */
#include "signin_page_host.h"

#include "../../integration/signin/signin_services.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>

namespace tarvexa::testing {

namespace {

const char *kHost = R"(
import QtQuick
import Tarvexa.Frame

Window {
    id: host
    required property AppServices app
    required property url page
    color: app.theme.bgPrimary

    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(host.page, { app: host.app })
    }
}
)";

void loadFonts()
{
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
    // This becomes the font of the whole application. Its size is in pixels, so the screen's DPI
    // does not change the layout.
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

void collectTexts(const QQuickItem *item, QStringList &texts)
{
    // opacity() is an item's own value and does not include its parent's, so a faded-out parent
    // hides its children only because the walk stops here.
    if (!item->isVisible() || item->opacity() == 0)
        return;
    if (item->inherits("QQuickText"))
        texts << item->property("text").toString();
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// Walks the visual tree: items made by a Repeater have no QObject parent to search through.
QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

SignInPageHost::SignInPageHost(SignInServices &services, bool servicesConfigured)
{
    loadFonts();
    // The static QML modules keep their qmldir files in the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    shell.setUrlOpener([this](const QUrl &url) {
        openedLinks << url;
        return true;
    });
    app.auth = &services.auth;
    app.backend = &services.backend;
    app.router = &services.router;
    app.sessionStorage = &services.storage;
    app.theme = &theme;
    app.catalog = &catalog;
    app.shell = &shell;
    app.servicesConfigured = servicesConfigured;
    app.privacyPolicyUrl = QStringLiteral("https://tarvexa.example/privacy");
    app.termsOfServiceUrl = QStringLiteral("https://tarvexa.example/terms");
}

bool SignInPageHost::load(const QString &page, QSize size)
{
    QQmlComponent component(&engine);
    component.setData(kHost, QUrl(QStringLiteral("qrc:/signin_page_host.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(&app)},
         {QStringLiteral("page"), QUrl(QStringLiteral("qrc:/Tarvexa/SignIn/qml/") + page)}});
    // The window is the last member of the class, so it is destroyed before the engine and the
    // objects its QML refers to.
    window.reset(qobject_cast<QQuickWindow *>(object));
    // Null both when creation failed and when the root is no window; in the second case the object
    // still has to be deleted.
    if (!window) {
        error = component.errorString();
        delete object;
        return false;
    }
    window->resize(size);
    window->show();
    // A broken page leaves the window itself intact, with an empty Loader, so the page needs a
    // check of its own.
    auto *loader = window->findChild<QQuickItem *>(QStringLiteral("pageLoader"));
    if (!loader || !loader->property("item").value<QObject *>()) {
        error = QStringLiteral("The page did not load; see the QML warnings above");
        return false;
    }
    return true;
}

QQuickItem *SignInPageHost::find(const QString &objectName) const
{
    return window ? findItem(window->contentItem(), objectName) : nullptr;
}

QStringList SignInPageHost::visibleTexts() const
{
    QStringList texts;
    // From the root item, so that popups such as tooltips count too.
    if (window)
        collectTexts(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(), texts);
    return texts;
}

bool SignInPageHost::screenshot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    // Needs a loaded window. The name "login" is saved as signin-login.png, and a failed save
    // gives false.
    return window->grabWindow().save(dir + QStringLiteral("/signin-") + name + QStringLiteral(".png"));
}

} // namespace tarvexa::testing
