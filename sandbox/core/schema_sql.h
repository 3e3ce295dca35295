#pragma once

#include "core/table_catalog.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

// Reads the schema in the small PostgreSQL dialect described at the top of schema.sql into table
// descriptions, in file order. Nullopt with one line in `error` (naming the table) on anything
// the dialect does not have.
std::optional<QList<TableInfo>> parseSchemaSql(const QString &sql, QString *error);

} // namespace tarvexa::sandbox
