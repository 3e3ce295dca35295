#pragma once

#include <QList>
#include <QString>

namespace tarvexa::sandbox {

struct OrderTerm
{
    enum class Nulls { Default, First, Last };

    QString column;
    bool descending = false;
    Nulls nulls = Nulls::Default;

    // Postgres puts nulls last when ascending and first when descending.
    bool nullsFirst() const { return nulls == Nulls::Default ? descending : nulls == Nulls::First; }

    // `col.asc|desc[.nullsfirst|nullslast][,col2…]`; throws RestError (PGRST100).
    static QList<OrderTerm> parseList(const QString &text);
};

} // namespace tarvexa::sandbox
