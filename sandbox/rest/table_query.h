#pragma once

#include "rest/order_term.h"
#include "rest/row_filter.h"
#include "rest/select_list.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <optional>

namespace tarvexa::sandbox {

// Everything a table request says in its URL (and `Range` header), parsed but not yet checked
// against the catalog.
struct TableQuery
{
    SelectList select;
    QList<RowFilter> filters;                       // ANDed
    QHash<QString, QList<RowFilter>> embedFilters;  // keyed by the embed's output name
    QList<OrderTerm> order;
    QHash<QString, QList<OrderTerm>> embedOrder;
    qint64 offset = 0;
    std::optional<qint64> limit;
    QStringList onConflict;

    // Throws RestError (PGRST100) on malformed parameters.
    static TableQuery parse(const QList<QPair<QString, QString>> &parameters, const QByteArray &rangeHeader);
};

} // namespace tarvexa::sandbox
