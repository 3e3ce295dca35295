#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class MessageCatalog;

// How dates, times and amounts read for the signed-in user: the account's time zone and clock
// format, and the interface language (month names, day periods, decimal marks).
struct DisplayConventions
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    bool twelveHour = false;
    QString language = QStringLiteral("en");

    bool operator==(const DisplayConventions &) const = default;

    // The language as a QLocale: Swedish as written in Sweden, else US English.
    QLocale locale() const;
    // A zone setting as stored ("auto", an IANA name); "auto", empty and unknown names are the
    // system's own zone, so a preference this build does not know still shows local times.
    static QTimeZone zoneFromSetting(const QString &setting);
};

// The pieces every date text is made of; `at` is turned into the user's zone first.
QString formatClockTime(const QDateTime &at, const DisplayConventions &conventions);
QString formatShortDate(const QDate &date, const DisplayConventions &conventions);
// Date and time together ("Jan 4, 09:05", "4 jan. 09:05").
QString formatDateAndTime(const QDateTime &at, const DisplayConventions &conventions);
// A month of a year ("Jan 2025", "jan. 2025"); month 1 to 12.
QString formatMonthOfYear(int year, int month, const DisplayConventions &conventions);
// US dollars with `decimals` digits after the decimal mark, written the language's way.
QString formatDollars(double amount, int decimals, const DisplayConventions &conventions);
// A byte count for people, with the language's decimal mark: "812 B", "1.4 KB", "3,0 MB".
QString formatFileSize(qint64 bytes, const DisplayConventions &conventions);

// The conventions in force, as one object the views and models follow: the catalog owns it,
// the interface language comes from the catalog, time zone and clock format from the account.
// Views read `formats.f`, which re-evaluates every binding when any of the three changes:
//
//     Label { text: app.catalog.formats.f.dateTime(execution.executed_at) }
class DisplayFormats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the message catalog")
    Q_PROPERTY(tarvexa::DisplayFormats *f READ self NOTIFY changed)
    Q_PROPERTY(QString timeZone READ timeZone NOTIFY changed)
    Q_PROPERTY(QString clockFormat READ clockFormat NOTIFY changed)
public:
    explicit DisplayFormats(MessageCatalog *catalog);

    const DisplayConventions &conventions() const { return m_conventions; }
    // The setting as given ("auto" or an IANA name) and "12h" / "24h".
    QString timeZone() const { return m_zoneSetting; }
    QString clockFormat() const;

    void setTimeZone(const QString &setting);
    // "12h" is the 12-hour clock; anything else the 24-hour one.
    void setClockFormat(const QString &format);

    // An ISO 8601 or mail header date as date and time; unreadable text comes back unchanged.
    Q_INVOKABLE QString dateTime(const QString &text) const;
    Q_INVOKABLE QString dollars(double amount, int decimals = 2) const;
    Q_INVOKABLE QString number(double value, int decimals = 0) const;
    Q_INVOKABLE QString fileSize(double bytes) const;

    DisplayFormats *self() { return this; }

Q_SIGNALS:
    void changed();

private:
    void followLanguage();

    MessageCatalog *m_catalog;
    DisplayConventions m_conventions;
    QString m_zoneSetting = QStringLiteral("auto");
};

// Reads the date texts the services send: ISO 8601 (with or without milliseconds) or a mail
// header date. Invalid when it is neither.
QDateTime readServiceDate(const QString &text);

} // namespace tarvexa
