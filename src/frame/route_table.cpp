/*
 * Maps an address inside the program to a page by trying the routes in order. matchRoute() cuts
 * off the query, normalises the path and compares it with each pattern segment by segment, where a
 * bracketed segment captures a parameter. The first match wins; without one the result carries
 * status 404 and a message.
 */
#include "frame/route_table.h"

#include <QUrl>
#include <QUrlQuery>

namespace tarvexa {

const QList<Route> &routeTable()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QList<Route> routes = {
        {QStringLiteral("/"), QStringLiteral("board"), false},
        {QStringLiteral("/auth/callback"), QStringLiteral("authCallback"), false},
        {QStringLiteral("/invite/[token]"), QStringLiteral("invite"), false},
        {QStringLiteral("/login"), QStringLiteral("login"), false},
        {QStringLiteral("/settings"), QStringLiteral("settingsGeneral"), true},
        {QStringLiteral("/settings/autopilot"), QStringLiteral("settingsAutopilot"), true},
        {QStringLiteral("/settings/boards"), QStringLiteral("settingsBoards"), true},
        {QStringLiteral("/settings/integrations"), QStringLiteral("settingsIntegrations"), true},
        {QStringLiteral("/settings/integrations/lyra"), QStringLiteral("settingsLyra"), true},
        {QStringLiteral("/settings/tags"), QStringLiteral("settingsTags"), true},
        {QStringLiteral("/settings/teams"), QStringLiteral("settingsTeams"), true},
        {QStringLiteral("/settings/themes"), QStringLiteral("settingsThemes"), true},
        {QStringLiteral("/settings/tonality"), QStringLiteral("settingsTonality"), true},
    };
    return routes;
}

namespace {

QStringList segmentsOf(const QString &path)
{
    // Empty parts are dropped, so "/" has no segments and matches only a pattern that has none
    // either.
    return path.split(u'/', Qt::SkipEmptyParts);
}

bool matchSegments(const QString &pattern, const QStringList &segments, QVariantMap &params)
{
    const QStringList wanted = segmentsOf(pattern);
    if (wanted.size() != segments.size())
        return false;
    // Captures are gathered here and handed over only on a full match, so a pattern that fails
    // halfway leaves params untouched.
    QVariantMap found;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QString &part = wanted.at(i);
        // With /invite/[token], the address /invite/a%20b gives token the value "a b". Decoding
        // comes after the split, so an encoded slash (%2F) stays inside its segment.
        if (part.startsWith(u'[') && part.endsWith(u']'))
            found.insert(part.mid(1, part.size() - 2),
                         QUrl::fromPercentEncoding(segments.at(i).toUtf8()));
        else if (part != segments.at(i))
            return false;
    }
    params = found;
    return true;
}

} // namespace

RouteMatch matchRoute(const QList<Route> &routes, const QString &address)
{
    RouteMatch match;
    const qsizetype queryStart = address.indexOf(u'?');
    QString path = queryStart < 0 ? address : address.left(queryStart);
    if (path.isEmpty())
        path = QStringLiteral("/");
    // One trailing slash is dropped, so /settings/ is reported as /settings; the root keeps its
    // own.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    match.path = path;

    if (queryStart >= 0) {
        // Form decoding: "+" is a space, as browsers send it.
        QString rawQuery = address.mid(queryStart + 1);
        // This must come before the decoding: an encoded plus (%2B) is not touched here and still
        // ends up as "+".
        rawQuery.replace(u'+', QStringLiteral("%20"));
        const QUrlQuery query(rawQuery);
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            match.query.insert(key, value);
    }

    const QStringList segments = segmentsOf(path);
    for (const Route &route : routes) {
        if (matchSegments(route.pattern, segments, match.params)) {
            match.page = route.page;
            match.inSettingsFrame = route.inSettingsFrame;
            return match;
        }
    }
    match.status = 404;
    // The message names the normalised path, without the query.
    match.errorMessage = QStringLiteral("Not found: ") + path;
    return match;
}

} // namespace tarvexa
