#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace tarvexa {

// One language's texts, flattened: "group.key" or "group.subgroup.key" → QString, or
// QStringList for lists of alternative phrases.
using CatalogTable = QHash<QString, QVariant>;

// Reads a table stored as JSON, nested objects of groups (and sub-groups) whose leaves are
// strings or arrays of strings. Any other shape is refused as a whole, with `error` set, so a
// damaged file cannot replace texts with garbage.
CatalogTable readCatalogTable(const QString &path, QString *error);

} // namespace tarvexa
