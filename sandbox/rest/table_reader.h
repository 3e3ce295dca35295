#pragma once

#include "core/table_catalog.h"

#include <QByteArray>
#include <QString>

namespace tarvexa::sandbox {

class SandboxDatabase;
struct TableQuery;

// Reads one table for one caller: row scope, filters, order, paging and one level of
// embedding, answered as JSON text.
class TableReader
{
public:
    // An empty userId is the anonymous role, which sees no rows.
    TableReader(SandboxDatabase &database, const TableInfo &table, const QString &userId);

    struct Page
    {
        QByteArray json;   // a JSON array
        qint64 rows = 0;
    };

    Page read(const TableQuery &query) const;
    qint64 count(const TableQuery &query) const;

    // The caller's row scope over `qualifier`; "0" (nothing) for the anonymous role.
    static SqlCondition scope(const TableInfo &table, const QString &userId, const QString &qualifier);

private:
    SqlCondition where(const TableQuery &query) const;

    SandboxDatabase &m_database;
    const TableInfo &m_table;
    QString m_userId;
};

} // namespace tarvexa::sandbox
