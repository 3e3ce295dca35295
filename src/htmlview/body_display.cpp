/*
 * Chooses between a message's HTML, text and snippet, and shortens long text. isHtmlBody() makes
 * the HTML decision for bodyForDisplay() too, so the two cannot disagree.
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
    // A fragment without a complete body element counts as meaningful.
    if (!body.hasMatch())
        return true;
    const QString content = body.captured(1).trimmed();
    static const QRegularExpression openingTag(QStringLiteral("<[A-Za-z0-9_]"));
    // "<body>Hello</body>" fails for lack of an opening tag; "<body><p>Hello</p></body>" passes.
    return !content.isEmpty() && content.contains(openingTag);
}

bool isHtmlBody(const QString &html, const QString &text)
{
    // HTML with a bare body is still used when there is no text to prefer.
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
    const QStringList lines = text.split(u'\n');
    // A trailing newline adds an empty last line: "a\nb\n" has three, so a limit of 2 returns
    // "a\nb" marked as cut.
    if (lines.size() <= maxLines)
        return {text, false};
    // A negative limit acts as 0 and yields empty text, marked as cut.
    return {lines.first(qMax(0, maxLines)).join(u'\n'), true};
}

} // namespace tarvexa
