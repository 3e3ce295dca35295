/*
 * Turns a filter text into a column, an operator and a value, and later tests JSON rows against
 * it. Parsing settles everything about the syntax, so a parsed filter can be matched repeatedly
 * without errors. Matching looks up the column, compares through one three-way function and reads
 * the operator off the sign. Values that cannot be compared match no operator, not even neq.
 */
#include "realtime/change_filter.h"

#include <QJsonValue>

namespace tarvexa::sandbox {

namespace {

// Compares the record's JSON value with the filter's text the way Postgres would after casting
// the text to the column's type: numbers numerically, booleans by name, the rest as text.
int compare(const QJsonValue &value, const QString &text, bool *comparable)
{
    *comparable = true;
    // Numeric order differs from text order: 9 against "10" gives -1 here, while as strings "9"
    // would sort after "10".
    if (value.isDouble()) {
        bool ok = false;
        const double other = text.toDouble(&ok);
        if (!ok) {
            *comparable = false;
            return 0;
        }
        const double own = value.toDouble();
        return own < other ? -1 : (own > other ? 1 : 0);
    }
    if (value.isBool()) {
        const QString lowered = text.toLower();
        const bool other = lowered == QStringLiteral("true") || lowered == QStringLiteral("t");
        if (!other && lowered != QStringLiteral("false") && lowered != QStringLiteral("f")) {
            *comparable = false;
            return 0;
        }
        // False counts as 0 and true as 1, so false sorts before true: false against "true" gives
        // -1.
        return int(value.toBool()) - int(other);
    }
    // Strings compare case-sensitively by code unit. Arrays and objects fall through and are not
    // comparable.
    if (value.isString())
        return value.toString().compare(text);
    *comparable = false;
    return 0;
}

} // namespace

std::optional<ChangeFilter> ChangeFilter::parse(const QString &text, QString *reason)
{
    const qsizetype equals = text.indexOf(u'=');
    // Only the first dot after the equals sign separates, so the value may hold more. In
    // "amount=gte.10.5" equals is 6 and dot is 10, which gives column "amount", operator "gte" and
    // value "10.5".
    const qsizetype dot = text.indexOf(u'.', equals + 1);
    // An equals sign at position 0 would mean an empty column name, so it is refused together with
    // a missing one.
    if (equals <= 0 || dot < 0) {
        *reason = QStringLiteral("filter must look like column=op.value");
        return std::nullopt;
    }
    ChangeFilter filter;
    filter.column = text.left(equals).trimmed();
    const QString opName = text.mid(equals + 1, dot - equals - 1);
    filter.value = text.mid(dot + 1);
    static const QList<std::pair<QString, Op>> ops{{QStringLiteral("eq"), Op::Eq},   {QStringLiteral("neq"), Op::Neq},
                                                   {QStringLiteral("lt"), Op::Lt},   {QStringLiteral("lte"), Op::Lte},
                                                   {QStringLiteral("gt"), Op::Gt},   {QStringLiteral("gte"), Op::Gte},
                                                   {QStringLiteral("in"), Op::In}};
    const auto found = std::find_if(ops.begin(), ops.end(), [&](const auto &entry) { return entry.first == opName; });
    if (found == ops.end()) {
        *reason = QStringLiteral("unsupported filter operator \"%1\"").arg(opName);
        return std::nullopt;
    }
    filter.op = found->second;
    if (filter.op == Op::In) {
        if (!filter.value.startsWith(u'(') || !filter.value.endsWith(u')')) {
            *reason = QStringLiteral("in filter needs a parenthesised list");
            return std::nullopt;
        }
        for (const QString &member : filter.value.mid(1, filter.value.size() - 2).split(u',')) {
            QString item = member.trimmed();
            // The length check matters for a lone quote, which both starts and ends with one but
            // encloses nothing to unwrap.
            if (item.size() >= 2 && item.startsWith(u'"') && item.endsWith(u'"'))
                item = item.mid(1, item.size() - 2);
            filter.values.append(item);
        }
    }
    return filter;
}

bool ChangeFilter::matches(const QJsonObject &record) const
{
    if (!record.contains(column))
        return false;
    const QJsonValue value = record.value(column);
    if (value.isNull())
        return false;   // SQL comparisons with NULL are never true
    bool comparable = false;
    if (op == Op::In) {
        return std::any_of(values.begin(), values.end(), [&](const QString &member) {
            bool ok = false;
            // A failed comparison also returns 0, so equality counts only together with ok, which
            // is read after the call has set it.
            return compare(value, member, &ok) == 0 && ok;
        });
    }
    const int order = compare(value, this->value, &comparable);
    if (!comparable)
        return false;
    switch (op) {
    case Op::Eq: return order == 0;
    case Op::Neq: return order != 0;
    case Op::Lt: return order < 0;
    case Op::Lte: return order <= 0;
    case Op::Gt: return order > 0;
    case Op::Gte: return order >= 0;
    case Op::In: break;
    }
    return false;
}

} // namespace tarvexa::sandbox
