/*
 * Parses filter text into a tree of RowFilter nodes and throws a parse failure on the first thing
 * it cannot read. A plain parameter becomes a single test through parseTest. A logic group is cut
 * at its top-level commas by splitMembers, and parseMember sends each piece either back to
 * parseGroupBody, for a nested group, or to parseTest. Column names are not looked up here, so the
 * tree may name columns that do not exist.
 */
#include "rest/row_filter.h"

#include "rest/rest_error.h"

#include <optional>

namespace tarvexa::sandbox {

namespace {

RestError filterFailure(const QString &text)
{
    return RestError::parseFailure(QStringLiteral("failed to parse filter (%1)").arg(text));
}

// Matching is exact and case-sensitive, and an operator missing from this list cannot be used in a
// filter. The caller turns nullopt into a parse failure.
std::optional<FilterOperator> operatorNamed(QStringView name)
{
    static const QList<std::pair<QString, FilterOperator>> names{
        {QStringLiteral("eq"), FilterOperator::Eq},       {QStringLiteral("neq"), FilterOperator::Neq},
        {QStringLiteral("gt"), FilterOperator::Gt},       {QStringLiteral("gte"), FilterOperator::Gte},
        {QStringLiteral("lt"), FilterOperator::Lt},       {QStringLiteral("lte"), FilterOperator::Lte},
        {QStringLiteral("like"), FilterOperator::Like},   {QStringLiteral("ilike"), FilterOperator::Ilike},
        {QStringLiteral("in"), FilterOperator::In},       {QStringLiteral("is"), FilterOperator::Is},
        {QStringLiteral("isdistinct"), FilterOperator::IsDistinct},
    };
    for (const auto &[text, op] : names) {
        if (name == text)
            return op;
    }
    return std::nullopt;
}

// Splits at top-level commas; double quotes protect `,.:()` and `\` escapes the next character.
QStringList splitMembers(const QString &text, const QString &whole)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // This must come before the quote check, or the `\"` in `"a\"b"` would end the quoted
        // part. The backslash is kept because unquoteMember removes it later.
        if (quoted && c == u'\\' && i + 1 < text.size()) {
            current.append(c);
            current.append(text.at(++i));
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        if (!quoted && depth == 0 && c == u',') {
            parts.append(current);
            current.clear();
            continue;
        }
        // Catches text such as `a),(b`, whose brackets balance by the end and would pass the check
        // after the loop.
        if (depth < 0)
            throw filterFailure(whole);
        current.append(c);
    }
    if (quoted || depth != 0)
        throw filterFailure(whole);
    parts.append(current);
    return parts;
}

QString unquoteMember(const QString &member)
{
    if (member.size() < 2 || !member.startsWith(u'"') || !member.endsWith(u'"'))
        return member;
    QString out;
    const QString inner = member.mid(1, member.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == u'\\' && i + 1 < inner.size())
            ++i;
        out.append(inner.at(i));
    }
    return out;
}

QStringList parseList(const QString &operand, const QString &whole)
{
    if (!operand.startsWith(u'(') || !operand.endsWith(u')'))
        throw filterFailure(whole);
    const QString inner = operand.mid(1, operand.size() - 2);
    QStringList values;
    // splitMembers would return one empty string here, so this keeps `in.()` an empty list.
    if (inner.isEmpty())
        return values;
    for (const QString &member : splitMembers(inner, whole))
        values.append(unquoteMember(member));
    return values;
}

// `[not.]op.operand` after the column; `quotedOperand` is true inside logic trees, where a
// scalar operand may be double-quoted.
RowFilter parseTest(const QString &column, const QString &expression, bool quotedOperand)
{
    RowFilter filter;
    filter.column = column;
    QString rest = expression;
    // Only one `not.` is taken off; in `not.not.eq.1` the next word is read as an operator and
    // refused.
    if (rest.startsWith(QStringLiteral("not."))) {
        filter.negated = true;
        rest = rest.mid(4);
    }
    // Only the first dot separates, so `eq.1.5` gives the operator `eq` and the operand `1.5`.
    const qsizetype dot = rest.indexOf(u'.');
    if (dot < 0)
        throw filterFailure(expression);
    const auto op = operatorNamed(QStringView(rest).left(dot));
    if (!op)
        throw filterFailure(expression);
    filter.op = *op;
    const QString operand = rest.mid(dot + 1);
    if (filter.op == FilterOperator::In) {
        filter.values = parseList(operand, expression);
    } else {
        // Quotes in a plain parameter are part of the value; in a logic tree they were needed to
        // protect commas and brackets, so they come off.
        filter.value = quotedOperand ? unquoteMember(operand) : operand;
        if (filter.op == FilterOperator::Is) {
            static const QStringList allowed{QStringLiteral("null"), QStringLiteral("true"),
                                             QStringLiteral("false"), QStringLiteral("unknown")};
            // Stored in lower case, so `is.NULL` leaves `null` in value.
            filter.value = filter.value.toLower();
            if (!allowed.contains(filter.value))
                throw filterFailure(expression);
        }
    }
    return filter;
}

// Declared ahead because parseMember and parseGroupBody call each other for nested groups.
RowFilter parseGroupBody(RowFilter::Kind kind, bool negated, const QString &body, const QString &whole);

// One member of a logic tree: `col.op.value`, `col.not.op.value`, `or(…)`, `not.and(…)`.
RowFilter parseMember(const QString &member, const QString &whole)
{
    QString text = member;
    bool negated = false;
    // `not.` counts as group negation only before `or(` or `and(`; the negation of a test comes
    // after its column and is left to parseTest.
    if (text.startsWith(QStringLiteral("not.")) && (text.mid(4).startsWith(QStringLiteral("or("))
                                                    || text.mid(4).startsWith(QStringLiteral("and(")))) {
        negated = true;
        text = text.mid(4);
    }
    for (const auto &[prefix, kind] : {std::pair{QStringLiteral("or("), RowFilter::Kind::Any},
                                       std::pair{QStringLiteral("and("), RowFilter::Kind::All}}) {
        if (text.startsWith(prefix)) {
            if (!text.endsWith(u')'))
                throw filterFailure(whole);
            // Dropping one character less than the prefix keeps the opening bracket that
            // parseGroupBody expects: `or(a.eq.1)` becomes `(a.eq.1)`.
            return parseGroupBody(kind, negated, text.mid(prefix.size() - 1), whole);
        }
    }
    const qsizetype dot = text.indexOf(u'.');
    if (dot <= 0)
        throw filterFailure(whole);
    return parseTest(text.left(dot), text.mid(dot + 1), true);
}

RowFilter parseGroupBody(RowFilter::Kind kind, bool negated, const QString &body, const QString &whole)
{
    if (!body.startsWith(u'(') || !body.endsWith(u')'))
        throw filterFailure(whole);
    RowFilter group;
    group.kind = kind;
    group.negated = negated;
    for (const QString &member : splitMembers(body.mid(1, body.size() - 2), whole)) {
        // Refuses `()` as well as stray commas, so a parsed group has at least one child.
        if (member.isEmpty())
            throw filterFailure(whole);
        group.children.append(parseMember(member, whole));
    }
    return group;
}

} // namespace

RowFilter RowFilter::parseParameter(const QString &column, const QString &expression)
{
    return parseTest(column, expression, false);
}

RowFilter RowFilter::parseGroup(const QString &key, const QString &expression)
{
    bool negated = false;
    QString name = key;
    if (name.startsWith(QStringLiteral("not."))) {
        negated = true;
        name = name.mid(4);
    }
    // Every name but `or` becomes All, so the caller has to pass in group keys only.
    const Kind kind = name == QStringLiteral("or") ? Kind::Any : Kind::All;
    return parseGroupBody(kind, negated, expression, expression);
}

} // namespace tarvexa::sandbox
