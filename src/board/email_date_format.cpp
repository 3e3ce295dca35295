#include "board/email_date_format.h"

#include <QLocale>

namespace tarvexa {

namespace {

QDateTime readDate(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::RFC2822Date);
    return parsed;
}

} // namespace

QString formatEmailDate(const QString &text, bool withTime, const QString &clockFormat, const QDateTime &now)
{
    if (text.isEmpty())
        return {};
    const QDateTime parsed = readDate(text);
    if (!parsed.isValid())
        return text;
    const QDateTime local = parsed.toLocalTime();
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    const bool twelveHour = clockFormat == u"12h";
    const QString time = usEnglish.toString(local.time(), twelveHour ? QStringLiteral("hh:mm AP")
                                                                     : QStringLiteral("HH:mm"));
    const QString date = usEnglish.toString(local.date(), QStringLiteral("MMM d"));
    if (withTime)
        return date + QStringLiteral(", ") + time;
    return local.date() == now.toLocalTime().date() ? time : date;
}

} // namespace tarvexa
