#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

// The frame around every settings page: the sidebar's items and which one is active, the page
// shown in the content area, and the session check when the frame is entered.
class SettingsFrame : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsFrameController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    // Each a map with "path", "labelKey" and "icon" (a LineIcons name).
    Q_PROPERTY(QVariantList navItems READ navItems CONSTANT)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY routeChanged)
    // The view of the current settings page for the content area.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY routeChanged)
    // The catalog key of the active item's label, the current page's name.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY routeChanged)
public:
    // At or below this width the sidebar becomes a bar across the top.
    static constexpr int kNarrowWidth = 480;

    explicit SettingsFrame(QObject *parent = nullptr);

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);
    QVariantList navItems() const;
    QString currentPath() const;
    QUrl pageUrl() const;
    QString titleKey() const;

    Q_INVOKABLE bool isActive(const QString &itemPath, const QString &currentPath) const;
    Q_INVOKABLE static bool isNarrow(qreal width) { return width <= kNarrowWidth; }
    // The view of a settings page by its route page name; pages still to come get a notice.
    static QUrl viewFor(const QString &page);

    // Checks the session at the backend: signed-out users go to the inbox address, which
    // sends them on to sign in; otherwise the user's stored theme is applied.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void navigate(const QString &path);

Q_SIGNALS:
    void appChanged();
    void routeChanged();

private:
    QCoro::Task<void> checkSession();

    QPointer<AppServices> m_app;
};

} // namespace tarvexa
