#pragma once

#include "frame/app_services.h"
#include "i18n/message_catalog.h"
#include "shell/asset_store.h"
#include "shell/shell_bridge.h"
#include "themes/theme_store.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace tarvexa::testing {

struct SignInServices;

// A window holding one sign-in page as the root view would: the page gets `app`, built around
// services that talk to a sandbox, and fills the window.
class SignInPageHost
{
public:
    SignInPageHost(SignInServices &services, bool servicesConfigured = true);

    // Loads the page's QML (a file name of the Tarvexa.SignIn module) at the given size.
    bool load(const QString &page, QSize size = QSize(1000, 820));

    QQuickItem *find(const QString &objectName) const;
    // Every text drawn right now (hidden items and their children left out).
    QStringList visibleTexts() const;
    // Saves the window as NAME.png when TARVEXA_SCREENSHOT_DIR is set; true otherwise too.
    bool screenshot(const QString &name) const;

    QString error;
    ThemeStore theme;
    MessageCatalog catalog{{QStringLiteral("en")}, MessageCatalog::builtInTables()};
    AssetStore assets{QStringLiteral(":/tarvexa"), QStringLiteral("/index.qml")};
    ShellBridge shell{nullptr, &assets};
    AppServices app;
    QList<QUrl> openedLinks;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace tarvexa::testing
