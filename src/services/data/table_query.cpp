/*
 * Collects the parts of a table query and turns them into URL query items for the REST interface.
 * The comparison methods all go through filter(), which stores a column with its operator and
 * value; select(), order() and the paging methods keep their own fields. Nothing is sent or
 * checked against a schema here. queryItems() assembles the result in a fixed order, so the order
 * of the chained calls matters only among filters and among sort terms. Values placed inside
 * parenthesised lists are quoted where needed through listItem().
 */
#include "services/data/table_query.h"

#include <QSet>

#include <utility>

namespace tarvexa::data {

namespace {

// An empty value needs quotes to be visible in a list at all; the characters below would otherwise
// be read as list or operator syntax, and whitespace is quoted too.
bool needsQuotes(const QString &value)
{
    if (value.isEmpty())
        return true;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case ',': case '.': case ':': case '(': case ')': case '"': case '\\':
            return true;
        default:
            if (c.isSpace())
                return true;
        }
    }
    return false;
}

QString quoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        // Quotes and backslashes get a backslash in front, so a"b becomes "a\"b" and the inner
        // quote does not end the value.
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace

TableQuery::TableQuery(QString table)
    : m_table(std::move(table))
{
}

// Replaces any earlier selection. Whitespace is dropped so that callers can lay out long column
// lists freely, but kept inside double quotes, where it is part of a name: id, "full name" becomes
// id,"full name".
TableQuery &TableQuery::select(const QString &columns)
{
    m_select.clear();
    bool inQuotes = false;
    for (const QChar c : columns) {
        if (c == u'"')
            inQuotes = !inQuotes;
        if (!inQuotes && c.isSpace())
            continue;
        m_select += c;
    }
    return *this;
}

TableQuery &TableQuery::filter(const QString &column, QLatin1StringView op, const QString &value)
{
    // eq("id", "5") is stored as id with eq.5. The value is not quoted, since outside a list it
    // runs to the end of the item. Filters accumulate: a second one on the same column is added
    // and does not replace the first.
    m_filters.append({column, op + u'.' + value});
    return *this;
}

TableQuery &TableQuery::eq(const QString &column, const QString &value)
{
    return filter(column, QLatin1StringView("eq"), value);
}

TableQuery &TableQuery::neq(const QString &column, const QString &value)
{
    return filter(column, QLatin1StringView("neq"), value);
}

TableQuery &TableQuery::gt(const QString &column, const QString &value)
{
    return filter(column, QLatin1StringView("gt"), value);
}

TableQuery &TableQuery::gte(const QString &column, const QString &value)
{
    return filter(column, QLatin1StringView("gte"), value);
}

TableQuery &TableQuery::lt(const QString &column, const QString &value)
{
    return filter(column, QLatin1StringView("lt"), value);
}

TableQuery &TableQuery::lte(const QString &column, const QString &value)
{
    return filter(column, QLatin1StringView("lte"), value);
}

TableQuery &TableQuery::like(const QString &column, const QString &pattern)
{
    // Wildcards in the pattern are passed on unchanged.
    return filter(column, QLatin1StringView("like"), pattern);
}

TableQuery &TableQuery::ilike(const QString &column, const QString &pattern)
{
    return filter(column, QLatin1StringView("ilike"), pattern);
}

TableQuery &TableQuery::in(const QString &column, const QStringList &values)
{
    return filter(column, QLatin1StringView("in"), inList(values));
}

TableQuery &TableQuery::notIn(const QString &column, const QStringList &values)
{
    // The negation is part of the operator, giving not.in.(a,b).
    return filter(column, QLatin1StringView("not.in"), inList(values));
}

// Stored as one item named "or", for example (status.eq.new,owner.eq.7), so it combines with the
// other filters like a single condition. Values go through listItem() because a bare comma or
// parenthesis would split or end the group.
TableQuery &TableQuery::anyOf(const QList<Condition> &conditions)
{
    QStringList terms;
    for (const Condition &c : conditions)
        terms.append(c.column + u'.' + c.op + u'.' + listItem(c.value));
    m_filters.append({QStringLiteral("or"), u'(' + terms.join(u',') + u')'});
    return *this;
}

QString TableQuery::listItem(const QString &value)
{
    return needsQuotes(value) ? quoted(value) : value;
}

namespace {

QString isValueName(TableQuery::IsValue value)
{
    // Indexed by the enumerator's number, so the order here must match the declaration of IsValue,
    // and a new enumerator needs an entry.
    static constexpr const char *names[] = {"null", "true", "false", "unknown"};
    return QString::fromLatin1(names[static_cast<int>(value)]);
}

} // namespace

TableQuery &TableQuery::is(const QString &column, IsValue value)
{
    return filter(column, QLatin1StringView("is"), isValueName(value));
}

TableQuery &TableQuery::isNot(const QString &column, IsValue value)
{
    return filter(column, QLatin1StringView("not.is"), isValueName(value));
}

// Terms add up over several calls, the first being the primary sort key. A descending sort with
// nulls last gives name.desc.nullslast; without a First or Last choice no suffix is written and
// the server's default holds.
TableQuery &TableQuery::order(const QString &column, Direction direction, Nulls nulls)
{
    QString term = column + (direction == Direction::Ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nulls == Nulls::First)
        term += QStringLiteral(".nullsfirst");
    else if (nulls == Nulls::Last)
        term += QStringLiteral(".nullslast");
    m_order.append(term);
    return *this;
}

TableQuery &TableQuery::limit(int count)
{
    m_limit = count;
    return *this;
}

TableQuery &TableQuery::offset(int first)
{
    m_offset = first;
    return *this;
}

TableQuery &TableQuery::range(int first, int last)
{
    m_offset = first;
    // Both ends are inclusive: range(50, 99) gives offset 50 and limit 50. Earlier limit() and
    // offset() values are overwritten, and last must not lie before first.
    m_limit = last - first + 1;
    return *this;
}

TableQuery &TableQuery::onConflict(const QStringList &columns)
{
    m_onConflict = columns;
    return *this;
}

// Unset parts are left out altogether. Zero counts as set for offset and limit, while a negative
// number means absent. Texts are returned without percent-encoding.
net::QueryItems TableQuery::queryItems() const
{
    net::QueryItems items;
    if (!m_select.isEmpty())
        items.append({QStringLiteral("select"), m_select});
    // Added one by one under their column names, so a column may occur more than once.
    items.append(m_filters);
    if (!m_order.isEmpty())
        items.append({QStringLiteral("order"), m_order.join(u',')});
    if (m_offset >= 0)
        items.append({QStringLiteral("offset"), QString::number(m_offset)});
    if (m_limit >= 0)
        items.append({QStringLiteral("limit"), QString::number(m_limit)});
    if (!m_onConflict.isEmpty())
        items.append({QStringLiteral("on_conflict"), m_onConflict.join(u',')});
    return items;
}

// Repeated values are written once, at their first position, which keeps the URL short: a, b, a
// gives (a,b). An empty list gives ().
QString TableQuery::inList(const QStringList &values)
{
    QString out = QStringLiteral("(");
    QSet<QString> seen;
    bool first = true;
    for (const QString &value : values) {
        if (seen.contains(value))
            continue;
        seen.insert(value);
        if (!first)
            out += u',';
        first = false;
        out += listItem(value);
    }
    out += u')';
    return out;
}

} // namespace tarvexa::data
