/*
 * Checks a link step by step against the pages it may open and builds the matching route, or an
 * empty string for a refusal. The helpers only decide; routeForLink calls them and does the
 * logging, so a caller need only test the result for empty.
 */
#include "app/link_route.h"

#include "core/logging.h"
#include "services/backend/invite_token.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace tarvexa {

namespace {

// The integration return's values are provider names and error codes.
bool isPlainValue(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return pattern.match(value).hasMatch();
}

QString integrationRoute(const QUrl &url)
{
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // Exactly one pair may be present: `connected=a&error=b` gives two items and is refused, as is
    // a link with no query.
    if (items.size() != 1)
        return {};
    const auto &[key, value] = items.first();
    if ((key != QLatin1String("connected") && key != QLatin1String("error")) || !isPlainValue(value))
        return {};
    return QStringLiteral("/settings/integrations?%1=%2").arg(key, value);
}

QString routeOf(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("tarvexa"), Qt::CaseInsensitive) != 0
        || !url.userInfo().isEmpty() || url.port() != -1 || !url.fragment().isEmpty())
        return {};
    // "tarvexa://invite/TOKEN" names the page as the host; "tarvexa:/invite/TOKEN" in the path.
    QString path = url.host().isEmpty() ? url.path(QUrl::FullyDecoded) : QLatin1Char('/') + url.host() + url.path(QUrl::FullyDecoded);
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // An invite link with a query skips this branch, fails the settings comparison too and is
    // refused.
    if (parts.size() == 2 && parts.first() == QLatin1String("invite") && !url.hasQuery()) {
        if (!isInviteToken(parts.last()))
            return {};
        return QStringLiteral("/invite/") + parts.last();
    }
    if (parts == QStringList{QStringLiteral("settings"), QStringLiteral("integrations")})
        return integrationRoute(url);
    return {};
}

} // namespace

QString routeForLink(const QString &link)
{
    const QString route = routeOf(link);
    if (route.isEmpty()) {
        // The values may be secrets (a token); the kind is enough to tell what was refused.
        const QUrl url(link);
        qCWarning(lcShell).noquote() << "[Links] Refused a link that opens no known page:"
                                     << (url.scheme().left(16) + QStringLiteral("://") + url.host().left(32) + QStringLiteral("/…"));
    }
    return route;
}

} // namespace tarvexa
