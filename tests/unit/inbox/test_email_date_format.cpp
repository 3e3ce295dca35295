#include "board/email_date_format.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace tarvexa;

// The card, viewer and onboarding date: in the user's zone, clock and interface language.
class TestEmailDateFormat : public QObject
{
    Q_OBJECT

    static DisplayConventions conventions(const QString &zone, const QString &clock, const QString &language)
    {
        DisplayConventions c;
        c.zone = DisplayConventions::zoneFromSetting(zone);
        c.twelveHour = clock == u"12h";
        c.language = language;
        return c;
    }

private slots:
    void initTestCase()
    {
        // The machine's own zone differs from every zone a row names, so a row that follows
        // the machine instead of the setting shows up.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");

        // "Now" is 2026-03-15 12:00 UTC throughout.
        const QString morning = QStringLiteral("2026-03-15T08:05:00Z");  // 09:05 in Stockholm
        const QString earlier = QStringLiteral("2025-01-04T08:05:00Z");  // 09:05 in Stockholm
        QTest::newRow("empty") << QString() << false << "Europe/Stockholm" << "24h" << "en" << QString();
        QTest::newRow("today 24h") << morning << false << "Europe/Stockholm" << "24h" << "en" << "09:05";
        QTest::newRow("today 12h") << morning << false << "Europe/Stockholm" << "12h" << "en" << "9:05 AM";
        QTest::newRow("today 12h evening") << "2026-03-15T20:30:00Z" << false << "Europe/Stockholm" << "12h" << "en" << "9:30 PM";
        QTest::newRow("today 12h after midnight") << "2026-03-14T23:07:00Z" << false << "Europe/Stockholm" << "12h" << "en" << "12:07 AM";
        QTest::newRow("today 12h swedish") << morning << false << "Europe/Stockholm" << "12h" << "sv" << "9:05 fm";
        QTest::newRow("today 24h swedish") << morning << false << "Europe/Stockholm" << "24h" << "sv" << "09:05";
        // The same moment in three zones.
        QTest::newRow("zone utc") << morning << false << "UTC" << "24h" << "en" << "08:05";
        QTest::newRow("zone new york") << morning << false << "America/New_York" << "24h" << "en" << "04:05";
        QTest::newRow("zone tokyo 12h") << morning << false << "Asia/Tokyo" << "12h" << "en" << "5:05 PM";
        // 23:30 UTC on the 14th is the 15th (today) in Stockholm, the 14th in New York and
        // in UTC; in Tokyo 'now' is already the 15th at 21:00, and so is the message.
        QTest::newRow("day by zone stockholm") << "2026-03-14T23:30:00Z" << false << "Europe/Stockholm" << "24h" << "en" << "00:30";
        QTest::newRow("day by zone new york") << "2026-03-14T23:30:00Z" << false << "America/New_York" << "24h" << "en" << "Mar 14";
        QTest::newRow("day by zone utc") << "2026-03-14T23:30:00Z" << false << "UTC" << "24h" << "en" << "Mar 14";
        QTest::newRow("day by zone tokyo") << "2026-03-14T23:30:00Z" << false << "Asia/Tokyo" << "24h" << "en" << "08:30";
        QTest::newRow("other day") << earlier << false << "Europe/Stockholm" << "24h" << "en" << "Jan 4";
        QTest::newRow("other day swedish") << earlier << false << "Europe/Stockholm" << "24h" << "sv" << "4 jan.";
        QTest::newRow("with time") << earlier << true << "Europe/Stockholm" << "24h" << "en" << "Jan 4, 09:05";
        QTest::newRow("with time 12h") << earlier << true << "Europe/Stockholm" << "12h" << "en" << "Jan 4, 9:05 AM";
        QTest::newRow("with time swedish") << earlier << true << "Europe/Stockholm" << "24h" << "sv" << "4 jan. 09:05";
        QTest::newRow("with time swedish 12h") << earlier << true << "Europe/Stockholm" << "12h" << "sv" << "4 jan. 9:05 fm";
        QTest::newRow("with time by zone") << earlier << true << "America/Los_Angeles" << "24h" << "en" << "Jan 4, 00:05";
        QTest::newRow("today with time") << morning << true << "Europe/Stockholm" << "24h" << "en" << "Mar 15, 09:05";
        QTest::newRow("offset in text") << "2025-01-04T10:05:00+02:00" << true << "UTC" << "24h" << "en" << "Jan 4, 08:05";
        QTest::newRow("mail header date") << "Sat, 04 Jan 2025 09:05:00 +0100" << true << "Europe/Stockholm" << "24h" << "en" << "Jan 4, 09:05";
        // "auto" and names this build does not know show the machine's zone (Kolkata, +05:30).
        QTest::newRow("auto is the machine's zone") << morning << false << "auto" << "24h" << "en" << "13:35";
        QTest::newRow("unknown zone is the machine's") << morning << false << "Mars/Olympus" << "24h" << "en" << "13:35";
        QTest::newRow("unreadable") << "yesterday-ish" << false << "UTC" << "24h" << "en" << "yesterday-ish";
    }

    void formats()
    {
        QFETCH(QString, text);
        QFETCH(bool, withTime);
        QFETCH(QString, zone);
        QFETCH(QString, clock);
        QFETCH(QString, language);
        const QDateTime now(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc());
        QTEST(formatEmailDate(text, withTime, conventions(zone, clock, language), now), "expected");
    }
};

QTEST_GUILESS_MAIN(TestEmailDateFormat)
#include "test_email_date_format.moc"
