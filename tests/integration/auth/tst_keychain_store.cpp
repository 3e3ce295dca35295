// The keychain store on a machine without a secret service (headless, CI): the session stays
// usable in memory and the user is told once.
#include "fixtures/task_wait.h"

#include "core/app_identity.h"
#include "services/auth/keychain_session_store.h"
#include "services/auth/project_ref.h"

#include <QSignalSpy>
#include <qt6keychain/keychain.h>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;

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
        QSignalSpy notices(&store, &SessionStore::memoryOnlyNotice);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No system keychain available \\(error \\d+\\); the "
                                                              "session is kept in memory only"));
        const QByteArray secret("{\"refresh_token\":\"keep-me-secret\"}");

        if (loadFirst)
            QVERIFY(!awaitTask(store.load()));
        awaitTask(store.save(secret));
        QCOMPARE(awaitTask(store.load()), std::optional<QByteArray>(secret));
        awaitTask(store.save(secret + " "));
        awaitTask(store.clear());
        QVERIFY(!awaitTask(store.load()));

        QCOMPARE(notices.size(), 1);
        // No bus at all is a missing keychain, not one that refused.
        QCOMPARE(notices.constFirst().constFirst().value<SessionStore::MemoryOnlyReason>(),
                 SessionStore::MemoryOnlyReason::KeychainUnavailable);
        QVERIFY(!store.isPersistent());
    }

    // What the banner says follows QtKeychain's error: a refusal (the user denied access or
    // cancelled the unlock prompt) is not a missing keychain.
    void reasonOfKeychainErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<SessionStore::MemoryOnlyReason>("reason");
        using Reason = SessionStore::MemoryOnlyReason;
        QTest::newRow("prompt cancelled, collection still locked") << int(QKeychain::AccessDenied) << Reason::AccessDenied;
        QTest::newRow("user denied") << int(QKeychain::AccessDeniedByUser) << Reason::AccessDenied;
        QTest::newRow("no backend") << int(QKeychain::NoBackendAvailable) << Reason::KeychainUnavailable;
        QTest::newRow("not implemented") << int(QKeychain::NotImplemented) << Reason::KeychainUnavailable;
        QTest::newRow("no service on the bus") << int(QKeychain::OtherError) << Reason::KeychainUnavailable;
    }
    void reasonOfKeychainErrors()
    {
        QFETCH(int, error);
        QTEST(KeychainSessionStore::reasonOf(error), "reason");
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
