/*
 * Maps a stored mail provider to its icon and label, and the outcome of a plan lookup to badge
 * text. Both functions keep no state and work from their arguments alone.
 */
#include "settings/account_badges.h"

#include "i18n/message_catalog.h"

namespace tarvexa {

namespace {

QString icon(const char *name)
{
    return QStringLiteral("qrc:/tarvexa/assets/integration_icons/%1.svg").arg(QLatin1String(name));
}

} // namespace

ProviderBadge providerBadge(const QString &mailProvider)
{
    // The comparisons are case-sensitive, so "Google" ends in the fallback at the bottom with its
    // raw text as label.
    if (mailProvider == QLatin1String("google"))
        return {icon("gmail"), QStringLiteral("settings.providerGoogle"), {}};
    if (mailProvider == QLatin1String("microsoft"))
        return {icon("outlook"), QStringLiteral("settings.providerMicrosoft"), {}};
    if (mailProvider == QLatin1String("yahoo"))
        return {icon("yahoo"), QStringLiteral("settings.providerYahoo"), {}};
    if (mailProvider == QLatin1String("smtp"))
        return {icon("smtp"), QStringLiteral("settings.providerSmtp"), {}};
    return {icon("smtp"), {}, mailProvider};
}

QString planBadgeText(bool failed, const std::optional<QString> &planName, const MessageCatalog *catalog)
{
    auto text = [catalog](const char *key, const char *english) {
        return catalog ? catalog->t(QLatin1String(key)) : QString::fromLatin1(english);
    };
    // Failure wins over a name that is present, and this test must come before planName is
    // dereferenced below.
    if (failed || !planName)
        return text("settings.planError", "Error loading plan");
    if (planName->isEmpty())
        return text("settings.noPlan", "No plan");
    // Only the first character changes: "pro plan" gives "Pro plan".
    return planName->left(1).toUpper() + planName->mid(1);
}

} // namespace tarvexa
