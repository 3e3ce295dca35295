#pragma once

#include "settings/usage_columns.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

class MessageCatalog;

// The usage table of the General page: the monthly report, its columns, which months are
// expanded and the daily reports read for them. Lives as long as the page.
class UsageReport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the General page")
    // Headers of the cost columns; the view adds the month column before and the total after.
    Q_PROPERTY(QStringList columnHeaders READ columnHeaders NOTIFY reportChanged)
    Q_PROPERTY(bool hasMonths READ hasMonths NOTIFY reportChanged)
    // What the table shows, top to bottom; each a map with "type": "month" (with "month",
    // "label", "cells" ending with the total, "expanded"), "day" ("label", "cells"), "loading"
    // or "empty" (one row across the table).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // Cost per month and model for the chart beside the table (see usageChart).
    Q_PROPERTY(QVariantMap chart READ chart NOTIFY reportChanged)
public:
    // Reads the daily report of one month (YYYY-MM); throws on failure.
    using DailyLoader = std::function<QCoro::Task<QJsonObject>(QString month)>;

    explicit UsageReport(QObject *parent = nullptr);

    void setDailyLoader(DailyLoader loader) { m_loader = std::move(loader); }
    // Labels, money and headers in the catalog's language, redrawn when it or the formats change.
    void setCatalog(MessageCatalog *catalog);
    void setReport(const QJsonObject &monthly);
    const QJsonObject &report() const { return m_report; }
    const QList<UsageColumn> &columns() const { return m_columns; }

    QStringList columnHeaders() const;
    bool hasMonths() const;
    QVariantList rows() const { return m_rows; }
    QVariantMap chart() const { return m_chart; }
    bool isExpanded(const QString &month) const { return m_expanded.contains(month); }
    bool isLoadingDays(const QString &month) const { return m_loading.contains(month); }

    // The expand button of a month row.
    Q_INVOKABLE void toggle(const QString &month);

Q_SIGNALS:
    void reportChanged();
    void rowsChanged();

private:
    QCoro::Task<void> loadDays(QString month);
    void rebuildRows();
    void redrawTexts();

    DailyLoader m_loader;
    QPointer<MessageCatalog> m_catalog;
    QJsonObject m_report;
    QList<UsageColumn> m_columns;
    QSet<QString> m_expanded;
    QSet<QString> m_loading;
    QHash<QString, QJsonObject> m_days;
    QVariantList m_rows;
    QVariantMap m_chart;
};

} // namespace tarvexa
