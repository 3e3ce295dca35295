#pragma once

#include <QString>

#include <optional>

namespace tarvexa {

class MessageCatalog;

// How the connected mail service is shown: its icon and either a catalog key or, for an
// unknown service, the stored value itself.
struct ProviderBadge
{
    QString icon;       // resource URL of the service's icon
    QString labelKey;   // empty for an unknown service
    QString rawLabel;   // the stored value, shown when labelKey is empty
};

ProviderBadge providerBadge(const QString &mailProvider);

// The plan badge: "Error loading plan" when the plan could not be read or none was found,
// else the name with a capital first letter, or "No plan" for an empty name.
QString planBadgeText(bool failed, const std::optional<QString> &planName,
                      const MessageCatalog *catalog = nullptr);

} // namespace tarvexa
