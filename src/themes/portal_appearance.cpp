/*
 * Asks the desktop portal over D-Bus for the colour scheme and keeps the answer as a cached flag.
 * The constructor subscribes to changes first and then sends an asynchronous read, so the flag
 * stays false until a reply or signal says otherwise. Both routes unwrap the value and end in
 * update, which signals only when the flag really changes.
 */
#include "themes/portal_appearance.h"

#include "themes/theme_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tarvexa {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr uint kPreferDark = 1;

// Older portals answer Read with the value wrapped twice.
QVariant unwrap(QVariant value)
{
    // Peels D-Bus variants until a plain value is left, so a value wrapped once, twice or not at
    // all comes out the same.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(QObject *parent)
    : PortalAppearance(QDBusConnection::sessionBus(), parent)
{
}

PortalAppearance::PortalAppearance(const QDBusConnection &bus, QObject *parent)
    : SystemAppearance(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // Subscribing before the read leaves no gap in which a change could go unnoticed. The slot is
    // found by its signature string, so a renamed slot or changed parameter type would fail only
    // at run time.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readCurrent();
}

void PortalAppearance::readCurrent()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Read"));
    call << kGroup << kKey;
    // The watcher is a child of this object, so an answer arriving after destruction calls
    // nothing.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QVariant> reply = *w;
        if (reply.isError()) {
            qCDebug(lcThemes) << "No desktop portal appearance:" << reply.error().message();
            return;
        }
        // A change signal that overtook the answer is newer than it.
        if (!m_changeSeen)
            update(unwrap(reply.value()).toUInt() == kPreferDark);
    });
}

void PortalAppearance::onSettingChanged(const QString &group, const QString &key,
                                        const QDBusVariant &value)
{
    if (group != kGroup || key != kKey)
        return;
    m_changeSeen = true;
    update(unwrap(value.variant()).toUInt() == kPreferDark);
}

void PortalAppearance::update(bool prefersDark)
{
    if (m_prefersDark == prefersDark)
        return;
    m_prefersDark = prefersDark;
    Q_EMIT prefersDarkChanged();
}

} // namespace tarvexa
