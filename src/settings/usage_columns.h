#pragma once

#include "settings/usage_cost.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvexa {

class MessageCatalog;

// One cost column of the usage table: a model's share of one usage kind.
struct UsageColumn
{
    QString model;
    UsageKind kind = UsageKind::Base;

    // In the interface language of `catalog`; English without one.
    QString header(const MessageCatalog *catalog = nullptr) const;
    bool operator==(const UsageColumn &) const = default;
};

// The columns a monthly report needs: per kind (base, agent, autopilot, triage), in the order
// of the report's `models`, each model that has a positive count of that kind in some month.
QList<UsageColumn> selectUsageColumns(const QJsonObject &monthlyReport);

// The texts of one month or day row under `columns`, then its total. `models` maps a model
// identifier to its usage record for that period.
QStringList usageRowCells(const QJsonObject &models, const QList<UsageColumn> &columns,
                          const MessageCatalog *catalog = nullptr);

// Sum of the priced costs of the shown columns of one period (unpriced count 0).
double usageRowTotal(const QJsonObject &models, const QList<UsageColumn> &columns);

// "2025-01" → "Jan 2025" and "2025-01-05" → "Jan 5" in English ("jan. 2025", "5 jan." in
// Swedish); text that is not such a date is shown as it came. Without a catalog: English.
QString usageMonthLabel(const QString &month, const MessageCatalog *catalog = nullptr);
QString usageDayLabel(const QString &date, const MessageCatalog *catalog = nullptr);

} // namespace tarvexa
