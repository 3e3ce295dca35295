/*
 * Turns schema text into a list of table descriptions, stopping at the first thing it does not
 * recognise. parseSchemaSql() has the text cut into statements with comments removed and matches
 * each as a table or an index. TableParser splits a table body at top-level commas and each item
 * at spaces, then reads the tokens from left to right. Finished tables join the list that the
 * parser also refers to, so foreign keys and indexes can name only tables that came earlier, or,
 * for a foreign key, the table itself. The "exposed" comment above a table is applied last,
 * because it refers to columns and foreign keys.
 */
#include "core/schema_sql.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace tarvexa::sandbox {

namespace {

struct Statement
{
    QString text;
    QString annotation;   // the "exposed…" comment above it, if any
};

struct ColumnType
{
    // Must be lower case: column() lowers the type from the schema before comparing.
    const char *sqlName;
    ColumnKind kind;
    const char *pgType;
};

// The Postgres names of the dialect; the name realtime reports can differ (text[] is "_text").
const ColumnType kTypes[] = {
    {"uuid", ColumnKind::Text, "uuid"},          {"text", ColumnKind::Text, "text"},
    {"int8", ColumnKind::Integer, "int8"},       {"bool", ColumnKind::Boolean, "bool"},
    {"jsonb", ColumnKind::Json, "jsonb"},        {"text[]", ColumnKind::Json, "_text"},
    {"timestamptz", ColumnKind::Timestamp, "timestamptz"}, {"bytea", ColumnKind::Blob, "bytea"},
};

// Statements split at `;`, without comments. Quotes are tracked so that `--` and `;` inside a
// literal stay text.
QList<Statement> splitStatements(const QString &sql)
{
    QList<Statement> statements;
    Statement current;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // A doubled quote inside a literal ('it''s') flips the flag twice and so leaves it as it
        // was.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'-' && sql.mid(i, 2) == QLatin1String("--")) {
            qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                end = sql.size();
            const QString comment = sql.mid(i + 2, end - i - 2).trimmed();
            // The annotation belongs to the statement that ends at the next `;`, so a comment
            // after a `;` on the same line counts for the following statement. If several match,
            // the last one wins.
            if (comment.startsWith(QLatin1String("exposed")))
                current.annotation = comment;
            // Continues at the newline itself, which is kept as whitespace so that the words
            // before and after the comment do not run together.
            i = end - 1;
            continue;
        }
        if (!quoted && c == u';') {
            // simplified() turns line breaks and runs of spaces into single spaces, which the
            // patterns in parseSchemaSql() rely on. A stray `;` gives an empty statement, which is
            // rejected there.
            statements.append({current.text.simplified(), current.annotation});
            current = {};
            continue;
        }
        current.text += c;
    }
    // The last statement may lack its `;`. An annotation with no statement after it is dropped.
    if (!current.text.simplified().isEmpty())
        statements.append({current.text.simplified(), current.annotation});
    return statements;
}

// Splits at `separator` where it stands outside quotes and parentheses; parts are trimmed and
// empty ones dropped.
QStringList splitTopLevel(const QString &text, QChar separator)
{
    QStringList parts;
    QString current;
    // Parentheses keep a group whole: "a text, UNIQUE (a, b)" splits at the first comma only, and
    // "UNIQUE (a, b)" splits at the space into "UNIQUE" and "(a, b)".
    int depth = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        const bool splits = separator.isSpace() ? c.isSpace() : c == separator;
        if (splits && !quoted && depth == 0) {
            if (!current.trimmed().isEmpty())
                parts.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts.append(current.trimmed());
    return parts;
}

// "(a, b)" → {"a", "b"}.
QStringList columnList(const QString &group)
{
    QStringList columns;
    // An empty list means "not a parenthesised group"; the callers treat it as an error.
    if (!group.startsWith(u'(') || !group.endsWith(u')'))
        return columns;
    for (const QString &column : group.mid(1, group.size() - 2).split(u','))
        columns.append(column.trimmed());
    return columns;
}

// Translates the Postgres defaults that SQLite lacks or that are stored as numbers; other values,
// such as literals, pass through unchanged.
QString defaultSql(const QString &value)
{
    if (value == QLatin1String("gen_random_uuid()"))
        return TableCatalog::uuidDefaultSql();
    if (value == QLatin1String("now()"))
        return TableCatalog::nowDefaultSql();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return value;
}

// Case-insensitive keyword test. An index past the end is simply false, so callers can look ahead
// without checking the size.
bool is(const QStringList &tokens, qsizetype at, const char *word)
{
    return at < tokens.size() && tokens.at(at).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Parses one table at a time into m_table, which parse() resets first, so one parser serves the
// whole schema. The helpers return false through fail(), which has already written the error.
class TableParser
{
public:
    TableParser(const QList<TableInfo> &earlier, QString *error) : m_earlier(earlier), m_error(error) {}

    std::optional<TableInfo> parse(const QString &name, const QString &body, const QString &annotation)
    {
        m_table = TableInfo();
        m_table.name = name;
        for (const QString &item : splitTopLevel(body, u',')) {
            const QStringList tokens = splitTopLevel(item, u' ');
            // Other table-level constraints end up in column() and fail there: "FOREIGN KEY (a)"
            // reads as a column FOREIGN of the unknown type KEY.
            const bool ok = is(tokens, 0, "PRIMARY") || is(tokens, 0, "UNIQUE") ? tableConstraint(tokens)
                                                                               : column(tokens);
            if (!ok)
                return std::nullopt;
        }
        if (m_table.primaryKey.isEmpty()) {
            fail(QStringLiteral("has no primary key"));
            return std::nullopt;
        }
        // Has to follow the loop: the owner rules look up columns and foreign keys that the body
        // defines.
        if (!annotation.isEmpty() && !exposure(annotation))
            return std::nullopt;
        return m_table;
    }

private:
    bool fail(const QString &what)
    {
        if (m_error)
            *m_error = QStringLiteral("table %1 %2").arg(m_table.name, what);
        return false;
    }

    bool column(const QStringList &t)
    {
        if (t.size() < 2)
            return fail(QStringLiteral("has a column without a type: %1").arg(t.join(u' ')));
        const auto *type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                        [&t](const ColumnType &c) { return t.at(1).toLower() == QLatin1String(c.sqlName); });
        if (type == std::end(kTypes))
            return fail(QStringLiteral("column %1 has the unknown type %2").arg(t.at(0), t.at(1)));
        ColumnInfo column{t.at(0), type->kind, false, {}, QString::fromLatin1(type->pgType)};
        // Each branch moves i past the tokens it used, so the modifiers may come in any order. For
        // "user_id uuid NOT NULL REFERENCES users (id) ON DELETE CASCADE", i goes 2, 4, 7, 10 and
        // the loop ends.
        for (qsizetype i = 2; i < t.size();) {
            if (is(t, i, "NOT") && is(t, i + 1, "NULL")) {
                column.notNull = true;
                i += 2;
            } else if (is(t, i, "PRIMARY") && is(t, i + 1, "KEY")) {
                column.notNull = true;
                m_table.primaryKey = {column.name};
                i += 2;
            } else if (is(t, i, "DEFAULT") && i + 1 < t.size()) {
                // The default must be a single token. A quoted literal with spaces stays whole,
                // but an expression with spaces outside parentheses leaves tokens that are
                // rejected below.
                column.defaultSql = defaultSql(t.at(i + 1));
                i += 2;
            } else if (is(t, i, "UNIQUE")) {
                addUnique({column.name});
                i += 1;
            } else if (is(t, i, "REFERENCES") && i + 2 < t.size()) {
                // Expects the table and its column group as separate tokens, so the schema needs a
                // space in "users (id)".
                if (!reference(column.name, t.at(i + 1), t.at(i + 2)))
                    return false;
                i += 3;
                if (is(t, i, "ON") && is(t, i + 1, "DELETE")) {
                    const bool setNull = is(t, i + 2, "SET") && is(t, i + 3, "NULL");
                    if (!setNull && !is(t, i + 2, "CASCADE"))
                        return fail(QStringLiteral("column %1 has an ON DELETE other than CASCADE or SET NULL").arg(column.name));
                    // reference() has just appended this key with an empty onDelete, so last() is
                    // the right one. Without an ON DELETE clause it stays empty.
                    m_table.foreignKeys.last().onDelete = setNull ? QStringLiteral("SET NULL") : QStringLiteral("CASCADE");
                    i += setNull ? 4 : 3;
                }
            } else {
                return fail(QStringLiteral("column %1 has \"%2\", which the dialect does not know").arg(column.name, t.at(i)));
            }
        }
        m_table.columns.append(column);
        return true;
    }

    bool tableConstraint(const QStringList &t)
    {
        const bool primary = is(t, 0, "PRIMARY") && is(t, 1, "KEY");
        // The column group is the third token after PRIMARY KEY and the second after UNIQUE.
        // Anything following it fails the size check.
        const QStringList columns = columnList(t.value(primary ? 2 : 1));
        if (columns.isEmpty() || t.size() != (primary ? 3 : 2))
            return fail(QStringLiteral("has a malformed constraint: %1").arg(t.join(u' ')));
        // Only columns read so far are known, so a constraint must stand below the columns it
        // names.
        for (const QString &name : columns) {
            if (!m_table.hasColumn(name))
                return fail(QStringLiteral("has a constraint on the unknown column %1").arg(name));
        }
        if (primary)
            m_table.primaryKey = columns;
        else
            addUnique(columns);
        return true;
    }

    // Follows Postgres's naming for unnamed constraints: UNIQUE (email_id, tag_id) on email_tags
    // becomes "email_tags_email_id_tag_id_key".
    void addUnique(const QStringList &columns)
    {
        m_table.uniques.append({m_table.name + u'_' + columns.join(u'_') + QStringLiteral("_key"), columns});
    }

    bool reference(const QString &column, const QString &table, const QString &group)
    {
        const QStringList target = columnList(group);
        const auto parent = std::find_if(m_earlier.cbegin(), m_earlier.cend(), [&](const TableInfo &t) { return t.name == table; });
        // The table being parsed is not yet in m_earlier, so a reference to itself is allowed by
        // name. Only single-column targets are supported.
        if (target.size() != 1 || (parent == m_earlier.cend() && table != m_table.name))
            return fail(QStringLiteral("references %1 %2, which is not a table defined above").arg(table, group));
        m_table.foreignKeys.append({m_table.name + u'_' + column + QStringLiteral("_fkey"), column, table, target.first(), {}});
        return true;
    }

    bool exposure(const QString &annotation)
    {
        m_table.exposed = true;
        // The parts are separated by `;`. "exposed; owner: user_id; replica identity full" gives
        // the rule "owner: user_id" and the identity "replica identity full". Both may be absent.
        const QString rule = annotation.section(u';', 1, 1).trimmed();
        // Deletes of such a table carry the whole old row on realtime, as with Postgres's
        // REPLICA IDENTITY FULL, instead of only its key.
        const QString identity = annotation.section(u';', 2).trimmed();
        if (identity == QLatin1String("replica identity full"))
            m_table.fullOldRecord = true;
        else if (!identity.isEmpty())
            return fail(QStringLiteral("has the unknown table option \"%1\"").arg(identity));
        OwnerScope &owner = m_table.owner;
        if (rule.startsWith(QLatin1String("owner via:"))) {
            owner.viaColumn = rule.section(u':', 1).trimmed();
            // The column must carry a foreign key, since the parent table and key to follow are
            // taken from it.
            const auto fk = std::find_if(m_table.foreignKeys.cbegin(), m_table.foreignKeys.cend(),
                                         [&owner](const ForeignKey &k) { return k.column == owner.viaColumn; });
            if (fk == m_table.foreignKeys.cend())
                return fail(QStringLiteral("is owned via %1, which references nothing").arg(owner.viaColumn));
            owner.viaTable = fk->refTable;
            owner.viaKey = fk->refColumn;
        } else if (rule.startsWith(QLatin1String("owner:"))) {
            owner.ownerColumn = rule.section(u':', 1).trimmed();
            if (!m_table.hasColumn(owner.ownerColumn))
                return fail(QStringLiteral("is owned by the unknown column %1").arg(owner.ownerColumn));
        } else if (rule == QLatin1String("readable by all")) {
            owner.readableByAll = true;
        } else if (rule == QLatin1String("custom owner rule")) {
            owner.custom = true;
        } else if (!rule.isEmpty()) {
            return fail(QStringLiteral("has the unknown row rule \"%1\"").arg(rule));
        }
        return true;
    }

    // A reference, not a copy: tables appended by parseSchemaSql() become visible to the next
    // parse(). The list must outlive the parser.
    const QList<TableInfo> &m_earlier;
    QString *m_error;
    TableInfo m_table;
};

} // namespace

std::optional<QList<TableInfo>> parseSchemaSql(const QString &sql, QString *error)
{
    // Both patterns are anchored to the whole statement and expect one space before the
    // parenthesis. The greedy body runs to the last `)`, so nested groups stay inside it.
    static const QRegularExpression createTable(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(QStringLiteral("^CREATE INDEX IF NOT EXISTS (\\w+) ON (\\w+) \\((.*)\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<TableInfo> tables;
    TableParser parser(tables, error);
    for (const Statement &statement : splitStatements(sql)) {
        if (const auto table = createTable.match(statement.text); table.hasMatch()) {
            auto parsed = parser.parse(table.captured(1), table.captured(2), statement.annotation);
            if (!parsed)
                return std::nullopt;
            tables.append(*parsed);
            continue;
        }
        const auto index = createIndex.match(statement.text);
        // If the index pattern did not match, the captures are empty; hasMatch() is tested before
        // the result of this search is used.
        const auto owner = std::find_if(tables.begin(), tables.end(), [&index](const TableInfo &t) {
            return t.name == index.captured(2);
        });
        // An "exposed" comment is meant for tables only, so one above an index is an error instead
        // of being ignored.
        if (!index.hasMatch() || owner == tables.end() || !statement.annotation.isEmpty()) {
            if (error)
                *error = QStringLiteral("not part of the dialect (or on an unknown table): %1").arg(statement.text.left(80));
            return std::nullopt;
        }
        owner->indexSql.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                   .arg(index.captured(1), index.captured(2), index.captured(3)));
    }
    // Filled once all tables are complete, when the column positions no longer change.
    for (TableInfo &table : tables) {
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            table.columnIndex.insert(table.columns.at(i).name, i);
    }
    return tables;
}

} // namespace tarvexa::sandbox
