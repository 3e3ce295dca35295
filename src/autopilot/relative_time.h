#pragma once

#include <QDateTime>
#include <QString>

namespace tarvexa::autopilot {

// How long ago an activity happened, in whole units: "just now", "5m ago", "3h ago", "6d ago",
// then the date in the locale's short form. Empty for an empty or unreadable time stamp.
QString formatRelativeTime(const QString &timestamp, const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace tarvexa::autopilot
