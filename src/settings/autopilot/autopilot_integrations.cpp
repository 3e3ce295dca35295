/*
 * Reduces the backend's answer to the integrations marked active and completes each one with
 * display data from a fixed table looked up by identifier. An entry the table does not hold keeps
 * the name from the answer, the general placeholder and an empty icon.
 */
#include "settings/autopilot/autopilot_integrations.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvexa {

namespace {

struct KnownIntegration
{
    QLatin1StringView id;
    QLatin1StringView name;
    QLatin1StringView icon;
    QLatin1StringView placeholderKey;
};

// Identifiers must match the answer's `id` exactly, including case, for a row to apply.
constexpr KnownIntegration kKnown[] = {
    {QLatin1StringView("google_calendar"), QLatin1StringView("Google Calendar"),
     QLatin1StringView("/assets/integration_icons/google-calendar.svg"), QLatin1StringView("settings.placeholderGoogleCalendar")},
    {QLatin1StringView("google_drive"), QLatin1StringView("Google Drive"),
     QLatin1StringView("/assets/integration_icons/google-drive.svg"), QLatin1StringView("settings.placeholderGoogleDrive")},
    {QLatin1StringView("lyra"), QLatin1StringView("Lyra"), QLatin1StringView("/assets/integration_icons/lyra.svg"),
     QLatin1StringView("settings.placeholderLyra")},
    {QLatin1StringView("hubspot"), QLatin1StringView("HubSpot"), QLatin1StringView("/assets/integration_icons/hubspot.svg"),
     QLatin1StringView("settings.placeholderIntegration")},
};

} // namespace

QList<AutopilotIntegration> activeIntegrations(const QJsonValue &answer)
{
    // Qt's conversions yield empty values for a wrong type, so an answer of another shape gives an
    // empty list, not an error.
    const QJsonArray list = answer.isArray() ? answer.toArray() : answer.toObject().value(QLatin1String("integrations")).toArray();
    QList<AutopilotIntegration> entries;
    for (const QJsonValue &value : list) {
        const QJsonObject item = value.toObject();
        // A missing status reads as an empty string, so such an entry is skipped too.
        if (item.value(QLatin1String("status")).toString() != QLatin1String("active"))
            continue;
        AutopilotIntegration entry;
        entry.id = item.value(QLatin1String("id")).toString();
        entry.name = item.value(QLatin1String("name")).toString();
        entry.placeholderKey = QStringLiteral("settings.placeholderIntegration");
        entry.team = item.value(QLatin1String("activated_by")).toString() == QLatin1String("team");
        // Runs after the defaults are set, because a match replaces the name from the answer as
        // well as the general placeholder.
        for (const KnownIntegration &known : kKnown) {
            if (entry.id == known.id) {
                entry.name = known.name;
                entry.icon = known.icon;
                entry.placeholderKey = known.placeholderKey;
            }
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace tarvexa
