/*
 * Decides whether a user may read one row given as JSON, trying the cheap answers first: no user,
 * a table readable by all, then a plain owner column. Other rules are left to SQL, run over the
 * given values instead of the stored row.
 */
#include "realtime/row_visibility.h"

#include "core/change_feed.h"
#include "core/sandbox_database.h"
#include "core/table_catalog.h"

#include <QSqlQuery>

namespace tarvexa::sandbox {

bool userMaySeeRow(SandboxDatabase &database, const TableInfo &table, const QString &userId, const QJsonObject &row)
{
    if (userId.isEmpty())
        return false;
    const OwnerScope &owner = table.owner;
    if (owner.readableByAll)
        return true;
    if (!owner.ownerColumn.isEmpty())
        return row.value(owner.ownerColumn).toString() == userId;

    // Other rules are SQL over the row's columns: evaluate them on a one-row derived table that
    // holds the changed row, which also works after a DELETE.
    const QString alias = QStringLiteral("changed_row");
    QStringList columns;
    QVariantList binds;
    for (const ColumnInfo &column : table.columns) {
        QVariant value;
        // A value that cannot be converted is bound as NULL, which keeps the number of binds equal
        // to the number of placeholders.
        if (!TableCatalog::toSql(column, row.value(column.name), &value, nullptr))
            value = QVariant();
        columns.append(QStringLiteral("? AS \"%1\"").arg(column.name));
        binds.append(value);
    }
    const SqlCondition scope = TableCatalog::rowScope(table, userId, alias);
    // The rule's binds go last because its placeholders stand in the WHERE clause, after those of
    // the columns.
    binds.append(scope.binds);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT %1) AS \"%2\" WHERE %3")
                            .arg(columns.join(QStringLiteral(", ")), alias,
                                 scope.sql.isEmpty() ? QStringLiteral("1") : scope.sql);
    try {
        QSqlQuery query = database.exec(sql, binds);
        return query.next() && query.value(0).toLongLong() > 0;
    } catch (const std::exception &) {
        // A rule that cannot be evaluated hides the row.
        return false;
    }
}

} // namespace tarvexa::sandbox
