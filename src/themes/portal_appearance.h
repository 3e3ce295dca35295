#pragma once

#include "themes/system_appearance.h"

#include <QDBusConnection>

class QDBusVariant;

namespace tarvexa {

// The desktop portal's colour-scheme setting (freedesktop appearance), read once at start and
// then followed through the portal's change signal. Without a portal the system counts as light.
class PortalAppearance : public SystemAppearance
{
    Q_OBJECT
public:
    explicit PortalAppearance(QObject *parent = nullptr);
    // For tests that run their own bus.
    explicit PortalAppearance(const QDBusConnection &bus, QObject *parent = nullptr);

    bool prefersDark() const override { return m_prefersDark; }

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readCurrent();
    void update(bool prefersDark);

    QDBusConnection m_bus;
    bool m_prefersDark = false;
    bool m_changeSeen = false;
};

} // namespace tarvexa
