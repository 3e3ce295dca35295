/*
 * Builds the text that tells the model who it serves and when. systemInstruction() derives the
 * date, weekday, time, offset and day list from the one moment in the context and never reads the
 * clock, so these agree with each other and the same context gives the same text. The two helpers
 * turn a date into an English weekday and an offset into signed hours and minutes.
 */
#include "chat/system_instruction.h"

#include <QLocale>
#include <QStringList>

namespace tarvexa::chat {

namespace {

QString englishWeekday(const QDate &date)
{
    // The C locale gives English names whatever the system language, matching the English
    // instruction around them.
    return QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
}

} // namespace

QString utcOffsetText(int offsetSeconds)
{
    // The sign is taken before the division, since hours alone can lose it: -1800 seconds is 30
    // minutes, 0 hours, and must read "-00:30". Likewise -12600 becomes 210 minutes and then
    // "-03:30". Seconds beyond a whole minute are dropped.
    const QChar sign = offsetSeconds >= 0 ? QLatin1Char('+') : QLatin1Char('-');
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString systemInstruction(const InstructionContext &context)
{
    const QDate today = context.now.date();
    // Appended to the first line below, so an empty string adds no line of its own.
    const QString pending = context.hasPendingSuggestions
        ? QStringLiteral("You have pending tool calls. The first thing you should do is to call get_suggestion, "
                         "and based of the response you give the user a first message in that context. Then "
                         "present each suggestion to the user. When accepted, execute the tool with the returned "
                         "arguments.")
        : QString();
    QStringList days;
    // Starts at 0, so today is the first of the 14 days and the last is today plus 13.
    for (int i = 0; i < 14; ++i) {
        const QDate day = today.addDays(i);
        days.append(englishWeekday(day) + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd")));
    }
    const QString language = context.userLanguage == QLatin1String("sv") ? QStringLiteral("Swedish")
                                                                          : QStringLiteral("English");
    const QStringList lines{
        QStringLiteral("You are an email assistant that help the user with tasks regarding email handling. ") + pending,
        QStringLiteral("You have a wide range of tools available to use in order to serve the users needs as exact "
                       "as possible. You can use multiple tool in a chain when needed. You should use tools as often "
                       "as you can when it matches the users request."),
        QStringLiteral("The current user's email/ID is: ") + context.userId,
        QStringLiteral("Todays date is: ") + today.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("Todays weekday is ") + englishWeekday(today).toLower(),
        QStringLiteral("The time now is: ") + context.now.time().toString(QStringLiteral("HH:mm")),
        QStringLiteral("The users timezone is: ") + context.userTimezone,
        QStringLiteral("The current timezone offset for the user timezone is: ") + utcOffsetText(context.now.offsetFromUtc()),
        QStringLiteral("The upcoming 14 days with date and weekday is: ") + days.join(QStringLiteral(" | ")),
        QStringLiteral("ALL communication should ALWAYS be done in ") + language + QLatin1Char('.'),
        QStringLiteral("- Adapt formality to match the user's tone"),
        QStringLiteral("- When writing dates, number or times in either the chat or emails ALWAYS use numeric format, "
                       "not letters, and always use time and date format as well as thousand separators in the "
                       "language used."),
        QStringLiteral("IMPORTANT:"),
        QStringLiteral(" - When tool calls fail, analyze the output / error message and make the call again with "
                       "updated input data accordingly."),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace tarvexa::chat
