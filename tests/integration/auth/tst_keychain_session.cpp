// The session in a real secret service across a restart of the client: signed in, it is read
// back by a new client and store; signed out or unreadable, it is gone from the keychain.
// Needs a reachable secret service (scripts/test starts a private one); skips without one
// unless TARVEXA_REQUIRE_KEYCHAIN is set, as CI does.
#include "log_capture.h"
#include "fixtures/task_wait.h"

#include "core/app_identity.h"
#include "fixtures/sandbox_instance.h"
#include "services/auth/auth_client.h"
#include "services/auth/keychain_session_store.h"
#include "services/auth/project_ref.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;

namespace {
const QString kUserPassword = QStringLiteral("secret-pass-1");
}

class TestKeychainSession : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // Never the application's own entry, and one per test process so parallel runs stay apart.
    const QString m_service = QString::fromLatin1(identity::bundleId) + QStringLiteral(".tests");
    QString m_key;
    bool m_reachable = false;

    // A new store and client over the same keychain entry: what a restarted program builds.
    struct Client
    {
        KeychainSessionStore store;
        AuthClient auth;
        Client(const TestKeychainSession &test)
            : store(test.m_service, test.m_key)
            , auth(test.m_sandbox.authUrl(), test.m_sandbox.anonKey(), &store)
        {
        }
    };

    std::optional<QByteArray> storedEntry() const
    {
        KeychainSessionStore store(m_service, m_key);
        return awaitTask(store.load());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        m_key = sessionStorageKey(m_sandbox.authUrl()) + QLatin1Char('-')
              + QString::number(QCoreApplication::applicationPid());

        KeychainSessionStore probe(m_service, m_key);
        awaitTask(probe.clear());
        if (!probe.isPersistent()) {
            const char *reason = "no secret service reachable on the session bus";
            if (qEnvironmentVariableIsSet("TARVEXA_REQUIRE_KEYCHAIN"))
                QFAIL(reason);
            QSKIP(reason);
        }
        m_reachable = true;
    }

    void cleanupTestCase()
    {
        if (!m_reachable)
            return;
        KeychainSessionStore store(m_service, m_key);
        awaitTask(store.clear());
    }

    void sessionSurvivesARestartUntilSignOut()
    {
        LogCapture logs;
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("keychain"));
        QVERIFY2(!m_sandbox.createUser(email, kUserPassword, "empty").isEmpty(), qPrintable(m_sandbox.errorString()));

        AuthSession signedIn;
        {
            Client first(*this);
            signedIn = awaitTask(first.auth.signInWithEmail(email, kUserPassword));
            QVERIFY(first.store.isPersistent());
        }
        const std::optional<QByteArray> entry = storedEntry();
        QVERIFY(entry);
        QVERIFY(entry->contains(signedIn.refreshToken.toUtf8()));

        {
            Client restarted(*this);
            QSignalSpy changed(&restarted.auth, &SessionSource::sessionChanged);
            const std::optional<AuthSession> restored = awaitTask(restarted.auth.getSession());
            QVERIFY(restored);
            QCOMPARE(restored->email(), email);
            QCOMPARE(restored->refreshToken, signedIn.refreshToken);
            QCOMPARE(restored->accessToken, signedIn.accessToken);
            QCOMPARE(changed.size(), 1);
            // The service still accepts the restored session.
            awaitTask(restarted.auth.reloadUser());
            QCOMPARE(restarted.auth.currentSession()->email(), email);

            awaitTask(restarted.auth.signOut());
            QVERIFY(!restarted.auth.currentSession());
            QVERIFY(restarted.store.isPersistent());
        }
        QVERIFY(!storedEntry());

        Client afterSignOut(*this);
        QVERIFY(!awaitTask(afterSignOut.auth.getSession()));
        QVERIFY(!LogCapture::leaks({signedIn.accessToken, signedIn.refreshToken, kUserPassword}));
    }

    void unreadableEntryIsRemoved()
    {
        {
            KeychainSessionStore store(m_service, m_key);
            awaitTask(store.save(QByteArray("not a session")));
        }
        QCOMPARE(storedEntry(), std::optional<QByteArray>("not a session"));

        Client restarted(*this);
        QSignalSpy changed(&restarted.auth, &SessionSource::sessionChanged);
        QTest::ignoreMessage(QtCriticalMsg, "Error getting session: Stored session is not readable");
        QVERIFY(!awaitTask(restarted.auth.getSession()));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!storedEntry());
        QVERIFY(restarted.store.isPersistent());
    }
};

QTEST_GUILESS_MAIN(TestKeychainSession)
#include "tst_keychain_session.moc"
