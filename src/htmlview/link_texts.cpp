/*
 * Finds links in a mail's HTML whose text reads as one host while the address leads to another.
 * misleadingLinks() matches anchors by pattern, reduces their content to plain text, has
 * hostShownBy() read a host from it and drops the pairs that sameSite() accepts.
 */
#include "htmlview/link_texts.h"

#include <QRegularExpression>

namespace tarvexa {

namespace {

constexpr qsizetype kSearchedChars = 4 * 1024 * 1024;

QString withoutWww(const QString &host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

QString decodedText(QString text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Tags go first, so a host split by markup, as in "<b>shop</b>.example", reads as one word.
    text.remove(tags);
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return text.trimmed();
}

} // namespace

QString hostShownBy(const QString &linkText)
{
    // A whole address, or a bare host name of at least two labels ending in letters: words with
    // a full stop inside ("e.g.") do not count, nor does anything with spaces around it.
    static const QRegularExpression address(
        QStringLiteral(R"re(^(?:[a-z][a-z0-9+.-]*://)?((?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,63})(?::\d+)?(?:[/?#]\S*)?$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = address.match(linkText.trimmed());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool sameSite(const QString &shownHost, const QString &targetHost)
{
    const QString shown = withoutWww(shownHost.toLower());
    const QString target = withoutWww(targetHost.toLower());
    // The leading dot demands a whole label: for "example.com", "mail.example.com" passes and
    // "badexample.com" does not. The reverse, a subdomain shown for its parent, is not the same
    // site.
    return target == shown || target.endsWith(u'.' + shown);
}

QList<MisleadingLink> misleadingLinks(const QString &html)
{
    static const QRegularExpression anchor(
        QStringLiteral(R"re(<a\s[^>]*?href\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))[^>]*>(.*?)</a\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<MisleadingLink> found;
    const QString searched = html.left(kSearchedChars);
    for (auto it = anchor.globalMatch(searched); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The pattern has one group each for double-quoted, single-quoted and bare values; the
        // groups that did not match are empty.
        QString href = match.captured(1);
        if (href.isEmpty())
            href = match.captured(2);
        if (href.isEmpty())
            href = match.captured(3);
        href.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QUrl target(href.trimmed());
        const QString shown = hostShownBy(decodedText(match.captured(4)));
        // Targets without a host, such as mailto links or relative addresses, leave nothing to
        // compare.
        if (shown.isEmpty() || target.host().isEmpty() || sameSite(shown, target.host()))
            continue;
        found.append({target, shown});
    }
    return found;
}

} // namespace tarvexa
