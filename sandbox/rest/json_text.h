#pragma once

#include "core/table_catalog.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tarvexa::sandbox {

class SqliteRows;

// Direct JSON text for large reads: building QJsonObjects for ten thousand rows costs more than
// the query itself.
void appendJsonString(QByteArray &out, QByteArrayView utf8);
// The current row's column as JSON of the column's kind.
void appendJsonValue(QByteArray &out, ColumnKind kind, const SqliteRows &rows, int column);

} // namespace tarvexa::sandbox
