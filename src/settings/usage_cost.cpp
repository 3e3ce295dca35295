/*
 * Reads token counts from a usage record and turns them into dollars and then into text. fieldsOf
 * maps a kind to its two JSON fields, and hasUsage and usageCost both go through it and count, so
 * the test for usage and the cost rest on the same numbers. A model without a price travels as an
 * empty optional from usageCost to formatCost, which has a text for it.
 */
#include "settings/usage_cost.h"

#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "settings/model_price_table.h"

#include <QJsonValue>

namespace tarvexa {

namespace {

qint64 count(const QJsonObject &record, QLatin1StringView field)
{
    const QJsonValue value = record.value(field);
    // Counts are integers; a fractional or textual value from an odd answer still reads.
    if (value.isString())
        return value.toString().toLongLong();
    // A missing field reads as 0, and a fraction is cut off: 12.7 counts as 12.
    return qint64(value.toDouble());
}

struct KindFields
{
    QLatin1StringView input;
    QLatin1StringView output;
};

KindFields fieldsOf(UsageKind kind)
{
    switch (kind) {
    case UsageKind::Base:
        return {QLatin1StringView("input_tokens_base"), QLatin1StringView("output_tokens")};
    case UsageKind::Agent:
        return {QLatin1StringView("agent_input_tokens"), QLatin1StringView("agent_output_tokens")};
    case UsageKind::Autopilot:
        return {QLatin1StringView("autopilot_input_tokens"), QLatin1StringView("autopilot_output_tokens")};
    case UsageKind::Triage:
        break;
    }
    return {QLatin1StringView("autopilot_triage_input_tokens"),
            QLatin1StringView("autopilot_triage_output_tokens")};
}

constexpr QLatin1StringView kCacheWrite("input_tokens_cache_write");
constexpr QLatin1StringView kCacheRead("input_tokens_cache_read");
constexpr double kPerMillion = 1000000.0;

} // namespace

bool hasUsage(const QJsonObject &record, UsageKind kind)
{
    const KindFields fields = fieldsOf(kind);
    if (count(record, fields.input) > 0 || count(record, fields.output) > 0)
        return true;
    // Cache counts belong to the base kind, so a record with nothing but cache reads still counts
    // as base usage.
    return kind == UsageKind::Base && (count(record, kCacheWrite) > 0 || count(record, kCacheRead) > 0);
}

std::optional<double> usageCost(const QJsonObject &record, const QString &model, UsageKind kind)
{
    const auto price = ModelPriceTable::find(model);
    if (!price)
        return std::nullopt;
    const KindFields fields = fieldsOf(kind);
    // Prices are per million tokens: 500000 input tokens at a price of 3 add 0.5 * 3 = 1.5.
    double cost = double(count(record, fields.input)) / kPerMillion * price->input
                  + double(count(record, fields.output)) / kPerMillion * price->output;
    if (kind == UsageKind::Base) {
        cost += double(count(record, kCacheWrite)) / kPerMillion * price->cacheWrite
                + double(count(record, kCacheRead)) / kPerMillion * price->cacheRead;
    }
    return cost;
}

QString formatCost(std::optional<double> cost, const MessageCatalog *catalog)
{
    if (!cost)
        return catalog ? catalog->t(QStringLiteral("settings.priceNotSet")) : QStringLiteral("Price not set");
    const double amount = *cost;
    const DisplayConventions conventions = catalog ? catalog->formats()->conventions() : DisplayConventions();
    // 0.0042 gets four decimals and 0.01 gets two; a cost of exactly 0 also gets four.
    return formatDollars(amount, amount < 0.01 ? 4 : 2, conventions);
}

} // namespace tarvexa
