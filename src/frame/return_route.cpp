/*
 * Screens an address before it is opened as a return target: plain text checks come first, then
 * URL parsing, then a lookup in the route table, and a refused address gives way to the caller's
 * fallback.
 */
#include "frame/return_route.h"

#include "core/logging.h"
#include "frame/route_table.h"

#include <QUrl>

namespace tarvexa {

bool isReturnRoute(const QString &address)
{
    if (!address.startsWith(u'/') || address.startsWith(QLatin1String("//")) || address.contains(u'\\'))
        return false;
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !url.isRelative() || !url.host().isEmpty())
        return false;
    const RouteMatch match = matchRoute(routeTable(), address);
    // The sign-in pages are where a return starts, never where it leads.
    return match.found() && match.page != QLatin1String("login") && match.page != QLatin1String("authCallback");
}

QString returnRouteOr(const QString &address, const QString &fallback)
{
    // An empty address means none was given, so the fallback is returned without a warning.
    if (address.isEmpty() || isReturnRoute(address))
        return address.isEmpty() ? fallback : address;
    // Without a query indexOf() gives -1, and left(-1) keeps the whole string.
    qCWarning(lcFrame).noquote() << "Refused a return address that is not a page of the program:"
                                 << address.left(address.indexOf(u'?')).left(80);
    return fallback;
}

} // namespace tarvexa
