/*
 * Loads the compiled-in schema once and works from it in two directions: it writes the CREATE
 * statements for SQLite and translates between SQLite values and client JSON. The first call of
 * instance() parses schema.sql or ends the process; the table list does not change afterwards, so
 * table pointers taken from it stay valid. On the way out, rowScope() supplies the condition that
 * limits a query to one user's rows, and recordToJson() converts records column by column through
 * toJson(). On the way in, toSql() checks and converts one value, with the errors worded as
 * Postgres words them.
 */
#include "core/table_catalog.h"

#include "core/schema_sql.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlField>
#include <QSqlRecord>

namespace tarvexa::sandbox {

namespace {

// Quoting lets a name that is also an SQL keyword work as an identifier. The text goes in as it
// is, so the name must not contain a double quote itself.
QString quotedName(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

} // namespace

QString columnKindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return QStringLiteral("text");
    case ColumnKind::Integer: return QStringLiteral("integer");
    case ColumnKind::Boolean: return QStringLiteral("boolean");
    case ColumnKind::Json: return QStringLiteral("json");
    case ColumnKind::Timestamp: return QStringLiteral("timestamp");
    case ColumnKind::Blob: return QStringLiteral("blob");
    }
    // The switch has no default, so a compiler can warn when a new kind is not listed; this line
    // only serves a value outside the enum.
    return QStringLiteral("text");
}

// The pointer leads into `columns`, so it is valid only while that list is left unchanged.
const ColumnInfo *TableInfo::column(const QString &columnName) const
{
    // Once the index holds anything, its answer is final: a column added to `columns` but not to
    // the index counts as absent. The scan below serves a TableInfo whose index has not been
    // filled.
    if (!columnIndex.isEmpty()) {
        const auto it = columnIndex.constFind(columnName);
        return it == columnIndex.constEnd() ? nullptr : &columns.at(*it);
    }
    for (const auto &c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const auto &c : columns)
        names.append(c.name);
    return names;
}

// Joins random bytes as hex in groups of 8-4-4-4-12 digits. The third group is a fixed 4 plus
// three digits, as substr(..., 2) drops the first of four. The fourth starts with 8, 9, a or b: a
// remainder of 2 gives position 3, which is 'a'. SQLite requires the outer parentheses around an
// expression used as a DEFAULT.
QString TableCatalog::uuidDefaultSql()
{
    return QStringLiteral(
        "(lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (abs(random()) % 4), 1) || "
        "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))");
}

// %f yields seconds with three decimals, as in 2024-05-01T09:08:07.123Z. The fixed width makes
// these texts sort in time order.
QString TableCatalog::nowDefaultSql()
{
    return QStringLiteral("(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
}

// The static local is built on the first call, and C++ guarantees that this happens once even when
// threads race for it.
const TableCatalog &TableCatalog::instance()
{
    static const TableCatalog catalog;
    return catalog;
}

TableCatalog::TableCatalog()
{
    // A broken schema is a broken build: stop at once rather than serve half the tables.
    QFile file(QStringLiteral(":/sandbox/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("tarvexa-sandbox: the compiled-in schema.sql is missing");
    QString error;
    auto tables = parseSchemaSql(QString::fromUtf8(file.readAll()), &error);
    if (!tables)
        qFatal("tarvexa-sandbox: schema.sql: %s", qPrintable(error));
    m_tables = std::move(*tables);
}

const TableInfo *TableCatalog::table(const QString &name) const
{
    for (const auto &t : m_tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

QStringList TableCatalog::exposedTableNames() const
{
    QStringList names;
    for (const auto &t : m_tables) {
        if (t.exposed)
            names.append(t.name);
    }
    return names;
}

// Nothing is sorted here: tables come out in the order of m_tables, each followed by its own index
// statements, so the schema must already list them in dependency order.
QStringList TableCatalog::ddl() const
{
    QStringList statements;
    for (const auto &t : m_tables) {
        QStringList parts;
        for (const auto &c : t.columns) {
            QString type;
            // SQLite has no boolean type, so Boolean shares INTEGER and is kept as 0 or 1. Text,
            // Json and Timestamp fall to the default and are stored as TEXT.
            switch (c.kind) {
            case ColumnKind::Integer:
            case ColumnKind::Boolean: type = QStringLiteral("INTEGER"); break;
            case ColumnKind::Blob: type = QStringLiteral("BLOB"); break;
            default: type = QStringLiteral("TEXT"); break;
            }
            QString def = quotedName(c.name) + QLatin1Char(' ') + type;
            if (c.notNull)
                def += QStringLiteral(" NOT NULL");
            // The expression is copied verbatim, so anything beyond a plain literal must bring its
            // own parentheses, as uuidDefaultSql() and nowDefaultSql() do.
            if (!c.defaultSql.isEmpty())
                def += QStringLiteral(" DEFAULT ") + c.defaultSql;
            parts.append(def);
        }
        // The key is written as a table constraint so that it can span several columns and carry a
        // name. At least one key column is needed, because SQLite rejects an empty PRIMARY KEY ().
        QStringList pk;
        for (const auto &k : t.primaryKey)
            pk.append(quotedName(k));
        parts.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quotedName(t.primaryKeyConstraintName()), pk.join(QStringLiteral(", "))));
        for (const auto &u : t.uniques) {
            QStringList cols;
            for (const auto &k : u.columns)
                cols.append(quotedName(k));
            parts.append(QStringLiteral("CONSTRAINT %1 UNIQUE (%2)").arg(quotedName(u.name), cols.join(QStringLiteral(", "))));
        }
        for (const auto &f : t.foreignKeys) {
            QString fk = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                             .arg(quotedName(f.name), quotedName(f.column), quotedName(f.refTable), quotedName(f.refColumn));
            // Without this clause SQLite applies NO ACTION, so deleting a row that is still
            // referenced fails when foreign keys are enforced.
            if (!f.onDelete.isEmpty())
                fk += QStringLiteral(" ON DELETE ") + f.onDelete;
            parts.append(fk);
        }
        // IF NOT EXISTS lets the statements run again on a filled database, but it also means that
        // a changed column does not reach a table that already exists.
        statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(quotedName(t.name), parts.join(QStringLiteral(",\n  "))));
        statements.append(t.indexSql);
    }
    return statements;
}

// The forms are tried in a fixed order and the first that applies wins. The condition uses
// positional placeholders, so a caller must bind `binds` at the place where it inserts `sql`, and
// must leave the condition out when `sql` is empty.
SqlCondition TableCatalog::rowScope(const TableInfo &table, const QString &userId, const QString &qualifier)
{
    // The prefix keeps column names unambiguous in a join. When the FROM clause gives the table an
    // alias, the alias must be passed, since SQLite then no longer knows the table by its own
    // name.
    const QString q = quotedName(qualifier.isEmpty() ? table.name : qualifier) + QLatin1Char('.');
    const auto &o = table.owner;
    if (o.readableByAll)
        return {};
    if (!o.ownerColumn.isEmpty())
        return {q + quotedName(o.ownerColumn) + QStringLiteral(" = ?"), {userId}};
    // Ownership is followed one step only, so the parent table needs an owner column of its own.
    // With viaColumn email_id, viaTable emails, viaKey id and owner column user_id, the result is:
    // email_id IN (SELECT id FROM emails WHERE user_id = ?), with the names quoted and email_id
    // prefixed.
    if (!o.viaColumn.isEmpty()) {
        const TableInfo *parent = instance().table(o.viaTable);
        const QString parentOwner = parent ? parent->owner.ownerColumn : QStringLiteral("user_id");
        return {QStringLiteral("%1%2 IN (SELECT %3 FROM %4 WHERE %5 = ?)")
                    .arg(q, quotedName(o.viaColumn), quotedName(o.viaKey), quotedName(o.viaTable), quotedName(parentOwner)),
                {userId}};
    }
    // The rule is tied to this table's name; another table marked custom falls through to the
    // condition that matches nothing. The last branch also admits a team's admins whatever the
    // access type. Each of the four placeholders takes the same user, so adding or removing one
    // means changing the bind list too.
    if (o.custom && table.name == QLatin1String("shared_board_emails")) {
        // A member sees a shared board when they created it, are listed on it, or belong to its
        // team and the board is open to the whole team.
        return {q + QStringLiteral(
                    "\"shared_board_id\" IN (SELECT sb.id FROM shared_boards sb WHERE sb.created_by = ? "
                    "OR sb.id IN (SELECT shared_board_id FROM shared_board_members WHERE user_id = ?) "
                    "OR (sb.access_type = 'team' AND sb.team_id IN (SELECT team_id FROM team_members WHERE user_id = ?)) "
                    "OR sb.team_id IN (SELECT team_id FROM team_members WHERE user_id = ? AND role = 'admin'))"),
                {userId, userId, userId, userId}};
    }
    // Tables without a rule are invisible through the table API.
    return {QStringLiteral("0"), {}};
}

QJsonValue TableCatalog::toJson(const ColumnInfo &column, const QVariant &value)
{
    // Null must be caught before the conversions, which would turn it into 0, false or an empty
    // string.
    if (value.isNull() || !value.isValid())
        return QJsonValue::Null;
    switch (column.kind) {
    case ColumnKind::Integer:
        return QJsonValue(value.toLongLong());
    case ColumnKind::Boolean:
        return QJsonValue(value.toLongLong() != 0);
    case ColumnKind::Json: {
        const QByteArray bytes = value.toByteArray();
        QJsonParseError err;
        // Wrap so that scalars (a JSON string or number stored in a json column) parse too.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &err);
        // Text that does not parse is handed out as a plain string instead of being lost. Stored 5
        // becomes [5] and yields the number 5; empty text becomes [], has no first element and
        // yields "".
        if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().isEmpty())
            return QJsonValue(QString::fromUtf8(bytes));
        return doc.array().first();
    }
    case ColumnKind::Blob:
        return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
        break;
    }
    return QJsonValue(value.toString());
}

// Columns are matched by their name in the result. A computed or renamed column has no kind, so
// only its SQLite storage type decides, and a boolean expression comes out as 0 or 1. If two
// columns share a name, the later one replaces the earlier.
QJsonObject TableCatalog::recordToJson(const TableInfo &table, const QSqlRecord &record)
{
    QJsonObject obj;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const QVariant v = record.value(i);
        if (const ColumnInfo *c = table.column(name)) {
            obj.insert(name, toJson(*c, v));
        } else if (v.isNull()) {
            obj.insert(name, QJsonValue::Null);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            obj.insert(name, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            obj.insert(name, v.toDouble());
        } else {
            obj.insert(name, v.toString());
        }
    }
    return obj;
}

// `out` must point to a variant, while `error` may be null. `column.notNull` is not looked at: a
// null converts successfully, and the table's NOT NULL constraint is what refuses it.
bool TableCatalog::toSql(const ColumnInfo &column, const QJsonValue &value, QVariant *out, QString *error)
{
    if (value.isNull() || value.isUndefined()) {
        *out = QVariant(QMetaType::fromType<QString>());
        if (column.kind == ColumnKind::Integer || column.kind == ColumnKind::Boolean)
            *out = QVariant(QMetaType::fromType<qlonglong>());
        return true;
    }
    switch (column.kind) {
    case ColumnKind::Integer: {
        if (value.isDouble()) {
            const double d = value.toDouble();
            // The round trip through an integer detects fractions: 2.5 becomes 2 and differs, so
            // it is refused, while 3.0 passes as 3.
            if (d != static_cast<double>(static_cast<qint64>(d))) {
                if (error)
                    *error = QStringLiteral("invalid input syntax for type bigint: \"%1\"").arg(d);
                return false;
            }
            *out = static_cast<qlonglong>(d);
            return true;
        }
        // Numbers in quotes are accepted, as Postgres does: " 42 " gives 42. Text that is not a
        // whole number, or exceeds 64 bits, leaves `ok` false.
        if (value.isString()) {
            bool ok = false;
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("invalid input syntax for type bigint: \"%1\"").arg(value.toString());
                return false;
            }
            *out = n;
            return true;
        }
        if (value.isBool()) {
            if (error)
                *error = QStringLiteral("column \"%1\" is of type bigint but expression is of type boolean").arg(column.name);
            return false;
        }
        // Only arrays and objects get here. QJsonDocument cannot hold a bare value, so it is
        // wrapped in an array and the outer brackets are cut off again: [{"a":1}] gives {"a":1}.
        if (error)
            *error = QStringLiteral("invalid input syntax for type bigint: \"%1\"")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1)));
        return false;
    }
    case ColumnKind::Boolean: {
        if (value.isBool()) {
            *out = static_cast<qlonglong>(value.toBool() ? 1 : 0);
            return true;
        }
        if (value.isString()) {
            // Trimming and lower-casing come first, so " Yes " matches "yes" and is stored as 1.
            const QString s = value.toString().trimmed().toLower();
            static const QStringList yes = {QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("yes"),
                                            QStringLiteral("y"), QStringLiteral("on"), QStringLiteral("1")};
            static const QStringList no = {QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("no"),
                                           QStringLiteral("n"), QStringLiteral("off"), QStringLiteral("0")};
            if (yes.contains(s)) {
                *out = qlonglong(1);
                return true;
            }
            if (no.contains(s)) {
                *out = qlonglong(0);
                return true;
            }
            if (error)
                *error = QStringLiteral("invalid input syntax for type boolean: \"%1\"").arg(value.toString());
            return false;
        }
        // Numbers are refused, even 0 and 1; only their quoted forms pass above. Arrays and
        // objects are reported as jsonb.
        if (error)
            *error = QStringLiteral("column \"%1\" is of type boolean but expression is of type %2")
                         .arg(column.name, value.isDouble() ? QStringLiteral("integer") : QStringLiteral("jsonb"));
        return false;
    }
    case ColumnKind::Json: {
        // Keeps the JSON notation, so the string abc is stored with its quotes and toJson() reads
        // it back as a string, not as broken JSON.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        *out = QString::fromUtf8(text.mid(1).chopped(1));
        return true;
    }
    // Undoes the Base64 encoding that toJson() applies to blobs.
    case ColumnKind::Blob:
        *out = QByteArray::fromBase64(value.toString().toLatin1());
        return true;
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
        if (value.isString()) {
            *out = value.toString();
            return true;
        }
        // Seventeen significant digits are enough to restore any double exactly: 5 gives "5", and
        // 0.1 gives "0.10000000000000001".
        if (value.isDouble()) {
            *out = QString::number(value.toDouble(), 'g', 17);
            return true;
        }
        if (value.isBool()) {
            *out = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            return true;
        }
        *out = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
        return true;
    }
    return false;
}

} // namespace tarvexa::sandbox
