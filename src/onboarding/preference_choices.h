#pragma once

#include <QList>
#include <QString>

namespace tarvexa::onboarding {

// The first fetch's size: a whole number of e-mails from 10 to 1000 in steps of 10.
inline constexpr int kMinFetchLimit = 10;
inline constexpr int kMaxFetchLimit = 1000;
inline constexpr int kFetchLimitStep = 10;
inline constexpr int kDefaultFetchLimit = 100;

bool isValidFetchLimit(int limit);
// What the number input holds as typed; anything but digits is not a limit.
bool isValidFetchLimitText(const QString &text);
const QList<int> &fetchLimitPresets();

struct TimezoneChoice
{
    QString value;
    QString label;
};

// The time zones offered on the first run, "auto" first.
const QList<TimezoneChoice> &timezoneChoices();

} // namespace tarvexa::onboarding
