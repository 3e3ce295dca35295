#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace tarvexa {

class MessageCatalog;

// The cost per month and model of a monthly report, for a stacked bar chart: "months"
// (oldest first, each with "label", "total" and "segments" of "model", "name", "cost",
// "color"), "max" (the largest month total), "scaleText" (the top of the scale as money) and
// "legend" (each priced model with its "name" and "color", in the report's order). Models
// without a price have no cost and are left out. Texts in the catalog's language.
QVariantMap usageChart(const QJsonObject &monthlyReport, const MessageCatalog *catalog = nullptr);

} // namespace tarvexa
