#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox {

struct TableInfo;

// The `data` of a postgres_changes push. Tables here have no REPLICA IDENTITY FULL, so the old
// record carries only the primary key, as on the hosted service.
QJsonObject changeData(const TableInfo &table, const QString &type, const QJsonObject &record,
                       const QJsonObject &oldRecord, const QString &commitTimestamp);

// The record a binding filter is evaluated on: the new row, or for DELETE the key-only old row.
QJsonObject filterableRecord(const TableInfo &table, const QString &type, const QJsonObject &record,
                             const QJsonObject &oldRecord);

} // namespace tarvexa::sandbox
