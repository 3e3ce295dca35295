/*
 * Turns a monthly usage report into the data of a bar chart: one bar per month, split into a
 * segment per model, with a legend and a scale. Only models found in the price table take part.
 * Their order in the report fixes the order of segments and legend as well as the colours, so a
 * model looks the same in each month.
 */
#include "settings/usage_chart.h"

#include "settings/model_price_table.h"
#include "settings/usage_columns.h"
#include "settings/usage_cost.h"

#include <QJsonArray>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <array>

namespace tarvexa {

namespace {

// Told apart on light and dark backgrounds alike.
constexpr std::array kSeriesColors = {"#6366F1", "#10B981", "#F59E0B", "#EF4444",
                                      "#3B82F6", "#EC4899", "#14B8A6", "#8B5CF6"};

} // namespace

QVariantMap usageChart(const QJsonObject &monthlyReport, const MessageCatalog *catalog)
{
    QStringList priced;
    for (const QJsonValue &model : monthlyReport.value(QLatin1String("models")).toArray()) {
        // A model listed twice is taken once, or its cost would count double in the bars.
        if (ModelPriceTable::find(model.toString()) && !priced.contains(model.toString()))
            priced << model.toString();
    }
    auto colorOf = [&priced](const QString &model) {
        // Colours repeat after the eighth model: the ninth has index 8, and 8 % 8 gives the first
        // colour again.
        return QString::fromLatin1(kSeriesColors.at(size_t(priced.indexOf(model)) % kSeriesColors.size()));
    };

    QList<QJsonObject> months;
    for (const QJsonValue &month : monthlyReport.value(QLatin1String("months")).toArray())
        months << month.toObject();
    // Months are compared as text, which puts "2026-12" before "2027-01" because the year leads
    // and the month has two digits.
    std::sort(months.begin(), months.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("month")).toString() < b.value(QLatin1String("month")).toString();
    });

    QVariantList bars;
    double max = 0;
    for (const QJsonObject &month : months) {
        const QJsonObject records = month.value(QLatin1String("models")).toObject();
        QVariantList segments;
        double total = 0;
        for (const QString &model : priced) {
            if (!records.contains(model))
                continue;
            double cost = 0;
            // A kind without a cost adds nothing, so the model's other kinds still count.
            for (UsageKind kind : kUsageKinds)
                cost += usageCost(records.value(model).toObject(), model, kind).value_or(0);
            // A model that cost nothing this month gets no segment but stays in the legend.
            if (cost <= 0)
                continue;
            total += cost;
            segments << QVariantMap{{QStringLiteral("model"), model},
                                    {QStringLiteral("name"), ModelPriceTable::displayName(model)},
                                    {QStringLiteral("cost"), cost},
                                    {QStringLiteral("color"), colorOf(model)}};
        }
        max = std::max(max, total);
        // A month without priced usage still gets its bar, with a total of 0.
        bars << QVariantMap{{QStringLiteral("label"), usageMonthLabel(month.value(QLatin1String("month")).toString(), catalog)},
                            {QStringLiteral("total"), total},
                            {QStringLiteral("totalText"), formatCost(total, catalog)},
                            {QStringLiteral("segments"), segments}};
    }

    QVariantList legend;
    for (const QString &model : priced) {
        legend << QVariantMap{{QStringLiteral("name"), ModelPriceTable::displayName(model)},
                              {QStringLiteral("color"), colorOf(model)}};
    }
    // max stays the plain highest total while the scale text has headroom: 20 gives a text for 22.
    // Without any cost the text is for 1.0, so the scale never ends at zero.
    return QVariantMap{{QStringLiteral("months"), bars},
                       {QStringLiteral("max"), max},
                       // The top of the scale, a tenth above the dearest month.
                       {QStringLiteral("scaleText"), formatCost(max > 0 ? max * 1.1 : 1.0, catalog)},
                       {QStringLiteral("legend"), legend}};
}

} // namespace tarvexa
