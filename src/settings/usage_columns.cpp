#include "settings/usage_columns.h"

#include "settings/model_price_table.h"

#include <QJsonArray>
#include <QJsonValue>

#include <array>

namespace tarvexa {

namespace {

constexpr std::array kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cell shows a cost where the period has a record for the model, and for the kinds other
// than base only when that kind was used.
bool cellShown(const QJsonObject &models, const UsageColumn &column)
{
    if (!models.contains(column.model))
        return false;
    return column.kind == UsageKind::Base || hasUsage(models.value(column.model).toObject(), column.kind);
}

// 1-12 from the "MM" part, 0 when it is no month.
int monthNumber(const QString &text)
{
    bool ok = false;
    const int month = text.toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 0;
}

} // namespace

QString UsageColumn::header() const
{
    const QString name = ModelPriceTable::displayName(model);
    switch (kind) {
    case UsageKind::Base:
        return name;
    case UsageKind::Agent:
        return QStringLiteral("Agent: ") + name;
    case UsageKind::Autopilot:
        return QStringLiteral("Autopilot: ") + name;
    case UsageKind::Triage:
        break;
    }
    return QStringLiteral("Triage: ") + name;
}

QList<UsageColumn> selectUsageColumns(const QJsonObject &monthlyReport)
{
    const QJsonArray models = monthlyReport.value(QLatin1String("models")).toArray();
    const QJsonArray months = monthlyReport.value(QLatin1String("months")).toArray();
    QList<UsageColumn> columns;
    for (UsageKind kind : kUsageKinds) {
        for (const QJsonValue &model : models) {
            const QString id = model.toString();
            for (const QJsonValue &month : months) {
                const QJsonObject records = month.toObject().value(QLatin1String("models")).toObject();
                if (hasUsage(records.value(id).toObject(), kind)) {
                    columns.append({id, kind});
                    break;
                }
            }
        }
    }
    return columns;
}

double usageRowTotal(const QJsonObject &models, const QList<UsageColumn> &columns)
{
    double total = 0;
    for (const UsageColumn &column : columns) {
        if (cellShown(models, column))
            total += usageCost(models.value(column.model).toObject(), column.model, column.kind).value_or(0);
    }
    return total;
}

QStringList usageRowCells(const QJsonObject &models, const QList<UsageColumn> &columns)
{
    QStringList cells;
    for (const UsageColumn &column : columns) {
        cells << (cellShown(models, column)
                      ? formatCost(usageCost(models.value(column.model).toObject(), column.model, column.kind))
                      : QStringLiteral("-"));
    }
    cells << formatCost(usageRowTotal(models, columns));
    return cells;
}

QString usageMonthLabel(const QString &month)
{
    const QStringList parts = month.split(QLatin1Char('-'));
    const int number = parts.size() == 2 ? monthNumber(parts.at(1)) : 0;
    if (number == 0)
        return month;
    return QLatin1String(kMonthNames.at(number - 1)) + QLatin1Char(' ') + parts.at(0);
}

QString usageDayLabel(const QString &date)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    const int number = parts.size() == 3 ? monthNumber(parts.at(1)) : 0;
    bool dayOk = false;
    const int day = number ? parts.at(2).toInt(&dayOk) : 0;
    if (!dayOk || day < 1 || day > 31)
        return date;
    return QLatin1String(kMonthNames.at(number - 1)) + QLatin1Char(' ') + QString::number(day);
}

} // namespace tarvexa
