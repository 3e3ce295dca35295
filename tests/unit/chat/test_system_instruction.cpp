/*
 * Checks the instruction text sent to the agent, line by line. The helper splits the text at
 * newlines and the tests address lines by index, so adding or moving a line in the instruction
 * means updating these indexes. Time, user and language come in through an InstructionContext,
 * which keeps the result independent of the machine's clock and zone.
 */
#include "chat/system_instruction.h"

#include <QStringList>
#include <QTest>
#include <QTimeZone>

using namespace tarvexa;

class TestSystemInstruction : public QObject
{
    Q_OBJECT

    static QStringList lines(const chat::InstructionContext &context)
    {
        return chat::systemInstruction(context).split(QLatin1Char('\n'));
    }

private slots:
    // The date lines follow the local clock, not UTC: shortly after midnight the UTC date is
    // still yesterday, and west of Greenwich late evening is already tomorrow in UTC.
    void dateTimeAndOffset_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("lastDay");

        // Builds a time with a fixed offset from UTC in seconds, so no time zone database or
        // daylight saving rule is involved.
        const auto at = [](int y, int m, int d, int h, int min, int offsetSeconds) {
            return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(offsetSeconds));
        };
        // In UTC this moment is 2025-01-05 23:05, so a date taken from UTC would be a day early.
        // The 14 days include today, so the last one is 13 days on: 6 + 13 = 19 January.
        QTest::newRow("after midnight east of UTC") << at(2025, 1, 6, 0, 5, 3600) << "2025-01-06" << "monday"
                                                    << "00:05" << "+01:00" << "Monday 2025-01-06" << "Sunday 2025-01-19";
        // In UTC it is already 2025-03-02 03:30, so here a UTC date would be a day late.
        QTest::newRow("evening west of UTC") << at(2025, 3, 1, 22, 30, -5 * 3600) << "2025-03-01" << "saturday"
                                             << "22:30" << "-05:00" << "Saturday 2025-03-01" << "Friday 2025-03-14";
        QTest::newRow("UTC itself") << at(2024, 12, 31, 12, 0, 0) << "2024-12-31" << "tuesday"
                                    << "12:00" << "+00:00" << "Tuesday 2024-12-31" << "Monday 2025-01-13";
        // 5 * 3600 + 1800 is 19800 seconds, or +05:30, which shows that the minutes of the offset
        // are kept. February 2025 has 28 days, so 13 days on is 13 March.
        QTest::newRow("half hour offset") << at(2025, 2, 28, 9, 7, 5 * 3600 + 1800) << "2025-02-28" << "friday"
                                          << "09:07" << "+05:30" << "Friday 2025-02-28" << "Thursday 2025-03-13";
    }
    void dateTimeAndOffset()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, date);
        QFETCH(QString, weekday);
        QFETCH(QString, time);
        QFETCH(QString, offset);
        QFETCH(QString, firstDay);
        QFETCH(QString, lastDay);

        chat::InstructionContext context;
        context.now = now;
        context.userId = QStringLiteral("anna@example.test");
        // The zone name stays the same in all rows while the offset changes: the name is printed
        // as given, and the offset is taken from now.
        context.userTimezone = QStringLiteral("Europe/Stockholm");
        const QStringList got = lines(context);
        // The count is checked before the lines are read, because at() with an index out of range
        // would stop the program.
        QCOMPARE(got.size(), 14);
        QCOMPARE(got.at(2), QStringLiteral("The current user's email/ID is: anna@example.test"));
        QCOMPARE(got.at(3), QStringLiteral("Todays date is: ") + date);
        // The weekday is in lower case on this line, but capitalised in the list of upcoming days.
        QCOMPARE(got.at(4), QStringLiteral("Todays weekday is ") + weekday);
        QCOMPARE(got.at(5), QStringLiteral("The time now is: ") + time);
        QCOMPARE(got.at(6), QStringLiteral("The users timezone is: Europe/Stockholm"));
        QCOMPARE(got.at(7), QStringLiteral("The current timezone offset for the user timezone is: ") + offset);
        const QString prefix = QStringLiteral("The upcoming 14 days with date and weekday is: ");
        QVERIFY(got.at(8).startsWith(prefix));
        const QStringList days = got.at(8).mid(prefix.size()).split(QStringLiteral(" | "));
        QCOMPARE(days.size(), 14);
        QCOMPARE(days.first(), firstDay);
        QCOMPARE(days.last(), lastDay);
        QCOMPARE(got.at(13), QStringLiteral(" - When tool calls fail, analyze the output / error message and make the call "
                                            "again with updated input data accordingly."));
    }

    void pendingSuggestionsAndLanguage_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("asksForSuggestion");
        QTest::addColumn<QString>("languageLine");
        QTest::newRow("nothing waits, English") << false << "en" << false << "ALL communication should ALWAYS be done in English.";
        QTest::newRow("suggestions wait, Swedish") << true << "sv" << true << "ALL communication should ALWAYS be done in Swedish.";
        // A language code without a translation of its own ends in English, not in an error or an
        // empty name.
        QTest::newRow("unknown language is English") << false << "de" << false << "ALL communication should ALWAYS be done in English.";
    }
    void pendingSuggestionsAndLanguage()
    {
        QFETCH(bool, pending);
        QFETCH(QString, language);
        QFETCH(bool, asksForSuggestion);
        QFETCH(QString, languageLine);

        chat::InstructionContext context;
        context.now = QDateTime(QDate(2025, 1, 6), QTime(10, 0), QTimeZone(3600));
        context.userLanguage = language;
        context.hasPendingSuggestions = pending;
        const QStringList got = lines(context);
        const QString first = QStringLiteral("You are an email assistant that help the user with tasks regarding email handling. ");
        QVERIFY(got.at(0).startsWith(first));
        // The request to call get_suggestion is added to the opening line itself, so the indexes
        // of the later lines stay the same with or without it.
        QCOMPARE(got.at(0).contains(QStringLiteral("call get_suggestion")), asksForSuggestion);
        if (!pending)
            QCOMPARE(got.at(0), first); // the line keeps its trailing space
        QCOMPARE(got.at(9), languageLine);
    }
};

QTEST_GUILESS_MAIN(TestSystemInstruction)
#include "test_system_instruction.moc"
