/*
 * Turns instants, dates, amounts and byte counts into text under one set of conventions: zone,
 * clock and language. The free functions take the conventions as an argument and keep no state;
 * DisplayFormats holds the current set and passes it to them. Its setters and followLanguage()
 * store a new value before emitting changed(), and stay silent when nothing differs, so bindings
 * are not re-evaluated needlessly.
 */
#include "i18n/display_formats.h"

#include "i18n/message_catalog.h"

namespace tarvexa {

namespace {

bool isSwedish(const DisplayConventions &conventions)
{
    return conventions.language == u"sv";
}

QDateTime inZone(const QDateTime &at, const DisplayConventions &conventions)
{
    // The instant stays the same and only its wall clock moves. With an invalid zone the system's
    // local time stands in.
    return conventions.zone.isValid() ? at.toTimeZone(conventions.zone) : at.toLocalTime();
}

} // namespace

QLocale DisplayConventions::locale() const
{
    if (language == u"sv")
        return QLocale(QLocale::Swedish, QLocale::Sweden);
    // The catalog can start with a language that has no table; its English fallback texts then get
    // matching English dates and numbers.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QTimeZone DisplayConventions::zoneFromSetting(const QString &setting)
{
    if (setting.isEmpty() || setting == u"auto")
        return QTimeZone::systemTimeZone();
    const QTimeZone zone(setting.toUtf8());
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

QString formatClockTime(const QDateTime &at, const DisplayConventions &conventions)
{
    // The 12-hour clock writes the hour without a leading zero ("9:05 AM"), in the day period
    // words of the language ("9:05 fm").
    return conventions.locale().toString(inZone(at, conventions).time(),
                                         conventions.twelveHour ? QStringLiteral("h:mm Ap")
                                                                : QStringLiteral("HH:mm"));
}

QString formatShortDate(const QDate &date, const DisplayConventions &conventions)
{
    return conventions.locale().toString(date, isSwedish(conventions) ? QStringLiteral("d MMM")
                                                                      : QStringLiteral("MMM d"));
}

QString formatDateAndTime(const QDateTime &at, const DisplayConventions &conventions)
{
    // The date must be read after conversion: 23:30 UTC on Jan 4 is 00:30 on Jan 5 in Stockholm.
    // formatClockTime() converts once more, which changes nothing because the zone is the same.
    const QDateTime local = inZone(at, conventions);
    const QString date = formatShortDate(local.date(), conventions);
    const QString time = formatClockTime(local, conventions);
    return isSwedish(conventions) ? date + u' ' + time : date + QStringLiteral(", ") + time;
}

QString formatMonthOfYear(int year, int month, const DisplayConventions &conventions)
{
    const QString name = conventions.locale().monthName(month, QLocale::ShortFormat);
    return name + u' ' + QString::number(year);
}

QString formatDollars(double amount, int decimals, const DisplayConventions &conventions)
{
    // Swedish writes the amount first and names the dollar as US$, as with its own crowns.
    const QString symbol = isSwedish(conventions) ? QStringLiteral("US$") : QStringLiteral("$");
    return conventions.locale().toCurrencyString(amount, symbol, decimals);
}

QString formatFileSize(qint64 bytes, const DisplayConventions &conventions)
{
    // Negative counts end up here too and read as 0 B.
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(std::max<qint64>(bytes, 0));
    const char *units[] = {"KB", "MB", "GB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Divides until the value is under 1024 or GB is reached: 1536 bytes give 1.5 KB, 3145728 give
    // 3.0 MB, and 2048 GB stays in GB for want of a larger unit.
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(conventions.locale().toString(value, 'f', 1), QLatin1String(units[unit]));
}

QDateTime readServiceDate(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    // A text that this last format does not match either leaves an invalid QDateTime, which
    // dateTime() tests for before formatting.
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::RFC2822Date);
    return parsed;
}

DisplayFormats::DisplayFormats(MessageCatalog *catalog)
    : QObject(catalog)
    , m_catalog(catalog)
{
    // Runs inside the MessageCatalog constructor's body, when its locale is already set, so the
    // language can be read here without waiting for a signal.
    m_conventions.language = catalog->locale();
    connect(catalog, &MessageCatalog::localeChanged, this, &DisplayFormats::followLanguage);
}

QString DisplayFormats::clockFormat() const
{
    return m_conventions.twelveHour ? QStringLiteral("12h") : QStringLiteral("24h");
}

void DisplayFormats::followLanguage()
{
    if (m_conventions.language == m_catalog->locale())
        return;
    m_conventions.language = m_catalog->locale();
    Q_EMIT changed();
}

void DisplayFormats::setTimeZone(const QString &setting)
{
    // Empty and "auto" become the same value, so switching between them emits nothing. An unknown
    // name is kept as given, while the zone falls back to the system's.
    const QString value = setting.isEmpty() ? QStringLiteral("auto") : setting;
    if (value == m_zoneSetting)
        return;
    m_zoneSetting = value;
    m_conventions.zone = DisplayConventions::zoneFromSetting(value);
    Q_EMIT changed();
}

void DisplayFormats::setClockFormat(const QString &format)
{
    const bool twelveHour = format == u"12h";
    if (twelveHour == m_conventions.twelveHour)
        return;
    m_conventions.twelveHour = twelveHour;
    Q_EMIT changed();
}

QString DisplayFormats::dateTime(const QString &text) const
{
    const QDateTime at = readServiceDate(text);
    return at.isValid() ? formatDateAndTime(at, m_conventions) : text;
}

QString DisplayFormats::dollars(double amount, int decimals) const
{
    return formatDollars(amount, decimals, m_conventions);
}

QString DisplayFormats::fileSize(double bytes) const
{
    return formatFileSize(qint64(bytes), m_conventions);
}

QString DisplayFormats::number(double value, int decimals) const
{
    return m_conventions.locale().toString(value, 'f', decimals);
}

} // namespace tarvexa
