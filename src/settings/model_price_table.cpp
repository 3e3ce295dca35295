/*
 * Holds the prices and display names of known models in one fixed table, which find() and
 * displayName() both read, so a model added there serves both.
 */
#include "settings/model_price_table.h"

#include <QHash>

namespace tarvexa {

namespace {

const QHash<QString, ModelPrice> &prices()
{
    static const QHash<QString, ModelPrice> table = {
        {QStringLiteral("claude-haiku-4-5-20251001"), {QStringLiteral("Claude Haiku 4.5"), 0.8, 1, 0.08, 4}},
        {QStringLiteral("gemini-3-flash-preview"), {QStringLiteral("Gemini 3 Flash"), 0.1, 0.1, 0.1, 0.4}},
        {QStringLiteral("gemini-2.5-flash"), {QStringLiteral("Gemini 2.5 Flash"), 0.3, 0.3, 0.3, 2.5}},
        {QStringLiteral("gemini-3-pro-preview"), {QStringLiteral("Gemini 3 Pro"), 2, 2, 2, 12}},
        {QStringLiteral("gemini-2.5-flash-lite"), {QStringLiteral("Gemini 2.5 Flash Lite"), 0.1, 0.1, 0.1, 0.4}},
        {QStringLiteral("claude-sonnet-4-20250514"), {QStringLiteral("Claude Sonnet 4"), 3, 3.75, 0.3, 15}},
        {QStringLiteral("claude-sonnet-4-6"), {QStringLiteral("Claude Sonnet 4.6"), 3, 3.75, 0.3, 15}},
        {QStringLiteral("claude-opus-4-6"), {QStringLiteral("Claude Opus 4.6"), 5, 6.25, 0.5, 25}},
    };
    return table;
}

} // namespace

std::optional<ModelPrice> ModelPriceTable::find(const QString &model)
{
    // The whole id must match: "claude-sonnet-4-6" is found, but "claude-sonnet-4" is not. Callers
    // have to handle the empty result for a model without a price.
    const auto it = prices().constFind(model);
    if (it == prices().constEnd())
        return std::nullopt;
    return *it;
}

QString ModelPriceTable::displayName(const QString &model)
{
    const auto price = find(model);
    // "gemini-2.5-flash" gives "Gemini 2.5 Flash"; an id that is not in the table is returned
    // unchanged, so there is still something to show.
    return price ? price->displayName : model;
}

} // namespace tarvexa
