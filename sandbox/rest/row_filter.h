#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

enum class FilterOperator { Eq, Neq, Gt, Gte, Lt, Lte, Like, Ilike, In, Is, IsDistinct };

// One node of a horizontal filter: either a `column op value` test or an and/or group.
struct RowFilter
{
    enum class Kind { Test, All, Any };

    Kind kind = Kind::Test;
    bool negated = false;
    QString column;
    FilterOperator op = FilterOperator::Eq;
    QString value;          // scalar operand (`is`: null/true/false/unknown)
    QStringList values;     // `in` members
    QList<RowFilter> children;

    // `column=<expression>` from a query parameter, e.g. ("folder", "not.in.(a,\"b,c\")").
    static RowFilter parseParameter(const QString &column, const QString &expression);
    // `or=(…)` / `and=(…)` / `not.or=(…)`: the key names the group, the value holds the members.
    static RowFilter parseGroup(const QString &key, const QString &expression);
};

} // namespace tarvexa::sandbox
