/*
 * Finds "{name}" placeholders in a text and fills them. A single scanner does the parsing and
 * hands each name with its span to a callback, which ignores it, replaces it or collects it.
 * Callbacks run before the rest of the text is checked, so their work may be partial when the
 * scanner returns false.
 */
#include "i18n/placeholder_text.h"

#include <QStringList>

namespace tarvexa {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Walks the text once; `onPlaceholder` gets each name and the span it covers. Returns false on
// a lone or unbalanced brace, an empty name or a character a name cannot hold.
template<typename OnPlaceholder>
bool scan(const QString &text, OnPlaceholder onPlaceholder)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'}')
            return false;
        if (c != u'{')
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && isNameChar(text.at(end)))
            ++end;
        // Catches "{}" (nothing between), "{name" (end of text) and "{a b}" (stopped at the
        // space). The size test has to precede at(end).
        if (end == i + 1 || end >= text.size() || text.at(end) != u'}')
            return false;
        // The span is half-open: "Hi {name}!" reports "name" from 3 to 9.
        onPlaceholder(text.mid(i + 1, end - i - 1), i, end + 1);
        // Leaves i on the closing brace for the loop to step over; otherwise it would be read as a
        // lone one.
        i = end;
    }
    return true;
}

} // namespace

PlaceholderSyntax placeholderSyntax(const QString &text)
{
    return scan(text, [](const QString &, qsizetype, qsizetype) {}) ? PlaceholderSyntax::Valid
                                                                     : PlaceholderSyntax::Faulty;
}

QString fillPlaceholders(const QString &text, const QVariantMap &values)
{
    QString filled;
    qsizetype copied = 0;
    const bool valid = scan(text, [&](const QString &name, qsizetype from, qsizetype to) {
        const auto value = values.constFind(name);
        // Since copied does not move, the unknown placeholder goes out later with the plain text
        // around it.
        if (value == values.constEnd())
            return;
        filled += QStringView(text).mid(copied, from - copied);
        filled += value->toString();
        copied = to;
    });
    if (!valid)
        return text;
    filled += QStringView(text).mid(copied);
    return filled;
}

QStringList placeholderNames(const QString &text)
{
    QStringList names;
    scan(text, [&](const QString &name, qsizetype, qsizetype) { names << name; });
    return names;
}

} // namespace tarvexa
