/*
 * Brings the program's window forward and steers the current router to the page a link names. The
 * window is raised even when no link gives a route. A route goes to the router at once if it
 * already has an address, else after its first address change.
 */
#include "app/link_router.h"

#include "app/link_route.h"
#include "frame/router.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace tarvexa {

LinkRouter::LinkRouter(std::function<Router *()> router, QObject *parent) : QObject(parent), m_router(std::move(router)) {}

QString LinkRouter::routeOf(const QStringList &links)
{
    QString route;
    // No early exit, so a later known link replaces an earlier one and each refused link still
    // gets logged.
    for (const QString &link : links) {
        const QString known = routeForLink(link);
        if (!known.isEmpty())
            route = known;
    }
    return route;
}

void LinkRouter::open(const QStringList &links)
{
    raiseWindow();
    const QString route = routeOf(links);
    if (!route.isEmpty())
        navigate(route);
}

void LinkRouter::navigate(const QString &route)
{
    Router *router = m_router ? m_router() : nullptr;
    if (!router)
        return;
    if (!router->address().isEmpty()) {
        router->navigate(route);
        return;
    }
    // The first page is not open yet: follow it as soon as it is, once its own route change has
    // been delivered to everyone.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(router, &Router::addressChanged, this, [this, router, route, once] {
        // Disconnected before navigating, as that changes the address again.
        QObject::disconnect(*once);
        // With the router as context, the call is dropped if the router is destroyed first.
        QTimer::singleShot(0, router, [router, route] { router->navigate(route); });
    });
}

void LinkRouter::raiseWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->transientParent())
            continue;
        if (window->windowStates() & Qt::WindowMinimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

} // namespace tarvexa
