#include "onboarding/preference_choices.h"

namespace tarvexa::onboarding {

bool isValidFetchLimit(int limit)
{
    // Both ends are included. 250 passes, 255 fails because 255 % 10 is 5, and 0 fails on the
    // minimum although it is a multiple of 10.
    return limit >= kMinFetchLimit && limit <= kMaxFetchLimit && limit % kFetchLimitStep == 0;
}

bool isValidFetchLimitText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Four characters fit the largest limit, 1000, and keep the number far from overflowing an
    // int.
    if (trimmed.isEmpty() || trimmed.size() > 4)
        return false;
    for (const QChar c : trimmed) {
        // Stops signs and decimal points: "-50" fails here although toInt could read it.
        if (!c.isDigit())
            return false;
    }
    // toInt gives 0 for text it cannot convert, which is below the minimum and so is refused.
    return isValidFetchLimit(trimmed.toInt());
}

const QList<int> &fetchLimitPresets()
{
    // Each preset passes isValidFetchLimit, and a new one has to as well.
    static const QList<int> presets = {50, 100, 250, 500};
    return presets;
}

const QList<TimezoneChoice> &timezoneChoices()
{
    static const QList<TimezoneChoice> choices = {
        {QStringLiteral("auto"), QStringLiteral("Auto-detect")},
        {QStringLiteral("UTC"), QStringLiteral("UTC")},
        {QStringLiteral("Europe/London"), QStringLiteral("London (GMT/BST)")},
        {QStringLiteral("Europe/Stockholm"), QStringLiteral("Stockholm (CET/CEST)")},
        {QStringLiteral("Europe/Paris"), QStringLiteral("Paris (CET/CEST)")},
        {QStringLiteral("Europe/Berlin"), QStringLiteral("Berlin (CET/CEST)")},
        {QStringLiteral("America/New_York"), QStringLiteral("New York (EST/EDT)")},
        {QStringLiteral("America/Chicago"), QStringLiteral("Chicago (CST/CDT)")},
        {QStringLiteral("America/Denver"), QStringLiteral("Denver (MST/MDT)")},
        {QStringLiteral("America/Los_Angeles"), QStringLiteral("Los Angeles (PST/PDT)")},
        {QStringLiteral("Asia/Tokyo"), QStringLiteral("Tokyo (JST)")},
        {QStringLiteral("Asia/Shanghai"), QStringLiteral("Shanghai (CST)")},
        {QStringLiteral("Asia/Singapore"), QStringLiteral("Singapore (SGT)")},
        {QStringLiteral("Australia/Sydney"), QStringLiteral("Sydney (AEST/AEDT)")},
    };
    return choices;
}

} // namespace tarvexa::onboarding
