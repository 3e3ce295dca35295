/*
 * Answers a table query as JSON text, written straight from the SQLite rows. Without embeds,
 * read() streams the parent rows into the page. With embeds it holds the parents back, collects
 * their distinct join values, lets fetchEmbedded() load the rows of each embed in batches, and
 * stitches both sides together by the join value's text. where() builds the one condition that
 * read() and count() share, so a page and its total speak of the same rows. The caller's row scope
 * goes into the parent condition, into each `!inner` test and into each embedded fetch.
 */
#include "rest/table_reader.h"

#include "core/sandbox_database.h"
#include "rest/embed_relation.h"
#include "rest/filter_condition.h"
#include "rest/json_text.h"
#include "rest/rest_error.h"
#include "rest/sqlite_rows.h"
#include "rest/table_query.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace tarvexa::sandbox {

namespace {

// Embedded tables are read under this alias, so a table that embeds itself can still tell its
// parent columns from its embedded ones.
const QString kEmbedAlias = QStringLiteral("embedded");
// SQLite's default limit on bound parameters is far above this; smaller batches keep the
// statements short.
constexpr qsizetype kEmbedBatch = 500;

// One column of the answer, prepared before the row loop so that each row only appends ready key
// bytes and a value.
struct OutputColumn
{
    QByteArray key;   // `"name":`, escaped once
    ColumnKind kind;
};

QByteArray keyText(const QString &name)
{
    QByteArray key;
    appendJsonString(key, name.toUtf8());
    key.append(':');
    return key;
}

// The selected columns of `table`, checked against the catalog, in select order with `*`
// expanded in table order.
QList<std::pair<QString, const ColumnInfo *>> selectedColumns(const TableInfo &table, const QList<SelectField> &fields)
{
    // Pairs the name to show with the catalog column to read. The two names can differ, so SQL has
    // to use column->name. The pointers lead into table.columns, so the table must outlive this
    // list.
    QList<std::pair<QString, const ColumnInfo *>> columns;
    for (const SelectField &field : fields) {
        if (field.column == QStringLiteral("*")) {
            for (const ColumnInfo &column : table.columns)
                columns.append({column.name, &column});
            continue;
        }
        const ColumnInfo *column = table.column(field.column);
        if (!column)
            throw RestError::unknownColumn(table.name, field.column);
        columns.append({field.outputName(), column});
    }
    return columns;
}

// Builds the whole clause with its leading space, or an empty string when there are no terms, so
// callers append the result as it is.
QString orderSql(const TableInfo &table, const QList<OrderTerm> &terms, const QString &qualifier)
{
    QStringList parts;
    for (const OrderTerm &term : terms) {
        const ColumnInfo *column = table.column(term.column);
        if (!column)
            throw RestError::unknownColumn(table.name, term.column);
        // Hosted Postgres sorts text by a linguistic collation, where case does not come first.
        const QString collation = column->kind == ColumnKind::Text ? QStringLiteral(" COLLATE NOCASE") : QString();
        // The collation belongs to the expression in SQLite's grammar, so %5 stands before the
        // direction. All five texts go into one arg() call, so a percent sign inside an identifier
        // is not taken for a placeholder.
        parts.append(QStringLiteral("%1.%2%5 %3 NULLS %4")
                         .arg(quotedIdentifier(qualifier), quotedIdentifier(term.column),
                              term.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                              term.nullsFirst() ? QStringLiteral("FIRST") : QStringLiteral("LAST"), collation));
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// The listed columns of the current row as `"key":value` pairs, comma-separated.
void appendFields(QByteArray &out, const QList<OutputColumn> &outputs, const SqliteRows &rows, int firstColumn = 0)
{
    // `firstColumn` skips result columns that are not shown: with 1, the first output reads column
    // 1 and leaves column 0 to the caller.
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append(outputs.at(i).key);
        appendJsonValue(out, outputs.at(i).kind, rows, firstColumn + int(i));
    }
}

// Embedded rows of one embed, keyed by the join value's text, each entry a JSON object text.
struct EmbeddedRows
{
    QByteArray key;
    // Decides the shape of the answer: one object or null when set, otherwise an array.
    bool toOne = false;
    QHash<QByteArray, QList<QByteArray>> byJoinValue;
};

// Loads the rows of one embed for all parents at once instead of querying per parent. The join
// values must be distinct and not null, as read() collects them. Parents whose value has no entry
// in the result have no embedded rows.
EmbeddedRows fetchEmbedded(SandboxDatabase &database, const QString &userId, const SelectEmbed &embed,
                           const EmbedRelation &relation, const TableQuery &query, const QList<QByteArray> &joinValues)
{
    EmbeddedRows result;
    result.key = keyText(embed.outputName());
    result.toOne = relation.toOne;
    const TableInfo &target = *relation.target;
    const auto columns = selectedColumns(target, embed.fields);
    QList<OutputColumn> outputs;
    // The join column is always selected first, even if the client did not ask for it, because the
    // rows are grouped by it. The shown columns therefore start at result column 1.
    QStringList selectSql{quotedIdentifier(kEmbedAlias) + u'.' + quotedIdentifier(relation.targetColumn)};
    for (const auto &[name, column] : columns) {
        outputs.append({keyText(name), column->kind});
        selectSql.append(quotedIdentifier(kEmbedAlias) + u'.' + quotedIdentifier(column->name));
    }
    const SqlCondition filters = filterCondition(target, query.embedFilters.value(embed.outputName()), kEmbedAlias);
    const QString order = orderSql(target, query.embedOrder.value(embed.outputName()), kEmbedAlias);

    // 1200 join values run as batches of 500, 500 and 200. A value sits in just one batch, so all
    // rows of one parent come from the same statement and keep the order asked for.
    for (qsizetype start = 0; start < joinValues.size(); start += kEmbedBatch) {
        const QList<QByteArray> batch = joinValues.mid(start, kEmbedBatch);
        SqlCondition membership{quotedIdentifier(kEmbedAlias) + u'.' + quotedIdentifier(relation.targetColumn)
                                    + QStringLiteral(" IN (") + QStringList(batch.size(), QStringLiteral("?")).join(u',')
                                    + u')',
                                {}};
        for (const QByteArray &value : batch)
            membership.binds.append(QString::fromUtf8(value));
        // Filters and scope apply here as well, so a parent can be listed while its embedded rows
        // are left out.
        const SqlCondition where = allOf({membership, TableReader::scope(target, userId, kEmbedAlias), filters});
        const QString sql = QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4%5")
                                .arg(selectSql.join(u','), quotedIdentifier(target.name), quotedIdentifier(kEmbedAlias),
                                     where.sql, order);
        SqliteRows rows(database.connection(), sql, where.binds);
        while (rows.next()) {
            QByteArray object("{");
            appendFields(object, outputs, rows, 1);
            object.append('}');
            // Rows are appended as SQLite returns them, which carries the ORDER BY over into each
            // list.
            result.byJoinValue[rows.text(0).toByteArray()].append(object);
        }
    }
    return result;
}

} // namespace

TableReader::TableReader(SandboxDatabase &database, const TableInfo &table, const QString &userId)
    : m_database(database), m_table(table), m_userId(userId)
{
}

SqlCondition TableReader::scope(const TableInfo &table, const QString &userId, const QString &qualifier)
{
    // A literal false instead of an empty condition: count() and read() leave out the WHERE when
    // the SQL is empty, which would show the whole table.
    if (userId.isEmpty())
        return {QStringLiteral("0"), {}};
    return TableCatalog::rowScope(table, userId, qualifier);
}

SqlCondition TableReader::where(const TableQuery &query) const
{
    QList<SqlCondition> parts{scope(m_table, m_userId, m_table.name),
                              filterCondition(m_table, query.filters, m_table.name)};
    // `!inner` embeds drop parents without a matching embedded row, so they shape the count too.
    for (const SelectEmbed &embed : query.select.embeds) {
        if (!embed.inner)
            continue;
        // The subquery repeats the embed's scope and filters, so a parent counts as matched only
        // by a row that fetchEmbedded() would return for it too.
        const EmbedRelation relation = EmbedRelation::resolve(m_database.catalog(), m_table, embed);
        const SqlCondition inner = allOf(
            {{QStringLiteral("%1.%2 = %3.%4")
                  .arg(quotedIdentifier(kEmbedAlias), quotedIdentifier(relation.targetColumn),
                       quotedIdentifier(m_table.name), quotedIdentifier(relation.parentColumn)),
              {}},
             scope(*relation.target, m_userId, kEmbedAlias),
             filterCondition(*relation.target, query.embedFilters.value(embed.outputName()), kEmbedAlias)});
        // The binds stay attached to the SQL that holds their placeholders.
        parts.append({QStringLiteral("EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3)")
                          .arg(quotedIdentifier(relation.target->name), quotedIdentifier(kEmbedAlias), inner.sql),
                      inner.binds});
    }
    return allOf(parts);
}

// Counts all matching rows and ignores limit, offset and order, since this is the total that a
// page is measured against.
qint64 TableReader::count(const TableQuery &query) const
{
    const SqlCondition condition = where(query);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quotedIdentifier(m_table.name);
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.sql;
    QSqlQuery result = m_database.exec(sql, condition.binds);
    return result.next() ? result.value(0).toLongLong() : 0;
}

TableReader::Page TableReader::read(const TableQuery &query) const
{
    const auto columns = selectedColumns(m_table, query.select.fields);
    // Resolved in the order of select.embeds. The loops below use the same index for relations,
    // joins, join values and embedded rows.
    QList<EmbedRelation> relations;
    for (const SelectEmbed &embed : query.select.embeds)
        relations.append(EmbedRelation::resolve(m_database.catalog(), m_table, embed));

    QStringList selectSql;
    QList<OutputColumn> outputs;
    for (const auto &[name, column] : columns) {
        outputs.append({keyText(name), column->kind});
        selectSql.append(quotedIdentifier(m_table.name) + u'.' + quotedIdentifier(column->name));
    }
    // Join columns follow the shown ones. With two fields and two embeds, the fields are columns 0
    // and 1 and the join values columns 2 and 3.
    const int firstJoinIndex = int(selectSql.size());
    for (const EmbedRelation &relation : relations)
        selectSql.append(quotedIdentifier(m_table.name) + u'.' + quotedIdentifier(relation.parentColumn));
    // SQL needs something to select even when no field and no embed is asked for; each row then
    // becomes `{}`.
    if (selectSql.isEmpty())
        selectSql.append(QStringLiteral("1"));

    const SqlCondition condition = where(query);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectSql.join(u','), quotedIdentifier(m_table.name));
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.sql;
    sql += orderSql(m_table, query.order, m_table.name);
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    // The placeholders of LIMIT and OFFSET come last in the statement, so their values are bound
    // after those of the condition.
    QVariantList binds = condition.binds;
    // SQLite takes a negative limit as no limit. The LIMIT cannot simply be left out, as OFFSET is
    // only allowed after one.
    binds.append(query.limit ? *query.limit : qint64(-1));
    binds.append(query.offset);

    SqliteRows rows(m_database.connection(), sql, binds);
    Page page;
    page.json.reserve(64 * 1024);
    page.json.append('[');

    // Nothing has to be looked up later, so rows go straight into the page.
    if (relations.isEmpty()) {
        while (rows.next()) {
            if (page.rows++ > 0)
                page.json.append(',');
            page.json.append('{');
            appendFields(page.json, outputs, rows);
            page.json.append('}');
        }
        page.json.append(']');
        return page;
    }

    // Embeds need every parent's join value first; hold the parents' own fields meanwhile.
    struct Parent
    {
        QByteArray fields;
        // One entry per embed; an empty optional marks a null join value, which matches nothing.
        QList<std::optional<QByteArray>> joins;
    };
    QList<Parent> parents;
    QList<QList<QByteArray>> joinValues(relations.size());
    QList<QSet<QByteArray>> seen(relations.size());
    while (rows.next()) {
        Parent parent;
        appendFields(parent.fields, outputs, rows);
        for (qsizetype e = 0; e < relations.size(); ++e) {
            const int column = firstJoinIndex + int(e);
            // A null must still add an entry, or the later embeds of this parent would read the
            // wrong index.
            if (rows.isNull(column)) {
                parent.joins.append(std::nullopt);
                continue;
            }
            const QByteArray value = rows.text(column).toByteArray();
            parent.joins.append(value);
            // Many parents can share a value, so the set keeps the IN list free of repeats: 7, 7,
            // 9 is fetched as 7, 9.
            if (!seen[e].contains(value)) {
                seen[e].insert(value);
                joinValues[e].append(value);
            }
        }
        parents.append(parent);
    }
    QList<EmbeddedRows> embedded;
    for (qsizetype e = 0; e < relations.size(); ++e)
        embedded.append(fetchEmbedded(m_database, m_userId, query.select.embeds.at(e), relations.at(e), query, joinValues.at(e)));

    for (const Parent &parent : parents) {
        if (page.rows++ > 0)
            page.json.append(',');
        page.json.append('{');
        page.json.append(parent.fields);
        for (qsizetype e = 0; e < embedded.size(); ++e) {
            // The first embed needs a comma only if parent fields were written before it; later
            // embeds always follow another one.
            if (!outputs.isEmpty() || e > 0)
                page.json.append(',');
            page.json.append(embedded.at(e).key);
            const auto &join = parent.joins.at(e);
            // A null join value and one without rows end up alike: an empty list, shown as null or
            // `[]`.
            const QList<QByteArray> matches = join ? embedded.at(e).byJoinValue.value(*join) : QList<QByteArray>();
            if (embedded.at(e).toOne) {
                page.json.append(matches.isEmpty() ? QByteArray("null") : matches.first());
            } else {
                page.json.append('[');
                page.json.append(matches.join(','));
                page.json.append(']');
            }
        }
        page.json.append('}');
    }
    page.json.append(']');
    return page;
}

} // namespace tarvexa::sandbox
