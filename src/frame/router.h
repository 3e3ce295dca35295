#pragma once

#include "frame/route_table.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The window's address and history. Pages ask it to move; the root view shows the page of the
// current match. Unknown addresses become a 404 match that the error page shows.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the frame")
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(QString path READ path NOTIFY routeChanged)
    Q_PROPERTY(QString page READ page NOTIFY routeChanged)
    Q_PROPERTY(bool inSettingsFrame READ inSettingsFrame NOTIFY routeChanged)
    Q_PROPERTY(QVariantMap params READ params NOTIFY routeChanged)
    Q_PROPERTY(QVariantMap query READ query NOTIFY addressChanged)
    Q_PROPERTY(int status READ status NOTIFY routeChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY routeChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY addressChanged)
public:
    explicit Router(QObject *parent = nullptr);

    QString address() const { return m_history.isEmpty() ? QString() : m_history.constLast(); }
    QString path() const { return m_match.path; }
    QString page() const { return m_match.page; }
    bool inSettingsFrame() const { return m_match.inSettingsFrame; }
    QVariantMap params() const { return m_match.params; }
    QVariantMap query() const { return m_match.query; }
    int status() const { return m_match.status; }
    QString errorMessage() const { return m_match.errorMessage; }
    bool canGoBack() const { return m_history.size() > 1; }
    const RouteMatch &match() const { return m_match; }

    // Adds an entry and shows its page.
    Q_INVOKABLE void navigate(const QString &address);
    // Swaps the current entry for another and shows its page.
    Q_INVOKABLE void replace(const QString &address);
    // Rewrites the current entry without leaving the page, e.g. to drop a consumed query key.
    Q_INVOKABLE void replaceQuietly(const QString &address);
    Q_INVOKABLE void back();

Q_SIGNALS:
    void addressChanged();
    void routeChanged();

private:
    void show(const QString &address);

    QStringList m_history;
    RouteMatch m_match;
};

} // namespace tarvexa
