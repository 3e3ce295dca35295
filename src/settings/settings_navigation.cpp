/*
 * Holds the fixed sidebar entries and decides which of them a path belongs to.
 */
#include "settings/settings_navigation.h"

namespace tarvexa {

const QList<SettingsNavItem> &settingsNavItems()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<SettingsNavItem> items = {
        {QStringLiteral("/settings"), QStringLiteral("settings.general"), QStringLiteral("gear")},
        {QStringLiteral("/settings/boards"), QStringLiteral("settings.boards"), QStringLiteral("squares")},
        {QStringLiteral("/settings/tags"), QStringLiteral("settings.tags"), QStringLiteral("tag")},
        {QStringLiteral("/settings/tonality"), QStringLiteral("settings.tonality"), QStringLiteral("speech")},
        {QStringLiteral("/settings/teams"), QStringLiteral("settings.teams"), QStringLiteral("people")},
        {QStringLiteral("/settings/themes"), QStringLiteral("settings.themes"), QStringLiteral("sun")},
        {QStringLiteral("/settings/integrations"), QStringLiteral("settings.integrations"), QStringLiteral("external")},
        {QStringLiteral("/settings/autopilot"), QStringLiteral("settings.autopilot"), QStringLiteral("bolt")},
    };
    return items;
}

// The General path is left out of prefix matching because the other items all lie below
// "/settings/". Otherwise it would be active together with them and, being first in the list,
// would win a search that stops at the first match.
bool isNavItemActive(const QString &itemPath, const QString &currentPath)
{
    if (currentPath == itemPath)
        return true;
    // A prefix only counts at a segment boundary: "/settings/tag" is not under "/settings/tags".
    return itemPath != QLatin1String("/settings")
           && currentPath.startsWith(itemPath + QLatin1Char('/'));
}

} // namespace tarvexa
