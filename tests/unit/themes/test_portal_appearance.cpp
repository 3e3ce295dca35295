/*
 * Runs PortalAppearance against a fake desktop portal on a message bus started just for this
 * class. initTestCase() launches the bus daemon and keeps its address, and each test then opens
 * separate connections to it for the portal and the client. Portal and client share one thread, so
 * calls and signals between them move only while the test waits in the event loop. A test that
 * registers the portal withdraws it at the end, which leaves the bus free for the next one.
 */
#include "themes/portal_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

} // namespace

// The settings interface of a desktop portal, answering with a chosen colour scheme.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
    // Makes Read() put the value into a second variant, the form the table below calls an older
    // portal; the client has to unwrap both.
    bool wrapTwice = false;

public Q_SLOTS:
    // Exported over the bus as a method, so its name and argument types are what callers see. Any
    // other group or key gets an empty variant.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != kGroup || key != kKey)
            return QDBusVariant(QVariant());
        const QVariant value = QVariant::fromValue(scheme);
        return wrapTwice ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }
};

// Runs against a private message bus, so the machine's own desktop settings never leak in.
class TestPortalAppearance : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    // Printed by the daemon at start; connect() has no bus to reach until initTestCase() has
    // filled it.
    QString m_address;
    int m_connections = 0;

    // Opens a new connection each time. Qt keeps connections by name and returns the existing one
    // for a repeated name, so the counter makes them distinct: "portal1", "client2", "portal3".
    // Inside this class the name also hides QObject::connect().
    QDBusConnection connect(const QString &label)
    {
        return QDBusConnection::connectToBus(m_address,
                                             label + QString::number(++m_connections));
    }

    // Sends the change through the given connection, which must be the one that owns the portal's
    // name so that the signal comes from the expected sender. The value is wrapped in a
    // QDBusVariant because the third argument is a variant on the wire, not a bare number.
    static void emitChange(QDBusConnection &bus, const QString &group, uint scheme)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface,
                                                         QStringLiteral("SettingChanged"));
        signal << group << kKey << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        QVERIFY(bus.send(signal));
    }

private slots:
    void initTestCase()
    {
        // With --nofork the daemon stays the direct child of this process, so cleanupTestCase()
        // can stop it; the address is printed on standard output, where QProcess can read it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            QSKIP("dbus-daemon is not installed");
        // Started does not yet mean listening, so wait for the address line before reading it.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void readsTheSchemeAtStart_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<bool>("wrapTwice");
        QTest::addColumn<bool>("dark");

        // Only 1 means dark; 2 and 0 both give light.
        QTest::newRow("prefers dark") << 1u << false << true;
        QTest::newRow("prefers dark, older portal") << 1u << true << true;
        QTest::newRow("prefers light") << 2u << false << false;
        QTest::newRow("no preference") << 0u << true << false;
    }

    void readsTheSchemeAtStart()
    {
        QFETCH(uint, scheme);
        QFETCH(bool, wrapTwice);
        QFETCH(bool, dark);

        QDBusConnection portalBus = connect(QStringLiteral("portal"));
        FakePortal portal;
        portal.scheme = scheme;
        portal.wrapTwice = wrapTwice;
        // The object is registered before the name, so whoever finds the service also finds the
        // object ready to answer.
        QVERIFY(portalBus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(kService));

        PortalAppearance appearance(connect(QStringLiteral("client")));
        // The spy is attached after construction, so the dark rows pass only if the answer arrives
        // later, through the event loop, and not inside the constructor.
        QSignalSpy changed(&appearance, &SystemAppearance::prefersDarkChanged);
        // The preference is light until the answer comes, so only a dark answer is a change. For
        // the others, 300 ms without a signal counts as proof of silence.
        if (dark)
            QVERIFY(changed.wait());
        else
            QVERIFY(!changed.wait(300));
        QCOMPARE(appearance.prefersDark(), dark);

        // The named connection outlives this function, so without this it would keep the service
        // name and registerService() would fail in the next row.
        portalBus.unregisterService(kService);
        portalBus.unregisterObject(kPath);
    }

    void followsChanges_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<bool>("dark");

        QTest::newRow("to dark") << kGroup << 1u << true;
        QTest::newRow("to light stays light") << kGroup << 2u << false;
        // Same key and a value that would mean dark; the group alone must make the client skip it.
        QTest::newRow("another group is ignored") << QStringLiteral("org.gnome.desktop") << 1u << false;
    }

    void followsChanges()
    {
        QFETCH(QString, group);
        QFETCH(uint, scheme);
        QFETCH(bool, dark);

        QDBusConnection portalBus = connect(QStringLiteral("portal"));
        FakePortal portal;
        // Light at first, so a later dark reading can come only from the signal.
        portal.scheme = 2;
        QVERIFY(portalBus.registerObject(kPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(kService));

        PortalAppearance appearance(connect(QStringLiteral("client")));
        QSignalSpy changed(&appearance, &SystemAppearance::prefersDarkChanged);
        // Let the first read answer before the change is sent.
        QVERIFY(!changed.wait(300));
        emitChange(portalBus, group, scheme);
        if (dark)
            QVERIFY(changed.wait());
        else
            QVERIFY(!changed.wait(300));
        QCOMPARE(appearance.prefersDark(), dark);

        portalBus.unregisterService(kService);
        portalBus.unregisterObject(kPath);
    }

    // No portal is registered here, so the client must settle for light without announcing
    // anything.
    void withoutAPortalTheSystemIsLight()
    {
        PortalAppearance appearance(connect(QStringLiteral("client")));
        QSignalSpy changed(&appearance, &SystemAppearance::prefersDarkChanged);
        QVERIFY(!changed.wait(300));
        QVERIFY(!appearance.prefersDark());
    }
};

QTEST_GUILESS_MAIN(TestPortalAppearance)
#include "test_portal_appearance.moc"
