#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace tarvexa {

// One active integration as the autopilot page lists it.
struct AutopilotIntegration
{
    QString id;            // "google_calendar", …
    QString name;          // display name
    QString icon;          // asset path, empty for none
    QString placeholderKey; // catalog key of the instructions' placeholder
    bool team = false;     // activated by a team
};

// The active entries of GET /integrations, in list order, whichever shape it came in (an object
// with `integrations`, or the bare list). Known identifiers get their own names and icons.
QList<AutopilotIntegration> activeIntegrations(const QJsonValue &answer);

} // namespace tarvexa
