/*
 * Decides what is shown for a mail body and cuts long plain text down. bodyForDisplay() takes its
 * choice from isHtmlBody(), which builds on hasMeaningfulBody(), so a caller asking only for the
 * kind of body gets the same answer. Apart from the compiled patterns no state is kept.
 */
#include "htmlview/body_display.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarvexa {

namespace {

QString wrappedDocument(const QString &html)
{
    return QStringLiteral("<html><head><style>body { background: #ffffff; color: #333333; }</style>"
                          "</head><body>")
           + html + QStringLiteral("</body></html>");
}

} // namespace

bool hasMeaningfulBody(const QString &html)
{
    if (html.isEmpty())
        return false;
    static const QRegularExpression bodyElement(
        QStringLiteral("<body(?:\\s[^>]*)?>(.*?)</body>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch body = bodyElement.match(html);
    // HTML without a complete body element counts as meaningful: "<p>Hi</p>" gives true here,
    // while "<body>Hi</body>" fails the tag test below.
    if (!body.hasMatch())
        return true;
    const QString content = body.captured(1).trimmed();
    static const QRegularExpression openingTag(QStringLiteral("<[A-Za-z0-9_]"));
    return !content.isEmpty() && content.contains(openingTag);
}

bool isHtmlBody(const QString &html, const QString &text)
{
    return !html.isEmpty() && (hasMeaningfulBody(html) || text.isEmpty());
}

QString bodyForDisplay(const QString &html, const QString &text, const QString &snippet)
{
    if (isHtmlBody(html, text))
        return wrappedDocument(html);
    if (!text.isEmpty())
        return text;
    return snippet;
}

TruncatedText truncateLines(const QString &text, int maxLines)
{
    if (text.isEmpty())
        return {};
    // Walks only the lines kept: a body may be many megabytes.
    qsizetype end = -1;
    // With maxLines 2, "a\nb\nc" stops at the line feed at index 3 and yields "a\nb"; text that
    // runs out of line feeds first comes back whole.
    for (int line = 0; line < qMax(0, maxLines); ++line) {
        end = text.indexOf(u'\n', end + 1);
        if (end < 0)
            return {text, false};
    }
    if (maxLines <= 0)
        return {QString(), true};
    return {text.left(end), true};
}

TruncatedText firstTextPart(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return {text, false};
    qsizetype end = text.lastIndexOf(u'\n', maxChars - 1);
    // A line end in the first half would waste too much of the limit, and -1 for none found lands
    // here too.
    if (end < maxChars / 2) {
        end = maxChars;
        // Cutting behind a high surrogate would split a character in two.
        if (text.at(end - 1).isHighSurrogate())
            --end;
    }
    return {text.left(end), true};
}

QString preformattedDocument(const QString &text)
{
    return QStringLiteral("<pre style=\"margin: 0; white-space: pre-wrap; font: 13px sans-serif; "
                          "color: #333333;\">")
           + text.toHtmlEscaped() + QStringLiteral("</pre>");
}

} // namespace tarvexa
