/*
 * Carries out inserts, upserts, updates and deletes on one table for one user, and turns database
 * failures into PostgREST-style errors. A write first needs a signed-in caller and an ownership
 * policy, then has its values and tag rules checked, then reaches the database. Updates and
 * deletes are limited by the caller's row scope joined with the filters, while inserts rely on the
 * owner column or on a check of the written rows. Version counters are raised last, so a refused
 * write notifies nobody. RestError is not a std::exception, so it passes through the catch blocks
 * here unchanged.
 */
#include "rest/table_writer.h"

#include "core/change_feed.h"
#include "core/sandbox_database.h"
#include "rest/filter_condition.h"
#include "rest/rest_error.h"
#include "rest/select_list.h"
#include "rest/table_reader.h"
#include "rest/tag_rules.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace tarvexa::sandbox {

namespace {

// Which notification counter a write to a table raises, so that other devices refresh.
QString versionColumnFor(const QString &table)
{
    if (table == QStringLiteral("emails"))
        return QStringLiteral("emails_version");
    if (table == QStringLiteral("suggestions") || table == QStringLiteral("suggestion_emails"))
        return QStringLiteral("suggestions_version");
    if (table == QStringLiteral("user_states"))
        return QStringLiteral("user_state_version");
    // Empty means the table has no counter, and raiseVersion then does nothing.
    return {};
}

// Renders a value for the "Key (...)=(...)" details: booleans as t or f, and a missing value as
// null. Arrays and objects give an empty text.
QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("t") : QStringLiteral("f");
    // 17 significant digits are enough to tell any two doubles apart; whole numbers stay short, so
    // 42 gives "42".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QString();
}

// "UNIQUE constraint failed: email_tags.email_id, email_tags.tag_id" → the column names.
QStringList failedColumns(const QString &driverText)
{
    QStringList columns;
    const qsizetype colon = driverText.indexOf(u':');
    // A text without a colon names no columns, as with SQLite's "FOREIGN KEY constraint failed".
    if (colon < 0)
        return columns;
    for (const QString &part : driverText.mid(colon + 1).split(u',')) {
        const QString qualified = part.trimmed();
        // With no dot, indexOf gives -1 and mid(0) keeps the whole name.
        columns.append(qualified.mid(qualified.indexOf(u'.') + 1));
    }
    return columns;
}

// Compares column names as sets: (tag_id, email_id) matches a key declared as (email_id, tag_id),
// but email_id alone does not, because the sizes must agree too.
bool isUniqueTarget(const TableInfo &table, const QStringList &columns)
{
    const auto sameSet = [&](const QStringList &other) {
        return other.size() == columns.size()
               && std::all_of(other.begin(), other.end(), [&](const QString &c) { return columns.contains(c); });
    };
    if (sameSet(table.primaryKey))
        return true;
    return std::any_of(table.uniques.begin(), table.uniques.end(),
                       [&](const UniqueConstraint &unique) { return sameSet(unique.columns); });
}

// 401 tells an anonymous caller that signing in may help; 403 tells a signed-in one that the table
// itself is closed to writes.
RestError permissionDenied(const TableInfo &table, bool anonymous)
{
    return {anonymous ? 401 : 403, QStringLiteral("42501"),
            QStringLiteral("permission denied for table %1").arg(table.name), {}, {}};
}

} // namespace

TableWriter::TableWriter(SandboxDatabase &database, ChangeFeed *feed, const TableInfo &table, const QString &userId)
    : m_database(database), m_feed(feed), m_table(table), m_userId(userId)
{
}

// A table is writable when its rows can be tied to a user, either by an owner column of its own or
// through another column. Tables with neither refuse writes from everyone.
void TableWriter::requireWritable() const
{
    const OwnerScope &owner = m_table.owner;
    const bool hasPolicy = !owner.ownerColumn.isEmpty() || !owner.viaColumn.isEmpty();
    if (m_userId.isEmpty() || !hasPolicy)
        throw permissionDenied(m_table, m_userId.isEmpty());
}

// Returns the body's values in their JSON form; the conversion to SQL is a trial that rejects bad
// input before anything is written, and its result is dropped.
QJsonObject TableWriter::checkedValues(const QJsonObject &object, bool forInsert) const
{
    QJsonObject values;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const ColumnInfo *column = m_table.column(it.key());
        if (!column)
            throw RestError::unknownBodyColumn(m_table.name, it.key());
        QVariant converted;
        QString message;
        if (!TableCatalog::toSql(*column, it.value(), &converted, &message))
            throw RestError::invalidInput(message);
        values.insert(it.key(), it.value());
    }
    const QString &ownerColumn = m_table.owner.ownerColumn;
    if (!ownerColumn.isEmpty()) {
        // A caller may name themselves as owner but nobody else. A null or a number also fails,
        // since toString gives an empty text for it and m_userId is not empty after
        // requireWritable.
        if (values.contains(ownerColumn) && values.value(ownerColumn).toString() != m_userId)
            throw RestError::rowLevelSecurity(m_table.name, false);
        // Inserts get the owner filled in when the body leaves it out. Updates do not need it,
        // since their row scope already limits them to the caller's rows.
        if (forInsert)
            values.insert(ownerColumn, m_userId);
    }
    return values;
}

// The WITH CHECK half of the policies: a written row must be one the caller can read.
void TableWriter::requireVisible(const QList<QJsonObject> &rows) const
{
    // Tables owned through another column go on to the check below, because the values alone do
    // not show whether the caller may reach the row they point to.
    if (!m_table.owner.ownerColumn.isEmpty() || rows.isEmpty())
        return;   // enforced on the values already
    // Looks each written row up again by primary key within the caller's scope; a count of 0 means
    // the write put it out of the caller's reach.
    for (const QJsonObject &row : rows) {
        QList<SqlCondition> parts{TableReader::scope(m_table, m_userId, m_table.name)};
        for (const QString &key : m_table.primaryKey) {
            QVariant value;
            TableCatalog::toSql(*m_table.column(key), row.value(key), &value, nullptr);
            parts.append({quotedIdentifier(m_table.name) + u'.' + quotedIdentifier(key) + QStringLiteral(" = ?"), {value}});
        }
        const SqlCondition where = allOf(parts);
        if (m_database.count(m_table.name, where.sql, where.binds) == 0)
            throw RestError::rowLevelSecurity(m_table.name, false);
    }
}

// Raises the counter once per request, however many rows were written. An update that matched
// nothing, or an insert whose rows were all ignored as duplicates, leaves it alone.
void TableWriter::raiseVersion(const QList<QJsonObject> &rows) const
{
    const QString column = versionColumnFor(m_table.name);
    if (rows.isEmpty() || column.isEmpty() || !m_feed)
        return;
    try {
        m_feed->bumpVersion(m_userId, column);
    } catch (const std::exception &error) {
        rethrow(error, {});
    }
}

// Each path through this method throws, so code after a catch block that calls it does not run on
// failure. The values are those of the failed write and serve to fill in the error details;
// callers with none pass an empty object.
void TableWriter::rethrow(const std::exception &error, const QJsonObject &values) const
{
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    // Anything but a database error is answered as invalid input with status 400.
    if (!database)
        throw RestError{400, QStringLiteral("22P02"), QString::fromUtf8(error.what()), {}, {}};
    const QStringList columns = failedColumns(database->driverText());
    if (database->isUniqueViolation()) {
        // The primary key is the fallback name; a unique constraint replaces it when its columns
        // match the reported ones in the same order.
        QString name = m_table.primaryKeyConstraintName();
        for (const UniqueConstraint &unique : m_table.uniques) {
            if (unique.columns == columns)
                name = unique.name;
        }
        QStringList shown;
        for (const QString &column : columns)
            shown.append(valueText(values.value(column)));
        // For email_id 5 and tag_id 2 the details read "Key (email_id, tag_id)=(5, 2) already
        // exists." Both texts go into one arg call, so a "%1" inside a value is not taken for a
        // placeholder.
        throw RestError{409, QStringLiteral("23505"),
                        QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(name),
                        QStringLiteral("Key (%1)=(%2) already exists.").arg(columns.join(QStringLiteral(", ")),
                                                                           shown.join(QStringLiteral(", "))),
                        {}};
    }
    if (database->isForeignKeyViolation()) {
        // SQLite does not name the broken key; find the first reference that points nowhere.
        for (const ForeignKey &key : m_table.foreignKeys) {
            const QJsonValue value = values.value(key.column);
            // A null reference cannot break a foreign key, and a column missing from the write
            // cannot be the one to report.
            if (value.isUndefined() || value.isNull())
                continue;
            if (m_database.count(key.refTable, quotedIdentifier(key.refColumn) + QStringLiteral(" = ?"),
                                 {value.toVariant()})
                == 0) {
                throw RestError{409, QStringLiteral("23503"),
                                QStringLiteral("insert or update on table \"%1\" violates foreign key constraint \"%2\"")
                                    .arg(m_table.name, key.name),
                                QStringLiteral("Key (%1)=(%2) is not present in table \"%3\".")
                                    .arg(key.column, valueText(value), key.refTable),
                                {}};
            }
        }
        // Reached when no written value points nowhere, as on a delete: it passes no values, so
        // the loop above skips every key.
        throw RestError{409, QStringLiteral("23503"),
                        QStringLiteral("update or delete on table \"%1\" violates a foreign key constraint").arg(m_table.name),
                        {}, {}};
    }
    if (database->isNotNullViolation()) {
        // SQLite reports one column for this failure; value(0) gives an empty name instead of
        // failing if the text held none.
        const QString column = columns.value(0);
        throw RestError{400, QStringLiteral("23502"),
                        QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                            .arg(column, m_table.name),
                        {}, {}};
    }
    throw RestError{500, QStringLiteral("XX000"), database->driverText(), {}, {}};
}

// Accepts one object or an array of them. An empty array writes nothing and gives an empty
// outcome.
TableWriter::Outcome TableWriter::insert(const QJsonValue &body, Preferences::Resolution resolution,
                                         const QStringList &onConflict)
{
    requireWritable();
    QList<QJsonObject> objects;
    if (body.isObject()) {
        objects.append(body.toObject());
    } else if (body.isArray()) {
        // All items are collected before the first write, so one item that is not an object
        // refuses the whole body with no row stored.
        for (const QJsonValue &item : body.toArray()) {
            if (!item.isObject())
                throw RestError{400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"), {}, {}};
            objects.append(item.toObject());
        }
    } else {
        throw RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    }

    // Without on_conflict the primary key decides what counts as a duplicate. The target matters
    // and is checked when a resolution is asked for; a plain insert leaves duplicates to the
    // database's own constraints.
    const QStringList conflict = onConflict.isEmpty() ? m_table.primaryKey : onConflict;
    if (resolution != Preferences::Resolution::None) {
        for (const QString &column : conflict) {
            if (!m_table.hasColumn(column))
                throw RestError::unknownColumn(m_table.name, column);
        }
        if (!isUniqueTarget(m_table, conflict)) {
            throw RestError{400, QStringLiteral("42P10"),
                            QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT specification"),
                            {}, {}};
        }
    }

    Outcome outcome;
    for (const QJsonObject &object : objects) {
        const QJsonObject values = checkedValues(object, true);
        // Kept outside the try block, so its errors reach the caller as thrown and are not mapped
        // by rethrow.
        checkTagInsert(m_table, values);
        try {
            bool exists = false;
            // An object that lacks one of the conflict columns cannot be matched to a stored row
            // and is treated as new: merging on id with a body that has no id is a plain insert.
            if (resolution != Preferences::Resolution::None
                && std::all_of(conflict.begin(), conflict.end(), [&](const QString &c) { return values.contains(c); })) {
                QList<SqlCondition> keyParts;
                for (const QString &column : conflict) {
                    QVariant value;
                    TableCatalog::toSql(*m_table.column(column), values.value(column), &value, nullptr);
                    keyParts.append({quotedIdentifier(m_table.name) + u'.' + quotedIdentifier(column) + QStringLiteral(" = ?"),
                                     {value}});
                }
                const SqlCondition key = allOf(keyParts);
                // Counted without the caller's scope first, so that a row belonging to someone
                // else is noticed. If the scoped count below is then 0, the object is refused,
                // even under IgnoreDuplicates, and the other user's row is not overwritten.
                exists = m_database.count(m_table.name, key.sql, key.binds) > 0;
                if (exists) {
                    const SqlCondition visible = allOf({key, TableReader::scope(m_table, m_userId, m_table.name)});
                    if (m_database.count(m_table.name, visible.sql, visible.binds) == 0)
                        throw RestError::rowLevelSecurity(m_table.name, false);
                }
            }
            // Skipped objects are left out of the outcome, so the rows hold what was written and
            // not what was sent.
            if (exists && resolution == Preferences::Resolution::IgnoreDuplicates)
                continue;
            const QJsonObject row = exists ? m_database.upsert(m_table.name, values, conflict)
                                           : m_database.insert(m_table.name, values);
            // One new row is enough: a merge into an existing row followed by a fresh insert gives
            // inserted = true with two rows.
            outcome.inserted = outcome.inserted || !exists;
            outcome.rows.append(row);
        } catch (const std::exception &error) {
            rethrow(error, values);
        }
    }
    requireVisible(outcome.rows);
    raiseVersion(outcome.rows);
    return outcome;
}

// A missing filter is refused before anything else, so a request cannot change all of the caller's
// rows by accident.
TableWriter::Outcome TableWriter::update(const QJsonValue &body, const QList<RowFilter> &filters)
{
    if (filters.isEmpty())
        throw RestError::unfilteredWrite("UPDATE");
    if (!body.isObject())
        throw RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    requireWritable();
    const QJsonObject values = checkedValues(body.toObject(), false);
    // Rows outside the caller's scope simply do not match, so they are left untouched and raise no
    // error.
    const SqlCondition where = allOf({TableReader::scope(m_table, m_userId, m_table.name),
                                      filterCondition(m_table, filters, m_table.name)});
    // Gets the same condition as the update and must run before it, while the matched rows still
    // hold their old values.
    checkTagChange(m_database, m_table, values, where.sql, where.binds);
    Outcome outcome;
    try {
        outcome.rows = m_database.update(m_table.name, values, where.sql, where.binds);
    } catch (const std::exception &error) {
        rethrow(error, values);
    }
    // An update can move a row to a parent the caller cannot reach, which the condition above does
    // not catch because it looks at the old values.
    requireVisible(outcome.rows);
    raiseVersion(outcome.rows);
    return outcome;
}

// Follows the same order as update but has no visibility check at the end, since the removed rows
// can no longer be looked up.
TableWriter::Outcome TableWriter::remove(const QList<RowFilter> &filters)
{
    if (filters.isEmpty())
        throw RestError::unfilteredWrite("DELETE");
    requireWritable();
    const SqlCondition where = allOf({TableReader::scope(m_table, m_userId, m_table.name),
                                      filterCondition(m_table, filters, m_table.name)});
    checkTagChange(m_database, m_table, {}, where.sql, where.binds);
    Outcome outcome;
    try {
        outcome.rows = m_database.remove(m_table.name, where.sql, where.binds);
    } catch (const std::exception &error) {
        rethrow(error, {});
    }
    raiseVersion(outcome.rows);
    return outcome;
}

// Shapes written rows to the select list for the response.
QJsonArray TableWriter::project(const TableInfo &table, const SelectList &select, const QList<QJsonObject> &rows)
{
    QJsonArray out;
    const bool all = select.selectsAll();
    for (const QJsonObject &row : rows) {
        // With "*" the full row is the base and named fields are added to it, so "*,label:name"
        // returns every column plus label. Otherwise the object starts empty and holds the named
        // fields alone.
        QJsonObject shown = all ? row : QJsonObject();
        for (const SelectField &field : select.fields) {
            if (field.column == QStringLiteral("*"))
                continue;
            if (!table.hasColumn(field.column))
                throw RestError::unknownColumn(table.name, field.column);
            shown.insert(field.outputName(), row.value(field.column));
        }
        out.append(shown);
    }
    return out;
}

} // namespace tarvexa::sandbox
