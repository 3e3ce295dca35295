#pragma once

#include "core/table_catalog.h"
#include "rest/preferences.h"
#include "rest/row_filter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace tarvexa::sandbox {

class ChangeFeed;
class SandboxDatabase;
struct SelectList;

// Writes one table for one signed-in user, imitating row-level security: inserts get the
// caller as owner, updates and deletes touch only the caller's rows, and no write may leave a
// row the caller could not see. Database failures come out as PostgREST errors. The caller runs
// each request in one transaction; the change feed reports the rows after it commits.
class TableWriter
{
public:
    TableWriter(SandboxDatabase &database, ChangeFeed *feed, const TableInfo &table, const QString &userId);

    struct Outcome
    {
        QList<QJsonObject> rows;   // rows as written (what `return=representation` shows)
        bool inserted = false;     // at least one row was new
    };

    Outcome insert(const QJsonValue &body, Preferences::Resolution resolution, const QStringList &onConflict);
    Outcome update(const QJsonValue &body, const QList<RowFilter> &filters);
    Outcome remove(const QList<RowFilter> &filters);

    // The rows cut down to the selected columns (embeds are not served on writes).
    static QJsonArray project(const TableInfo &table, const SelectList &select, const QList<QJsonObject> &rows);

private:
    QJsonObject checkedValues(const QJsonObject &object, bool forInsert) const;
    void requireWritable() const;
    void requireVisible(const QList<QJsonObject> &rows) const;
    void raiseVersion(const QList<QJsonObject> &rows) const;
    [[noreturn]] void rethrow(const std::exception &error, const QJsonObject &values) const;

    SandboxDatabase &m_database;
    ChangeFeed *m_feed;
    const TableInfo &m_table;
    QString m_userId;
};

} // namespace tarvexa::sandbox
