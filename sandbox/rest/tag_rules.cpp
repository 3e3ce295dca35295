/*
 * Guards that throw a RestError when a write on `tags` would create, alter or delete a system tag;
 * other tables pass untouched. The insert check looks only at the new values, while the change
 * check also counts the stored rows within the write's scope.
 */
#include "rest/tag_rules.h"

#include "core/sandbox_database.h"
#include "rest/rest_error.h"

namespace tarvexa::sandbox {

namespace {

bool isTags(const TableInfo &table)
{
    return table.name == QLatin1String("tags");
}

RestError refused(const QString &message)
{
    return {400, QStringLiteral("P0001"), message, {}, {}};
}

} // namespace

void checkTagInsert(const TableInfo &table, const QJsonObject &values)
{
    if (isTags(table) && values.value(QStringLiteral("is_system_tag")).toBool(false))
        throw refused(QStringLiteral("System tags are created by the system"));
}

void checkTagChange(SandboxDatabase &db, const TableInfo &table, const QJsonObject &changes, const QString &where,
                    const QVariantList &binds)
{
    if (!isTags(table))
        return;
    if (changes.value(QStringLiteral("is_system_tag")).toBool(false))
        throw refused(QStringLiteral("System tags are created by the system"));
    // The parentheses keep an OR in `where` from slipping past the added condition: `a OR b`
    // becomes `(a OR b) AND is_system_tag = 1`.
    const QString touched = where.isEmpty() ? QStringLiteral("is_system_tag = 1")
                                            : u'(' + where + QStringLiteral(") AND is_system_tag = 1");
    if (db.count(QStringLiteral("tags"), touched, binds) > 0)
        throw refused(QStringLiteral("System tags cannot be changed"));
}

} // namespace tarvexa::sandbox
