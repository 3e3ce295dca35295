/*
 * Shapes one row change for realtime clients: changeData builds what is sent and filterableRecord
 * picks the row that filters test, and both pass a deleted row through keyOnly, so a filter sees
 * just the columns the client receives.
 */
#include "realtime/change_payload.h"

#include "core/table_catalog.h"

#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

QJsonObject keyOnly(const TableInfo &table, const QJsonObject &row)
{
    if (table.fullOldRecord)
        return row;
    QJsonObject key;
    // With the key `id`, {id: 7, subject: "x"} becomes {id: 7}.
    for (const QString &column : table.primaryKey)
        key.insert(column, row.value(column));
    return key;
}

} // namespace

QJsonObject changeData(const TableInfo &table, const QString &type, const QJsonObject &record,
                       const QJsonObject &oldRecord, const QString &commitTimestamp)
{
    QJsonArray columns;
    for (const ColumnInfo &column : table.columns)
        columns.append(QJsonObject{{QStringLiteral("name"), column.name}, {QStringLiteral("type"), column.pgType}});
    QJsonObject data{{QStringLiteral("schema"), QStringLiteral("public")},
                     {QStringLiteral("table"), table.name},
                     {QStringLiteral("commit_timestamp"), commitTimestamp},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("errors"), QJsonValue::Null}};
    // INSERT carries only `record`, DELETE only `old_record`, UPDATE both.
    if (type != QStringLiteral("DELETE"))
        data.insert(QStringLiteral("record"), record);
    if (type != QStringLiteral("INSERT"))
        data.insert(QStringLiteral("old_record"), keyOnly(table, oldRecord));
    return data;
}

QJsonObject filterableRecord(const TableInfo &table, const QString &type, const QJsonObject &record,
                             const QJsonObject &oldRecord)
{
    // On a key-only row, a DELETE filter on a non-key column finds no value and never matches.
    return type == QStringLiteral("DELETE") ? keyOnly(table, oldRecord) : record;
}

} // namespace tarvexa::sandbox
