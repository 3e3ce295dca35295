#pragma once

#include "core/table_catalog.h"
#include "rest/row_filter.h"

namespace tarvexa::sandbox {

// The SQL form of parsed horizontal filters over one catalog table. Column names are checked
// against the catalog (42703) and every operand is converted to the column's kind (22P02) and
// bound, never spliced into the statement.
SqlCondition filterCondition(const TableInfo &table, const QList<RowFilter> &filters, const QString &qualifier);

// Joins conditions with AND, skipping empty ones; empty result when all are empty.
SqlCondition allOf(const QList<SqlCondition> &conditions);

QString quotedIdentifier(const QString &name);

} // namespace tarvexa::sandbox
