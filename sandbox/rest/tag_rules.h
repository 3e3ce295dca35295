#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>

namespace tarvexa::sandbox {

class SandboxDatabase;
struct TableInfo;

// The database's own rules for the `tags` table, beyond its row owner: the system's tags are
// the system's (a user can neither make one nor change or delete one), checked the way a
// trigger raising an exception answers through PostgREST (400, code P0001). Deleting a tag
// takes its `email_tags` links along by the foreign key's ON DELETE CASCADE.
void checkTagInsert(const TableInfo &table, const QJsonObject &values);
// `where` and `binds`: the rows the write would touch (the caller's scope included).
void checkTagChange(SandboxDatabase &db, const TableInfo &table, const QJsonObject &changes, const QString &where,
                    const QVariantList &binds);

} // namespace tarvexa::sandbox
