#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace tarvexa {

// One page address of the interface. Segments written "[name]" are path parameters.
struct Route
{
    QString pattern;
    QString page;            // page identifier the frame loads
    bool inSettingsFrame = false;
};

// The result of matching an address against the table.
struct RouteMatch
{
    QString path;            // without query
    QString page;            // empty when nothing matched
    bool inSettingsFrame = false;
    QVariantMap params;      // path parameters
    QVariantMap query;       // decoded query parameters (last value wins)
    int status = 200;        // 404 when nothing matched
    QString errorMessage;    // "Not found: " + path when nothing matched

    bool found() const { return status == 200; }
};

// Every page of the program, in one place.
const QList<Route> &routeTable();

// Matches an in-app address ("/invite/abc?x=1") against the routes.
RouteMatch matchRoute(const QList<Route> &routes, const QString &address);

} // namespace tarvexa
