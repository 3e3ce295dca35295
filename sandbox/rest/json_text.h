#pragma once

#include "core/table_catalog.h"

#include <QByteArray>
#include <QStringView>
#include <QVariant>

namespace tarvexa::sandbox {

// Direct JSON text for large reads: building QJsonObjects for ten thousand rows costs more than
// the query itself.
void appendJsonString(QByteArray &out, QStringView text);
void appendJsonValue(QByteArray &out, ColumnKind kind, const QVariant &value);

} // namespace tarvexa::sandbox
