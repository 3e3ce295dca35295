#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace tarvexa {

class Router;

// Opens tarvexa: links in the window: the window comes to the front and the last link that names
// a known page is opened; links that name none are refused (routeForLink logs them). Before the
// first page is open, the route waits for it, so a link given to the first start does not race
// the board's own first route.
class LinkRouter : public QObject
{
    Q_OBJECT
public:
    // `router` is asked at each use: the demo builds the program around a new router.
    explicit LinkRouter(std::function<Router *()> router, QObject *parent = nullptr);

    void open(const QStringList &links);
    // The page the last known link names, empty when none does (the others are refused).
    static QString routeOf(const QStringList &links);

private:
    void navigate(const QString &route);
    static void raiseWindow();

    std::function<Router *()> m_router;
};

} // namespace tarvexa
