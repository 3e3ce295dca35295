#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox {

class SandboxDatabase;
struct TableInfo;

// Whether a user could read a row through the table interface: the realtime service filters
// change events by the same row-level rules. An empty userId (anonymous) sees nothing.
bool userMaySeeRow(SandboxDatabase &database, const TableInfo &table, const QString &userId, const QJsonObject &row);

} // namespace tarvexa::sandbox
