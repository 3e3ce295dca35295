// The keychain store on a machine without a secret service (headless, CI): the session stays
// usable in memory and the user is told once.
#include "fixtures/task_wait.h"

#include "core/app_identity.h"
#include "services/auth/keychain_session_store.h"
#include "services/auth/project_ref.h"

#include <QSignalSpy>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;

// Points the process at a session bus that does not exist and runs KeychainSessionStore through
// saves, loads and a clear. The values must behave as in a working store, with one notice in all.
class TestKeychainStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without a session bus there is no secret service to reach.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvexa-test-bus");
    }

    void fallsBackToMemoryOnce_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::newRow("first touch is a save") << false;
        QTest::newRow("first touch is a load") << true;
    }
    void fallsBackToMemoryOnce()
    {
        QFETCH(bool, loadFirst);
        const QString key = sessionStorageKey(QStringLiteral("http://127.0.0.1:54321"));
        QCOMPARE(key, QStringLiteral("sb-127-auth-token"));
        KeychainSessionStore store(QString::fromLatin1(identity::bundleId), key);
        // Connected before the first access, which is what triggers the notice.
        QSignalSpy notices(&store, &SessionStore::memoryOnlyNotice);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No system keychain available \\(error \\d+\\); the "
                                                              "session is kept in memory only"));
        const QByteArray secret("{\"refresh_token\":\"keep-me-secret\"}");

        if (loadFirst)
            QVERIFY(!awaitTask(store.load()));
        awaitTask(store.save(secret));
        QCOMPARE(awaitTask(store.load()), std::optional<QByteArray>(secret));
        // Saving over an existing value must not bring a second notice.
        awaitTask(store.save(secret + " "));
        awaitTask(store.clear());
        QVERIFY(!awaitTask(store.load()));

        // One notice for five calls, or six when a load comes first.
        QCOMPARE(notices.size(), 1);
        QVERIFY(!store.isPersistent());
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
