#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

namespace tarvexa {

class MessageCatalog;

// The four groups of token counts in a usage record.
enum class UsageKind { Base, Agent, Autopilot, Triage };
inline constexpr std::array kUsageKinds = {UsageKind::Base, UsageKind::Agent, UsageKind::Autopilot, UsageKind::Triage};

// Whether any count of `kind` in `record` is above zero (missing fields count as 0).
bool hasUsage(const QJsonObject &record, UsageKind kind);

// Estimated dollars of `kind` in `record` for `model`; nothing when the model has no price.
// Only the base kind is billed at the cache prices.
std::optional<double> usageCost(const QJsonObject &record, const QString &model, UsageKind kind);

// "Price not set" without a cost; four decimals under a cent, else two; in dollars written the
// interface language's way. Without a catalog: English.
QString formatCost(std::optional<double> cost, const MessageCatalog *catalog = nullptr);

} // namespace tarvexa
