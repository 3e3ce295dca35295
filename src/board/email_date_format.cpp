/*
 * Turns a service date string into the clock time, the day or both.
 */
#include "board/email_date_format.h"

namespace tarvexa {

QString formatEmailDate(const QString &text, bool withTime, const DisplayConventions &conventions, const QDateTime &now)
{
    if (text.isEmpty())
        return {};
    const QDateTime parsed = readServiceDate(text);
    if (!parsed.isValid())
        return text;
    if (withTime)
        return formatDateAndTime(parsed, conventions);
    // Both days are compared in the user's zone: 23:30 UTC yesterday is already today at UTC+2 and
    // reads as 01:30.
    const QDateTime shown = parsed.toTimeZone(conventions.zone);
    if (shown.date() == now.toTimeZone(conventions.zone).date())
        return formatClockTime(shown, conventions);
    return formatShortDate(shown.date(), conventions);
}

} // namespace tarvexa
