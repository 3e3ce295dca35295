/*
 * Builds the choices of the preference dropdowns as value and label maps, all through one small
 * helper. The language and time zone lists are fixed text, while the time format labels take their
 * words from the message catalog when there is one.
 */
#include "settings/preference_options.h"

#include "i18n/message_catalog.h"

#include <QVariantMap>

namespace tarvexa::preference_options {

namespace {

QVariantMap option(const QString &value, const QString &label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// The English text stands in only for a null catalog; with a catalog, the answer of t() is used as
// it comes.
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

QVariantList timeZones()
{
    // Each pair is the value, then the label. Both are read as Latin-1, one byte per character, so
    // a label with characters outside ASCII would need another conversion below.
    static const char *const zones[][2] = {
        {"auto", "Auto-detect"},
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
    QVariantList list;
    for (const auto &zone : zones)
        list << option(QString::fromLatin1(zone[0]), QString::fromLatin1(zone[1]));
    return list;
}

QVariantList timeFormats(const MessageCatalog *catalog)
{
    // Only the words are translated and the example time is appended unchanged: without a catalog,
    // "24h" is labelled "24-hour (14:30)".
    return {option(QStringLiteral("24h"),
                   text(catalog, QStringLiteral("onboarding.24hour"), QStringLiteral("24-hour"))
                       + QStringLiteral(" (14:30)")),
            option(QStringLiteral("12h"),
                   text(catalog, QStringLiteral("onboarding.12hour"), QStringLiteral("12-hour"))
                       + QStringLiteral(" (2:30 PM)"))};
}

} // namespace tarvexa::preference_options
