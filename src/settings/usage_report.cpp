/*
 * Holds the state behind the usage table and its chart and renews what the view reads after a
 * change. setReport fixes the columns, and redrawTexts then renews the chart, emits reportChanged
 * and calls rebuildRows, which derives the whole row list from the report, the expanded months,
 * the running reads and the days already read. toggle changes the expansion and starts loadDays
 * when a month's days are neither held nor on their way.
 */
#include "settings/usage_report.h"

#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "settings/settings_log.h"
#include "settings/usage_chart.h"

#include <QJsonArray>
#include <QPointer>
#include <QVariantMap>

namespace tarvexa {

UsageReport::UsageReport(QObject *parent)
    : QObject(parent)
{
}

void UsageReport::setCatalog(MessageCatalog *catalog)
{
    if (m_catalog == catalog)
        return;
    // A catalog destroyed in the meantime is already null here, as m_catalog is a QPointer. One
    // that still lives must be let go, or its changes would go on redrawing this report.
    if (m_catalog) {
        disconnect(m_catalog, nullptr, this, nullptr);
        disconnect(m_catalog->formats(), nullptr, this, nullptr);
    }
    m_catalog = catalog;
    if (catalog) {
        connect(catalog, &MessageCatalog::localeChanged, this, &UsageReport::redrawTexts);
        connect(catalog->formats(), &DisplayFormats::changed, this, &UsageReport::redrawTexts);
    }
    redrawTexts();
}

void UsageReport::setReport(const QJsonObject &monthly)
{
    m_report = monthly;
    m_columns = selectUsageColumns(monthly);
    redrawTexts();
}

void UsageReport::redrawTexts()
{
    m_chart = usageChart(m_report, m_catalog);
    // The headers are not stored but built when read, so this signal is what makes the view fetch
    // them in the new language.
    Q_EMIT reportChanged();
    rebuildRows();
}

QStringList UsageReport::columnHeaders() const
{
    QStringList headers;
    for (const UsageColumn &column : m_columns)
        headers << column.header(m_catalog);
    return headers;
}

bool UsageReport::hasMonths() const
{
    return !m_report.value(QLatin1String("months")).toArray().isEmpty();
}

void UsageReport::toggle(const QString &month)
{
    // remove answers true when the month was expanded, so this call collapses it. Its days stay in
    // m_days, and opening it again needs no read.
    if (m_expanded.remove(month)) {
        rebuildRows();
        return;
    }
    m_expanded.insert(month);
    rebuildRows();
    // A month closed and opened again while its read runs is still in m_loading and starts no
    // second one.
    if (!m_days.contains(month) && !m_loading.contains(month))
        loadDays(month);
}

QCoro::Task<void> UsageReport::loadDays(QString month)
{
    if (!m_loader)
        co_return;
    QPointer<UsageReport> self(this);
    m_loading.insert(month);
    rebuildRows();
    // The local copy keeps the function alive over the wait, even if setDailyLoader replaces
    // m_loader meanwhile.
    DailyLoader loader = m_loader;
    QJsonObject days;
    bool loaded = false;
    try {
        days = co_await loader(month);
        loaded = true;
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to load daily data:" << error.what();
    }
    // The page may have gone while the report was on its way.
    if (!self)
        co_return;
    m_loading.remove(month);
    // After a failure nothing is stored, so the month has no rows beneath it and the next
    // expansion tries again.
    if (loaded)
        m_days.insert(month, days);
    rebuildRows();
}

void UsageReport::rebuildRows()
{
    QVariantList rows;
    for (const QJsonValue &entry : m_report.value(QLatin1String("months")).toArray()) {
        const QJsonObject monthEntry = entry.toObject();
        const QString month = monthEntry.value(QLatin1String("month")).toString();
        const bool expanded = m_expanded.contains(month);
        rows << QVariantMap{
            {QStringLiteral("type"), QStringLiteral("month")},
            {QStringLiteral("month"), month},
            {QStringLiteral("label"), usageMonthLabel(month, m_catalog)},
            {QStringLiteral("cells"), usageRowCells(monthEntry.value(QLatin1String("models")).toObject(), m_columns, m_catalog)},
            {QStringLiteral("expanded"), expanded},
        };
        if (!expanded)
            continue;
        if (m_loading.contains(month)) {
            rows << QVariantMap{{QStringLiteral("type"), QStringLiteral("loading")}};
            continue;
        }
        const auto cached = m_days.constFind(month);
        if (cached == m_days.constEnd())
            continue;
        const QJsonArray days = cached->value(QLatin1String("days")).toArray();
        // An answer without days gets a row of its own, unlike a month whose days are not held,
        // which gets none.
        if (days.isEmpty())
            rows << QVariantMap{{QStringLiteral("type"), QStringLiteral("empty")}};
        for (const QJsonValue &day : days) {
            const QJsonObject dayEntry = day.toObject();
            rows << QVariantMap{
                {QStringLiteral("type"), QStringLiteral("day")},
                {QStringLiteral("label"), usageDayLabel(dayEntry.value(QLatin1String("date")).toString(), m_catalog)},
                {QStringLiteral("cells"), usageRowCells(dayEntry.value(QLatin1String("models")).toObject(), m_columns, m_catalog)},
            };
        }
    }
    m_rows = rows;
    Q_EMIT rowsChanged();
}

} // namespace tarvexa
