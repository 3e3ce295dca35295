/*
 * Turns parsed filter trees into an SQL condition with placeholders and the list of values to bind
 * to them. filterCondition() sends each top-level filter through nodeCondition(), which recurses
 * through groups down to testCondition(), and allOf() joins the results. Binding is by position,
 * so each step must append its binds in the same order as its SQL text. Unknown columns and
 * operands that do not convert throw a RestError while the condition is being built.
 */
#include "rest/filter_condition.h"

#include "rest/rest_error.h"

#include <QDateTime>
#include <QJsonValue>

namespace tarvexa::sandbox {

namespace {

// SQLite's strftime gives a comparable UTC text whatever offset a stored time was written with.
const QString kTimeFormatSql = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', %1)");

// Gives the operand as UTC text in the same layout as kTimeFormatSql, so that comparing text
// compares times. For example, "2024-05-01 12:00:00+02:00" becomes "2024-05-01T10:00:00.000".
QVariant timestampOperand(const QString &text)
{
    QString normalized = text.trimmed();
    if (normalized.size() > 10 && normalized.at(10) == u' ')
        normalized[10] = u'T';
    QDateTime time = QDateTime::fromString(normalized, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(normalized, Qt::ISODate);
    if (!time.isValid()) {
        const QDate date = QDate::fromString(normalized, Qt::ISODate);
        if (date.isValid())
            time = date.startOfDay(Qt::UTC);
    }
    if (!time.isValid()) {
        RestError error = RestError::invalidInput(
            QStringLiteral("invalid input syntax for type timestamp with time zone: \"%1\"").arg(text));
        // Replaces the general invalid-input code with the one Postgres uses for a malformed date
        // or time.
        error.code = QStringLiteral("22007");
        throw error;
    }
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Integers and booleans go through the catalog's conversion, so a malformed operand gives an error
// instead of a comparison that quietly matches nothing. Text, JSON and blob operands are bound as
// they came.
QVariant operand(const ColumnInfo &column, const QString &text)
{
    switch (column.kind) {
    case ColumnKind::Timestamp:
        return timestampOperand(text);
    case ColumnKind::Integer:
    case ColumnKind::Boolean: {
        QVariant value;
        QString message;
        if (!TableCatalog::toSql(column, QJsonValue(text), &value, &message))
            throw RestError::invalidInput(message);
        return value;
    }
    case ColumnKind::Text:
    case ColumnKind::Json:
    case ColumnKind::Blob:
        break;
    }
    return text;
}

// PostgREST's `*` wildcard joins SQL's `%` and `_`; a backslash escapes the next character.
QString likePattern(const QString &pattern)
{
    QString out = pattern;
    out.replace(u'*', u'%');
    return out;
}

// The same pattern for GLOB, which is case-sensitive as Postgres LIKE is.
QString globPattern(const QString &pattern)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // GLOB has no escape character, so an escaped wildcard becomes a one-character class: `\*`
        // turns into `[*]`. Characters that GLOB does not treat specially just lose their
        // backslash, so `50\%_` becomes `50%?`. A backslash at the very end has nothing to escape
        // and is kept.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(++i);
            if (next == u'*' || next == u'?' || next == u'[')
                out += u'[' + QString(next) + u']';
            else
                out += next;
        } else if (c == u'*' || c == u'%') {
            out += u'*';
        } else if (c == u'_') {
            out += u'?';
        } else if (c == u'?' || c == u'[') {
            // These two are special to GLOB but not to LIKE, so they must be made literal even
            // when unescaped.
            out += u'[' + QString(c) + u']';
        } else {
            out += c;
        }
    }
    return out;
}

QString comparison(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Eq: return QStringLiteral("=");
    case FilterOperator::Neq: return QStringLiteral("<>");
    case FilterOperator::Gt: return QStringLiteral(">");
    case FilterOperator::Gte: return QStringLiteral(">=");
    case FilterOperator::Lt: return QStringLiteral("<");
    case FilterOperator::Lte: return QStringLiteral("<=");
    // Reached by operators that are not a simple infix symbol; testCondition() builds those
    // itself.
    default: return {};
    }
}

SqlCondition testCondition(const TableInfo &table, const RowFilter &filter, const QString &qualifier)
{
    const ColumnInfo *column = table.column(filter.column);
    if (!column)
        throw RestError::unknownColumn(table.name, filter.column);
    QString target = quotedIdentifier(qualifier) + u'.' + quotedIdentifier(column->name);
    const bool isTime = column->kind == ColumnKind::Timestamp;
    // The wrapped column is used by every operator below. A NULL time stays NULL through strftime,
    // so the null tests still work. arg() replaces only %1, because the other percent signs in the
    // format are followed by letters.
    if (isTime)
        target = kTimeFormatSql.arg(target);

    SqlCondition condition;
    switch (filter.op) {
    case FilterOperator::Eq:
    case FilterOperator::Neq:
    case FilterOperator::Gt:
    case FilterOperator::Gte:
    case FilterOperator::Lt:
    case FilterOperator::Lte:
        condition.sql = target + u' ' + comparison(filter.op) + QStringLiteral(" ?");
        condition.binds.append(operand(*column, filter.value));
        break;
    case FilterOperator::Like:
        condition.sql = target + QStringLiteral(" GLOB ?");
        condition.binds.append(globPattern(filter.value));
        break;
    case FilterOperator::Ilike:
        condition.sql = target + QStringLiteral(" LIKE ? ESCAPE '\\'");
        condition.binds.append(likePattern(filter.value));
        break;
    case FilterOperator::In: {
        // Nothing can be a member of an empty list, so the condition is a constant false.
        if (filter.values.isEmpty()) {
            condition.sql = QStringLiteral("0");
            break;
        }
        QStringList marks;
        for (const QString &value : filter.values) {
            marks.append(QStringLiteral("?"));
            condition.binds.append(operand(*column, value));
        }
        condition.sql = target + QStringLiteral(" IN (") + marks.join(u',') + u')';
        break;
    }
    case FilterOperator::Is:
        if (filter.value == QStringLiteral("true") || filter.value == QStringLiteral("false")) {
            // IS yields false rather than NULL for a null column, so a negated test still matches
            // rows where the column is null.
            condition.sql = target + QStringLiteral(" IS ?");
            condition.binds.append(qlonglong(filter.value == QStringLiteral("true") ? 1 : 0));
        } else {
            condition.sql = target + QStringLiteral(" IS NULL");
        }
        break;
    case FilterOperator::IsDistinct:
        // IS NOT treats NULL as an ordinary value: rows with a null column match here, whereas
        // `<>` would leave them out.
        condition.sql = target + QStringLiteral(" IS NOT ?");
        condition.binds.append(operand(*column, filter.value));
        break;
    }
    return condition;
}

SqlCondition nodeCondition(const TableInfo &table, const RowFilter &filter, const QString &qualifier)
{
    SqlCondition condition;
    if (filter.kind == RowFilter::Kind::Test) {
        condition = testCondition(table, filter, qualifier);
    } else {
        QStringList parts;
        for (const RowFilter &child : filter.children) {
            const SqlCondition part = nodeCondition(table, child, qualifier);
            // The parentheses keep a nested group whole: a AND-group of a and an OR-group of b and
            // c becomes `(a) AND ((b) OR (c))`.
            parts.append(u'(' + part.sql + u')');
            condition.binds.append(part.binds);
        }
        const QString glue = filter.kind == RowFilter::Kind::All ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        // A group without children becomes a constant true, because empty text would break the SQL
        // around it.
        condition.sql = parts.isEmpty() ? QStringLiteral("1") : parts.join(glue);
    }
    if (filter.negated)
        condition.sql = QStringLiteral("NOT (") + condition.sql + u')';
    return condition;
}

} // namespace

QString quotedIdentifier(const QString &name)
{
    // Doubling is how SQL writes a quote inside a quoted identifier: `a"b` becomes `"a""b"`.
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

SqlCondition filterCondition(const TableInfo &table, const QList<RowFilter> &filters, const QString &qualifier)
{
    QList<SqlCondition> parts;
    for (const RowFilter &filter : filters)
        parts.append(nodeCondition(table, filter, qualifier));
    return allOf(parts);
}

SqlCondition allOf(const QList<SqlCondition> &conditions)
{
    SqlCondition joined;
    QStringList parts;
    for (const SqlCondition &condition : conditions) {
        // An empty condition would leave `()` in the statement, which is a syntax error.
        if (condition.sql.isEmpty())
            continue;
        parts.append(u'(' + condition.sql + u')');
        joined.binds.append(condition.binds);
    }
    joined.sql = parts.join(QStringLiteral(" AND "));
    return joined;
}

} // namespace tarvexa::sandbox
