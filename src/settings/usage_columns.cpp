/*
 * Decides which cost columns a monthly report needs and turns the usage records of one month or
 * day into a row of cell texts. selectUsageColumns goes over the whole report first, and its list
 * is then handed to usageRowCells for each row, so that the rows line up with one another and with
 * the headers. Cells and totals share one test of what is shown. Labels that cannot be read as a
 * date are passed through unchanged.
 */
#include "settings/usage_columns.h"

#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "settings/model_price_table.h"

#include <QJsonArray>
#include <QJsonValue>

#include <array>

namespace tarvexa {

namespace {


// A cell shows a cost where the period has a record for the model, and for the kinds other
// than base only when that kind was used.
bool cellShown(const QJsonObject &models, const UsageColumn &column)
{
    if (!models.contains(column.model))
        return false;
    // A base cell with a record but no counts still shows a zero cost when the model is priced,
    // while an agent cell without agent counts shows a dash.
    return column.kind == UsageKind::Base || hasUsage(models.value(column.model).toObject(), column.kind);
}

DisplayConventions conventionsOf(const MessageCatalog *catalog)
{
    return catalog ? catalog->formats()->conventions() : DisplayConventions();
}

// 1-12 from the "MM" part, 0 when it is no month.
int monthNumber(const QString &text)
{
    bool ok = false;
    const int month = text.toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 0;
}

} // namespace

QString UsageColumn::header(const MessageCatalog *catalog) const
{
    const QString name = ModelPriceTable::displayName(model);
    auto prefixed = [&](const char *key, QLatin1StringView english) {
        return catalog ? catalog->t(QLatin1String(key), {{QStringLiteral("name"), name}}) : english + name;
    };
    switch (kind) {
    case UsageKind::Base:
        return name;
    case UsageKind::Agent:
        return prefixed("settings.agentUsageColumn", QLatin1StringView("Agent: "));
    case UsageKind::Autopilot:
        return prefixed("settings.autopilotUsageColumn", QLatin1StringView("Autopilot: "));
    case UsageKind::Triage:
        break;
    }
    return prefixed("settings.triageUsageColumn", QLatin1StringView("Triage: "));
}

QList<UsageColumn> selectUsageColumns(const QJsonObject &monthlyReport)
{
    const QJsonArray models = monthlyReport.value(QLatin1String("models")).toArray();
    const QJsonArray months = monthlyReport.value(QLatin1String("months")).toArray();
    QList<UsageColumn> columns;
    // The kind is the outer loop, so the base columns come before the first agent column: models A
    // and B, both used in both kinds, give A base, B base, A agent, B agent.
    for (UsageKind kind : kUsageKinds) {
        for (const QJsonValue &model : models) {
            const QString id = model.toString();
            for (const QJsonValue &month : months) {
                const QJsonObject records = month.toObject().value(QLatin1String("models")).toObject();
                if (hasUsage(records.value(id).toObject(), kind)) {
                    columns.append({id, kind});
                    // One month with usage is enough; going on would add the same column again for
                    // each further month.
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
        // The same test as for the cells, so a column that shows a dash adds nothing. The costs
        // are summed unrounded: 0.004 and 0.004 make 0.008.
        if (cellShown(models, column))
            total += usageCost(models.value(column.model).toObject(), column.model, column.kind).value_or(0);
    }
    return total;
}

QStringList usageRowCells(const QJsonObject &models, const QList<UsageColumn> &columns,
                          const MessageCatalog *catalog)
{
    QStringList cells;
    for (const UsageColumn &column : columns) {
        cells << (cellShown(models, column)
                      ? formatCost(usageCost(models.value(column.model).toObject(), column.model, column.kind), catalog)
                      : QStringLiteral("-"));
    }
    cells << formatCost(usageRowTotal(models, columns), catalog);
    return cells;
}

QString usageMonthLabel(const QString &month, const MessageCatalog *catalog)
{
    const QStringList parts = month.split(QLatin1Char('-'));
    // "2025-13" gives number 0, so the year is not parsed, yearOk stays false and the text comes
    // back as it was.
    const int number = parts.size() == 2 ? monthNumber(parts.at(1)) : 0;
    bool yearOk = false;
    const int year = number ? parts.at(0).toInt(&yearOk) : 0;
    if (!yearOk)
        return month;
    return formatMonthOfYear(year, number, conventionsOf(catalog));
}

QString usageDayLabel(const QString &date, const MessageCatalog *catalog)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    const int number = parts.size() == 3 ? monthNumber(parts.at(1)) : 0;
    bool dayOk = false;
    const int day = number ? parts.at(2).toInt(&dayOk) : 0;
    if (!dayOk || day < 1 || day > 31)
        return date;
    // The range test above lets "2025-02-30" through and QDate then rejects it. A year that is no
    // number reads as 0, which QDate rejects too.
    const QDate shown(parts.at(0).toInt(), number, day);
    return shown.isValid() ? formatShortDate(shown, conventionsOf(catalog)) : date;
}

} // namespace tarvexa
