#pragma once

#include "i18n/display_formats.h"

#include <QDateTime>
#include <QString>

namespace tarvexa {

// The one date text of cards, search results, activity, the viewer and onboarding: the time
// alone for a message of today, else the day; with `withTime` both. "Today" and the times are
// the user's time zone's, the clock is the user's, names and day periods the interface
// language's. `now` decides what "today" is; unreadable input comes back unchanged.
QString formatEmailDate(const QString &text, bool withTime, const DisplayConventions &conventions,
                        const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace tarvexa
