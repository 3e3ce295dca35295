/*
 * Parses a comma-separated order list such as `name.desc.nullslast,id` into terms in the same
 * sequence, throwing an error that quotes the whole text when an item is malformed.
 */
#include "rest/order_term.h"

#include "rest/rest_error.h"

namespace tarvexa::sandbox {

QList<OrderTerm> OrderTerm::parseList(const QString &text)
{
    QList<OrderTerm> terms;
    const auto fail = [&] {
        return RestError::parseFailure(QStringLiteral("failed to parse order (%1)").arg(text));
    };
    for (const QString &item : text.split(u',')) {
        const QStringList parts = item.trimmed().split(u'.');
        // Splitting empty text yields one empty part, so an empty list and a gap as in `a,,b` both
        // fail.
        if (parts.isEmpty() || parts.first().isEmpty() || parts.size() > 3)
            throw fail();
        OrderTerm term;
        term.column = parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &modifier = parts.at(i);
            // A direction must directly follow the column: `id.nullsfirst` parses,
            // `id.nullsfirst.desc` does not. A second null placement fails too.
            if (modifier == QStringLiteral("asc") && i == 1)
                term.descending = false;
            else if (modifier == QStringLiteral("desc") && i == 1)
                term.descending = true;
            else if (modifier == QStringLiteral("nullsfirst") && term.nulls == Nulls::Default)
                term.nulls = Nulls::First;
            else if (modifier == QStringLiteral("nullslast") && term.nulls == Nulls::Default)
                term.nulls = Nulls::Last;
            else
                throw fail();
        }
        terms.append(term);
    }
    return terms;
}

} // namespace tarvexa::sandbox
