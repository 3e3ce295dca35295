/*
 * Keeps a list of addresses whose last entry is the current one, plus the route match for that
 * entry. Loud moves end in show(), which stores the match before emitting both signals, so
 * handlers already read the new page. A quiet replacement emits addressChanged alone.
 */
#include "frame/router.h"

#include "core/logging.h"

namespace tarvexa {

Router::Router(QObject *parent)
    : QObject(parent)
{
}

void Router::navigate(const QString &address)
{
    m_history.append(address);
    show(address);
}

void Router::replace(const QString &address)
{
    if (m_history.isEmpty())
        m_history.append(address);
    else
        m_history.last() = address;
    show(address);
}

void Router::replaceQuietly(const QString &address)
{
    const RouteMatch next = matchRoute(routeTable(), address);
    if (next.page != m_match.page || next.params != m_match.params) {
        // Quiet replacement is for the same page only; a different page must be shown.
        replace(address);
        return;
    }
    if (m_history.isEmpty())
        m_history.append(address);
    else
        m_history.last() = address;
    m_match = next;
    Q_EMIT addressChanged();
}

void Router::back()
{
    // The first entry is never removed; with one address or none, going back does nothing.
    if (m_history.size() < 2)
        return;
    m_history.removeLast();
    show(m_history.constLast());
}

void Router::show(const QString &address)
{
    m_match = matchRoute(routeTable(), address);
    if (!m_match.found())
        qCWarning(lcFrame).noquote() << m_match.status << m_match.errorMessage;
    Q_EMIT addressChanged();
    Q_EMIT routeChanged();
}

} // namespace tarvexa
