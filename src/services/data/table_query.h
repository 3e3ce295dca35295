#pragma once

#include "net/url_query.h"

#include <QString>
#include <QStringList>

namespace tarvexa::data {

// One read or the filter part of a write on a table of the REST interface. It only assembles
// query items; values are kept apart from operators so that user text ends up as data and
// the URL encoder takes care of "+", "&" and friends.
class TableQuery
{
public:
    enum class Direction { Ascending, Descending };
    enum class Nulls { Default, First, Last };
    enum class IsValue { Null, True, False, Unknown };

    // One comparison inside an `or` group; the operator is code, the value is data.
    struct Condition
    {
        QString column;
        QString op;       // eq, neq, gt, gte, lt, lte, like, ilike, is
        QString value;
    };

    explicit TableQuery(QString table);

    const QString &table() const { return m_table; }

    // Column list with embeds ("email_id,tags(*)"); white space outside quotes is dropped, as
    // the service ignores it anyway and it would only lengthen the URL.
    TableQuery &select(const QString &columns);
    TableQuery &eq(const QString &column, const QString &value);
    TableQuery &neq(const QString &column, const QString &value);
    TableQuery &gt(const QString &column, const QString &value);
    TableQuery &gte(const QString &column, const QString &value);
    TableQuery &lt(const QString &column, const QString &value);
    TableQuery &lte(const QString &column, const QString &value);
    // Patterns use `*` as the wildcard.
    TableQuery &like(const QString &column, const QString &pattern);
    TableQuery &ilike(const QString &column, const QString &pattern);
    TableQuery &in(const QString &column, const QStringList &values);
    // Never matches NULL, as in the database; add an `is` test when NULL rows should match.
    TableQuery &notIn(const QString &column, const QStringList &values);
    TableQuery &is(const QString &column, IsValue value);
    // `not.is.<value>`: unlike `neq`, NULL rows match too.
    TableQuery &isNot(const QString &column, IsValue value);
    // Rows matching at least one condition.
    TableQuery &anyOf(const QList<Condition> &conditions);
    TableQuery &order(const QString &column, Direction direction = Direction::Ascending,
                      Nulls nulls = Nulls::Default);
    TableQuery &limit(int count);
    TableQuery &offset(int first);
    // Inclusive row range, as the service's Range header counts.
    TableQuery &range(int first, int last);
    // Upsert target: the columns of the unique key that decides "already there".
    TableQuery &onConflict(const QStringList &columns);

    bool hasFilters() const { return !m_filters.isEmpty(); }
    bool limitsRows() const { return m_limit >= 0 || m_offset >= 0; }
    net::QueryItems queryItems() const;

    // The text of an `in.(…)` list: items holding reserved characters are double-quoted with
    // `"` and `\` escaped, repeated items are sent once.
    static QString inList(const QStringList &values);
    // A value inside `in.(…)` or `or=(…)`, quoted when it holds a reserved character.
    static QString listItem(const QString &value);

private:
    TableQuery &filter(const QString &column, QLatin1StringView op, const QString &value);

    QString m_table;
    QString m_select;
    net::QueryItems m_filters;
    QStringList m_order;
    QStringList m_onConflict;
    int m_limit = -1;
    int m_offset = -1;
};

} // namespace tarvexa::data
