#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace tarvexa {

// One entry of the settings sidebar.
struct SettingsNavItem
{
    QString path;
    QString labelKey;
    QString icon;   // a LineIcons name
};

// The eight settings pages, in sidebar order.
const QList<SettingsNavItem> &settingsNavItems();

// An item is active on its own path and, except the General page at "/settings", on any path
// below it ("/settings/integrations" stays active on "/settings/integrations/lyra").
bool isNavItemActive(const QString &itemPath, const QString &currentPath);

} // namespace tarvexa
