/*
 * Gives pages a narrow way to reach the window, the link rule and the assets. Calls are passed on
 * to the host, the link policy or the asset store, and link decisions return to QML as plain
 * strings.
 */
#include "shell/shell_bridge.h"

#include "core/app_identity.h"
#include "core/logging.h"
#include "shell/asset_store.h"
#include "shell/link_policy.h"
#include "shell/main_window_host.h"

#include <QDesktopServices>

namespace tarvexa {

// The host is tracked and may go away first; the asset store is held by plain pointer and must
// outlive this object when one is given.
ShellBridge::ShellBridge(MainWindowHost *host, AssetStore *assets, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_assets(assets)
    , m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

QString ShellBridge::appVersion() const
{
    return QString::fromLatin1(identity::version);
}

QString ShellBridge::productName() const
{
    return QString::fromLatin1(identity::productName);
}

void ShellBridge::showMainWindow()
{
    if (!m_host)
        return;
    // Keeps a C++ exception from travelling into the QML engine that made the call.
    try {
        m_host->showMainWindow();
    } catch (const std::exception &error) {
        qCWarning(lcShell) << "showWindow failed:" << error.what();
    }
}

QString ShellBridge::handleLinkClick(const QString &href, const QString &target, int button,
                                     int modifiers)
{
    const LinkClick click = linkClickFrom(href, target, static_cast<Qt::MouseButton>(button),
                                          Qt::KeyboardModifiers(modifiers));
    switch (decideLinkClick(click)) {
    case LinkDecision::Ignore:
        return QStringLiteral("ignore");
    case LinkDecision::LeaveToView:
        return QStringLiteral("view");
    case LinkDecision::OpenExternally:
        break;
    }
    // A failed open is only logged, and the page still gets "external". The log names just the
    // scheme, which keeps a mail address or phone number in the link out of it.
    if (!m_opener(QUrl(href)))
        qCWarning(lcShell) << "Could not open link with the system handler:" << QUrl(href).scheme();
    return QStringLiteral("external");
}

QUrl ShellBridge::assetUrl(const QString &address) const
{
    return m_assets ? m_assets->url(address) : QUrl();
}

} // namespace tarvexa
