/*
 * Puts a time stamp into words relative to a given moment, going through ever larger units until
 * one fits.
 */
#include "autopilot/relative_time.h"

#include <QLocale>

namespace tarvexa::autopilot {

QString formatRelativeTime(const QString &timestamp, const QDateTime &now)
{
    if (timestamp.isEmpty())
        return {};
    const QDateTime then = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    if (!then.isValid())
        return {};
    // Whole units are cut, not rounded: 59 seconds give 0 and 119 minutes give "1h ago". A stamp
    // in the future turns out negative or 0 and reads "just now".
    const qint64 minutes = then.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1h ago").arg(hours);
    const qint64 days = hours / 24;
    if (days < 7)
        return QStringLiteral("%1d ago").arg(days);
    return QLocale().toString(then.toLocalTime().date(), QLocale::ShortFormat);
}

} // namespace tarvexa::autopilot
