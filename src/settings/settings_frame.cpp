/*
 * Gives the settings frame its sidebar entries, current path, page view and title key, worked out
 * on request from the router and the navigation table rather than stored here. The router's
 * routeChanged is passed on as this object's own signal, which makes the bindings read again.
 * Entering the frame starts a session check that either leaves for "/" or applies the user's
 * theme.
 */
#include "settings/settings_frame.h"

#include "frame/app_services.h"
#include "frame/router.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "settings/settings_log.h"
#include "settings/settings_navigation.h"
#include "themes/theme_store.h"

#include <QVariantMap>

namespace tarvexa {

SettingsFrame::SettingsFrame(QObject *parent)
    : QObject(parent)
{
}

void SettingsFrame::setApp(AppServices *app)
{
    if (app == m_app)
        return;
    // Without this, route changes of the replaced app would still reach this frame.
    if (m_app && m_app->router)
        disconnect(m_app->router, nullptr, this, nullptr);
    m_app = app;
    if (m_app && m_app->router)
        connect(m_app->router, &Router::routeChanged, this, &SettingsFrame::routeChanged);
    Q_EMIT appChanged();
    // The new app may stand on another path, so the properties bound to the route must be read
    // again as well.
    Q_EMIT routeChanged();
}

QVariantList SettingsFrame::navItems() const
{
    QVariantList items;
    for (const SettingsNavItem &item : settingsNavItems()) {
        items << QVariantMap{{QStringLiteral("path"), item.path},
                             {QStringLiteral("labelKey"), item.labelKey},
                             {QStringLiteral("icon"), item.icon}};
    }
    return items;
}

QString SettingsFrame::currentPath() const
{
    return m_app && m_app->router ? m_app->router->path() : QString();
}

QUrl SettingsFrame::pageUrl() const
{
    // Outside the settings the URL stays empty; viewFor() would otherwise answer a foreign page
    // name with the ComingPage view.
    if (!m_app || !m_app->router || !m_app->router->inSettingsFrame())
        return {};
    return viewFor(m_app->router->page());
}

QString SettingsFrame::titleKey() const
{
    // The first active item in sidebar order wins; with no match, or no router and so an empty
    // path, the general title is used.
    const QString path = currentPath();
    for (const SettingsNavItem &item : settingsNavItems()) {
        if (isNavItemActive(item.path, path))
            return item.labelKey;
    }
    return QStringLiteral("settings.title");
}

QUrl SettingsFrame::viewFor(const QString &page)
{
    if (page == QLatin1String("settingsGeneral"))
        return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/qml/GeneralSettingsPage.qml"));
    if (page == QLatin1String("settingsAutopilot"))
        return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/Autopilot/qml/AutopilotSettingsPage.qml"));
    if (page == QLatin1String("settingsThemes"))
        return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/qml/ThemesSettingsPage.qml"));
    if (page == QLatin1String("settingsBoards"))
        return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/Boards/qml/BoardSettingsPage.qml"));
    if (page == QLatin1String("settingsTeams"))
        return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/Teams/qml/TeamsSettingsPage.qml"));
    if (page == QLatin1String("settingsTags"))
        return QUrl(QStringLiteral("qrc:/Tarvexa/SettingsTags/qml/TagSettingsPage.qml"));
    return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/qml/ComingPage.qml"));
}

bool SettingsFrame::isActive(const QString &itemPath, const QString &currentPath) const
{
    return isNavItemActive(itemPath, currentPath);
}

void SettingsFrame::navigate(const QString &path)
{
    if (m_app && m_app->router && path != currentPath())
        m_app->router->navigate(path);
}

void SettingsFrame::enter()
{
    checkSession();
}

QCoro::Task<void> SettingsFrame::checkSession()
{
    // After the await below only locals are used, never the frame's members, so the frame may be
    // destroyed while the request runs. The app may go too, hence the guarded copy and the second
    // check after the await.
    QPointer<AppServices> app = m_app;
    if (!app || !app->backend)
        co_return;
    bool leave = false;
    QString theme;
    try {
        AccountApi account(*app->backend);
        const AuthStatus status = co_await account.status();
        leave = !status.authenticated;
        theme = status.theme;
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Auth check failed:" << error.what();
        // A check that fails counts as signed out, so a backend that cannot be reached also leads
        // away from the settings.
        leave = true;
    }
    if (!app)
        co_return;
    if (leave) {
        if (app->router)
            app->router->navigate(QStringLiteral("/"));
        co_return;
    }
    if (app->theme)
        app->theme->loadUserTheme(theme);
}

} // namespace tarvexa
