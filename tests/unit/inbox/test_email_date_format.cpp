#include "board/email_date_format.h"

#include <QLocale>
#include <QTest>

#include <ctime>

using namespace tarvexa;

class TestEmailDateFormat : public QObject
{
    Q_OBJECT

    // Local wall-clock time written as UTC, the way the service sends dates.
    static QString localAsUtc(int year, int month, int day, int hour, int minute)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime)
            .toUTC()
            .toString(Qt::ISODateWithMs);
    }

private slots:
    void initTestCase()
    {
        // A zone with daylight saving, so that "today" must be decided in local time.
        qputenv("TZ", "Europe/Stockholm");
        tzset();
    }

    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("uiLocale");
        QTest::addColumn<QString>("expected");

        const QString todayMorning = localAsUtc(2026, 3, 15, 9, 5);
        const QString earlier = localAsUtc(2025, 1, 4, 9, 5);
        QTest::newRow("empty") << QString() << false << "24h" << "en_US" << QString();
        QTest::newRow("today 24h") << todayMorning << false << "24h" << "en_US" << "09:05";
        QTest::newRow("today 12h") << todayMorning << false << "12h" << "en_US" << "09:05 AM";
        QTest::newRow("today evening 12h") << localAsUtc(2026, 3, 15, 21, 30) << false << "12h" << "en_US" << "09:30 PM";
        QTest::newRow("today after midnight 12h") << localAsUtc(2026, 3, 15, 0, 7) << false << "12h" << "en_US" << "12:07 AM";
        QTest::newRow("other day") << earlier << false << "24h" << "en_US" << "Jan 4";
        QTest::newRow("other day with time") << earlier << true << "24h" << "en_US" << "Jan 4, 09:05";
        QTest::newRow("other day with time 12h") << earlier << true << "12h" << "en_US" << "Jan 4, 09:05 AM";
        QTest::newRow("today with time") << todayMorning << true << "24h" << "en_US" << "Mar 15, 09:05";
        QTest::newRow("yesterday late") << localAsUtc(2026, 3, 14, 23, 59) << false << "24h" << "en_US" << "Mar 14";
        // 23:30 UTC on the 14th is already the 15th in Stockholm.
        QTest::newRow("utc evening is local today") << "2026-03-14T23:30:00Z" << false << "24h" << "en_US" << "00:30";
        QTest::newRow("offset in text") << "2025-01-04T10:05:00+02:00" << false << "24h" << "en_US" << "Jan 4";
        QTest::newRow("mail header date") << "Sat, 04 Jan 2025 09:05:00 +0100" << true << "24h" << "en_US" << "Jan 4, 09:05";
        QTest::newRow("swedish interface keeps english") << earlier << true << "12h" << "sv_SE" << "Jan 4, 09:05 AM";
        QTest::newRow("unknown clock is 24h") << localAsUtc(2026, 3, 15, 17, 45) << false << "xx" << "en_US" << "17:45";
        QTest::newRow("unreadable") << "yesterday-ish" << false << "24h" << "en_US" << "yesterday-ish";
    }

    void formats()
    {
        QFETCH(QString, text);
        QFETCH(bool, withTime);
        QFETCH(QString, clock);
        QFETCH(QString, uiLocale);
        QFETCH(QString, expected);
        const QLocale before;
        QLocale::setDefault(QLocale(uiLocale));
        const QDateTime now(QDate(2026, 3, 15), QTime(12, 0), Qt::LocalTime);
        const QString shown = formatEmailDate(text, withTime, clock, now);
        QLocale::setDefault(before);
        QCOMPARE(shown, expected);
    }
};

QTEST_GUILESS_MAIN(TestEmailDateFormat)
#include "test_email_date_format.moc"
