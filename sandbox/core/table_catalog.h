#pragma once

#include <QJsonObject>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlRecord;

namespace tarvexa::sandbox {

// How a column's value travels as JSON. SQLite stores booleans as 0/1 and lists/objects as
// JSON text; the catalog is what turns them back into the JSON types the client expects.
enum class ColumnKind { Text, Integer, Boolean, Json, Timestamp, Blob };

struct ColumnInfo
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    bool notNull = false;
    QString defaultSql;   // SQL expression for DEFAULT, empty for none
    QString pgType;       // Postgres type name reported by realtime ("text", "int8", "bool", "jsonb", "timestamptz", "_text")
};

struct ForeignKey
{
    QString name;         // constraint name, e.g. "email_tags_tag_id_fkey"
    QString column;       // local column
    QString refTable;
    QString refColumn;
    QString onDelete;     // "CASCADE", "SET NULL" or empty
};

struct UniqueConstraint
{
    QString name;         // e.g. "email_tags_email_id_tag_id_key"
    QStringList columns;
};

// Which rows of a table one user may see and write (imitating Supabase row-level security).
// Exactly one of the forms applies:
//  - ownerColumn: the row's column equals the user identifier (the e-mail address);
//  - via: the row's viaColumn points at viaTable.viaKey whose row the user owns;
//  - readableByAll: every signed-in user reads every row (no writes through the table API);
//  - custom: an SQL condition (shared_board_emails: the user can see the shared board).
struct OwnerScope
{
    QString ownerColumn;
    QString viaColumn;
    QString viaTable;
    QString viaKey;
    bool readableByAll = false;
    bool custom = false;
};

// An SQL condition plus its positional bind values.
struct SqlCondition
{
    QString sql;
    QVariantList binds;
};

struct TableInfo
{
    QString name;
    bool exposed = false;           // part of the public table API (/rest/v1) and realtime
    QList<ColumnInfo> columns;
    QStringList primaryKey;
    QList<UniqueConstraint> uniques;
    QList<ForeignKey> foreignKeys;
    OwnerScope owner;
    bool fullOldRecord = false;     // realtime deletes carry the whole old row, not its key
    QStringList indexSql;           // extra CREATE INDEX statements
    QHash<QString, qsizetype> columnIndex; // name -> position in `columns` (filled by the catalog)

    const ColumnInfo *column(const QString &name) const;
    bool hasColumn(const QString &name) const { return column(name) != nullptr; }
    QStringList columnNames() const;
    QString primaryKeyConstraintName() const { return name + QStringLiteral("_pkey"); }
};

// The one description of the sandbox's schema, read from schema.sql (compiled in). The DDL is
// generated from it, so the REST layer, realtime and the backend see exactly the tables that exist.
class TableCatalog
{
public:
    static const TableCatalog &instance();

    const QList<TableInfo> &tables() const { return m_tables; }
    const TableInfo *table(const QString &name) const;
    QStringList exposedTableNames() const;

    // CREATE TABLE / CREATE INDEX statements, in dependency order.
    QStringList ddl() const;

    // Rows the user may see: an SQL condition over `qualifier` (the table name or an alias used in
    // the FROM clause). Empty sql means "no restriction" (readableByAll).
    static SqlCondition rowScope(const TableInfo &table, const QString &userId, const QString &qualifier = {});

    // SQLite value -> JSON value of the column's kind.
    static QJsonValue toJson(const ColumnInfo &column, const QVariant &value);
    // One SQL record (columns named as in the table) -> JSON object; columns not in the table are
    // passed through as text/number.
    static QJsonObject recordToJson(const TableInfo &table, const QSqlRecord &record);

    // JSON value -> SQLite value for the column. On a value that does not fit the kind, returns
    // false and sets `error` to the Postgres wording, e.g. `invalid input syntax for type bigint: "x"`.
    static bool toSql(const ColumnInfo &column, const QJsonValue &value, QVariant *out, QString *error);

    // Expression that yields a random UUID v4 text in SQLite (used as the id default).
    static QString uuidDefaultSql();
    // Expression that yields the current UTC time as ISO 8601 text with milliseconds.
    static QString nowDefaultSql();

private:
    TableCatalog();
    QList<TableInfo> m_tables;
};

QString columnKindName(ColumnKind kind);   // "text", "integer", "boolean", "json", "timestamp", "blob"

} // namespace tarvexa::sandbox
