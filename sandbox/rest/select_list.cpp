/*
 * Parses the select text into plain fields and embedded relations. The text first loses its
 * blanks, then is cut at top-level commas; a piece with a bracket becomes an embed, the rest go to
 * parseField. The part inside the brackets is cut and parsed by the same helpers. Fields and
 * embeds end up in separate lists, so their order relative to each other is not kept. Names are
 * checked for form only, not against a schema.
 */
#include "rest/select_list.h"

#include "rest/rest_error.h"

namespace tarvexa::sandbox {

namespace {

// postgrest-js strips white space outside double quotes; the server tolerates it the same way.
QString stripBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        // The quotes themselves stay in the output because the later steps still need them to find
        // quoted parts.
        out.append(c);
    }
    return out;
}

QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    // Brackets shield commas, so `id,posts(id,title)` gives `id` and `posts(id,title)`.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        else if (!quoted && depth == 0 && c == u',') {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
        // A closing bracket too many is refused at once, since a later `(` could bring the depth
        // back to zero.
        if (depth < 0)
            throw RestError::parseFailure(QStringLiteral("failed to parse select parameter (%1)").arg(text));
    }
    if (depth != 0 || quoted)
        throw RestError::parseFailure(QStringLiteral("failed to parse select parameter (%1)").arg(text));
    parts.append(text.mid(start));
    return parts;
}

QString unquote(const QString &name)
{
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name;
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // Quoting does not widen this: the quotes are already gone, so a quoted name with a space
        // or hyphen is refused too.
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

SelectField parseField(const QString &item, const QString &whole)
{
    const auto fail = [&] {
        return RestError::parseFailure(QStringLiteral("failed to parse select parameter (%1)").arg(whole));
    };
    QString text = item;
    SelectField field;
    // `alias:column`, but not the `::` of a cast.
    const qsizetype colon = text.indexOf(u':');
    // Only the first colon is looked at. In `label:id::text` it ends the alias, leaving
    // `id::text`; in `id::text` it starts the cast, so there is no alias.
    if (colon > 0 && text.mid(colon, 2) != QStringLiteral("::")) {
        field.alias = unquote(text.left(colon));
        text = text.mid(colon + 1);
    }
    const qsizetype cast = text.indexOf(QStringLiteral("::"));
    if (cast >= 0)
        text = text.left(cast);   // values keep their JSON type; casts only rename nothing here
    field.column = unquote(text);
    if (field.column != QStringLiteral("*") && !isPlainName(field.column))
        throw fail();
    if (!field.alias.isEmpty() && !isPlainName(field.alias))
        throw fail();
    return field;
}

} // namespace

bool SelectList::selectsAll() const
{
    // Looks at the top-level fields only; a `*` inside an embed does not count.
    for (const SelectField &field : fields) {
        if (field.column == QStringLiteral("*"))
            return true;
    }
    return false;
}

SelectList SelectList::parse(const QString &text)
{
    SelectList list;
    const QString compact = stripBlanks(text);
    if (compact.isEmpty()) {
        list.fields.append({QStringLiteral("*"), {}});
        return list;
    }
    const auto fail = [&] {
        return RestError::parseFailure(QStringLiteral("failed to parse select parameter (%1)").arg(compact));
    };
    for (const QString &item : splitTopLevel(compact)) {
        if (item.isEmpty())
            throw fail();
        const qsizetype open = item.indexOf(u'(');
        if (open < 0) {
            list.fields.append(parseField(item, compact));
            continue;
        }
        if (!item.endsWith(u')'))
            throw fail();
        SelectEmbed embed;
        QString head = item.left(open);
        const qsizetype colon = head.indexOf(u':');
        if (colon > 0) {
            embed.alias = unquote(head.left(colon));
            head = head.mid(colon + 1);
        }
        // `author:users!fk_user!inner(name)` arrives here as `users!fk_user!inner`: relation
        // `users`, hint `fk_user`, inner true. The order of the marks is free, and of two hints
        // the last one stays.
        const QStringList bang = head.split(u'!');
        embed.relation = unquote(bang.value(0));
        for (qsizetype i = 1; i < bang.size(); ++i) {
            if (bang.at(i) == QStringLiteral("inner"))
                embed.inner = true;
            else if (bang.at(i) == QStringLiteral("left"))
                embed.inner = false;
            else
                embed.hint = bang.at(i);
        }
        if (!isPlainName(embed.relation) || (!embed.alias.isEmpty() && !isPlainName(embed.alias)))
            throw fail();
        // Leaves out both brackets: in `posts(id)` open is 5 and the size 9, so 2 characters from
        // position 6 are taken.
        const QString inside = item.mid(open + 1, item.size() - open - 2);
        if (inside.isEmpty()) {
            embed.fields.append({QStringLiteral("*"), {}});
        } else {
            for (const QString &sub : splitTopLevel(inside)) {
                if (sub.isEmpty() || sub.contains(u'('))
                    throw fail();   // one level of embedding is all the sandbox serves
                embed.fields.append(parseField(sub, compact));
            }
        }
        list.embeds.append(embed);
    }
    if (list.fields.isEmpty() && list.embeds.isEmpty())
        list.fields.append({QStringLiteral("*"), {}});
    return list;
}

} // namespace tarvexa::sandbox
