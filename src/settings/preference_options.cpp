/*
 * Builds the entries of the language, time zone and time format dropdowns as value and label maps.
 * Language names and city labels are fixed text, while the other words come from the message
 * catalog, or from built-in English when the catalog is null. Nothing is kept between calls, so a
 * list built before a language change keeps its old labels until it is built again.
 */
#include "settings/preference_options.h"

#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"

#include <QVariantMap>

namespace tarvexa::preference_options {

namespace {

QVariantMap option(const QString &value, const QString &label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

QString text(const MessageCatalog *catalog, const QString &key, const QString &english)
{
    return catalog ? catalog->t(key) : english;
}

} // namespace

QVariantList languages()
{
    return {option(QStringLiteral("en"), QStringLiteral("English")),
            option(QStringLiteral("sv"), QStringLiteral("Svenska"))};
}

QVariantList timeZones(const MessageCatalog *catalog)
{
    static const char *const zones[][2] = {
        {"UTC", "UTC"},
        {"Europe/London", "London (GMT/BST)"},
        {"Europe/Stockholm", "Stockholm (CET/CEST)"},
        {"Europe/Paris", "Paris (CET/CEST)"},
        {"Europe/Berlin", "Berlin (CET/CEST)"},
        {"America/New_York", "New York (EST/EDT)"},
        {"America/Chicago", "Chicago (CST/CDT)"},
        {"America/Denver", "Denver (MST/MDT)"},
        {"America/Los_Angeles", "Los Angeles (PST/PDT)"},
        {"Asia/Tokyo", "Tokyo (JST)"},
        {"Asia/Shanghai", "Shanghai (CST)"},
        {"Asia/Singapore", "Singapore (SGT)"},
        {"Australia/Sydney", "Sydney (AEST/AEDT)"},
    };
    // The one entry here that goes through the catalog; the zones below have the same label in
    // every language.
    QVariantList list{option(QStringLiteral("auto"), text(catalog, QStringLiteral("settings.autoDetect"),
                                                          QStringLiteral("Auto-detect")))};
    for (const auto &zone : zones)
        list << option(QString::fromLatin1(zone[0]), QString::fromLatin1(zone[1]));
    return list;
}

QVariantList timeFormats(const MessageCatalog *catalog)
{
    // Each clock shows half past two in the afternoon the way it will show times.
    DisplayConventions clock = catalog ? catalog->formats()->conventions() : DisplayConventions();
    // The example time is in UTC, so it has to be shown in UTC too. With a zone such as Stockholm,
    // 14:30 would come out as 15:30.
    clock.zone = QTimeZone::utc();
    const QDateTime example(QDate(2000, 1, 1), QTime(14, 30), QTimeZone::utc());
    // Both calls share the local clock, so the flag is set before each formatting and the order of
    // the calls does not matter.
    auto sample = [&](bool twelveHour) {
        clock.twelveHour = twelveHour;
        return QStringLiteral(" (%1)").arg(formatClockTime(example, clock));
    };
    return {option(QStringLiteral("24h"),
                   text(catalog, QStringLiteral("onboarding.24hour"), QStringLiteral("24-hour")) + sample(false)),
            option(QStringLiteral("12h"),
                   text(catalog, QStringLiteral("onboarding.12hour"), QStringLiteral("12-hour")) + sample(true))};
}

} // namespace tarvexa::preference_options
