// The backend client against the sandbox backend, signed in through the real auth client.
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/auth/account_session.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/service_error.h"

#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;

namespace {
// ignoreMessage() compares the full text, so this must match the client's warning to the letter.
const char *noTokenWarning = "getAuthHeaders: No session access_token available";
const QString password = QStringLiteral("secret-pass-1");
}

class TestBackendSandbox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void init()
    {
        // A new store and new clients for each data row, so no row inherits a sign-in from the one
        // before.
        m_store = std::make_unique<MemorySessionStore>();
        m_auth = std::make_unique<AuthClient>(m_sandbox.authUrl(), m_sandbox.anonKey(), m_store.get());
        m_backend = std::make_unique<BackendClient>(m_sandbox.backendUrl(), m_auth.get());
    }
    void cleanup()
    {
        // The backend client was given a pointer to the auth client, and that one a pointer to the
        // store, so the order of creation is reversed here.
        m_backend.reset();
        m_auth.reset();
        m_store.reset();
    }

    void statusFollowsSession_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    // Being signed out is a normal answer for status(), not an error: nothing is thrown,
    // authenticated is false and userId is empty. For a signed-in user the sandbox reports the
    // e-mail as userId.
    void statusFollowsSession()
    {
        QFETCH(bool, signIn);
        const QString email = signIn ? signInFreshUser() : QString();
        if (!signIn)
            QTest::ignoreMessage(QtWarningMsg, noTokenWarning);
        const AuthStatus status = awaitTask(AccountApi(*m_backend).status());
        QCOMPARE(status.authenticated, signIn);
        QCOMPARE(status.userId, email);
    }

    void strictFailsWithDetail_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no token") << false << "Not authenticated";
        QTest::newRow("signed in") << true << QString();
    }
    // Unlike status(), providerStatus() throws a ServiceError with status 401 when there is no
    // token. For a password account it succeeds and names "smtp" as the provider.
    void strictFailsWithDetail()
    {
        QFETCH(bool, signIn);
        QFETCH(QString, failure);
        if (signIn)
            signInFreshUser();
        else
            QTest::ignoreMessage(QtWarningMsg, noTokenWarning);
        try {
            const ProviderStatus status = awaitTask(AccountApi(*m_backend).providerStatus());
            // The failure column steers both branches: a success where a failure is expected stops
            // here, and an exception where none is expected fails below, as its message is
            // compared with an empty string.
            QVERIFY2(failure.isEmpty(), "a refused call succeeded");
            QCOMPARE(status.provider, QStringLiteral("smtp"));
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), failure);
            QCOMPARE(error.status(), 401);
        }
    }

    void initialFormReachesUserRow_data()
    {
        QTest::addColumn<bool>("defaults");
        QTest::addColumn<QStringList>("expected");   // time format, language, theme, agent language, zone
        QTest::newRow("explicit") << false << QStringList{"12h", "sv", "dark", "sv", "Europe/Paris"};
        QTest::newRow("defaults") << true << QStringList{"24h", "en", "system", "en", "auto"};
    }
    void initialFormReachesUserRow()
    {
        QFETCH(bool, defaults);
        QFETCH(QStringList, expected);
        signInFreshUser();
        AccountApi account(*m_backend);
        // Start away from the expected values so that an ignored request cannot pass.
        awaitTask(account.completeInitialForm({"12h", "sv", "light", "sv", "Asia/Tokyo"}));
        // In the defaults row each of the five values differs from the starting ones; in the
        // explicit row the theme and the zone do.
        if (defaults)
            awaitTask(account.completeInitialForm());
        else
            awaitTask(account.completeInitialForm({"12h", "sv", "dark", "sv", "Europe/Paris"}));
        const AuthStatus status = awaitTask(account.status());
        QCOMPARE((QStringList{status.timeFormat, status.language, status.theme, status.agentLanguage, status.timezone}),
                 expected);
        QCOMPARE(status.onboardingInitialFormComplete, true);
    }

    // One error is expected per failing side. Both servers get the same password, so a bad one
    // fails both and gives 2, while a wrong IMAP host leaves SMTP working and gives 1.
    void smtpTestReportsEachSide_data()
    {
        QTest::addColumn<QString>("imapHost");
        QTest::addColumn<QString>("passwordText");
        QTest::addColumn<bool>("imapOk");
        QTest::addColumn<bool>("smtpOk");
        QTest::addColumn<int>("errors");
        // The sandbox plays one reachable mail server pair.
        QTest::newRow("both reachable") << "imap.sandbox.tarvexa.test" << "pw" << true << true << 0;
        QTest::newRow("wrong imap host") << "imap.nowhere.test" << "pw" << false << true << 1;
        QTest::newRow("bad password") << "imap.sandbox.tarvexa.test" << "invalid-password" << false << false << 2;
    }
    void smtpTestReportsEachSide()
    {
        QFETCH(QString, imapHost);
        QFETCH(QString, passwordText);
        QFETCH(bool, imapOk);
        QFETCH(bool, smtpOk);
        QFETCH(int, errors);
        signInFreshUser();
        MailServerCredentials credentials;
        credentials.imapHost = imapHost;
        credentials.smtpHost = QStringLiteral("smtp.sandbox.tarvexa.test");
        credentials.username = QStringLiteral("me@example.test");
        credentials.password = passwordText;
        const SmtpTestResult result = awaitTask(AccountApi(*m_backend).testSmtp(credentials));
        QCOMPARE(result.success, imapOk && smtpOk);
        QCOMPARE(result.imapOk, imapOk);
        QCOMPARE(result.smtpOk, smtpOk);
        QCOMPARE(result.errors.size(), errors);
    }

    void logoutEndsBothSides()
    {
        signInFreshUser();
        AccountSession account(*m_auth, *m_backend);
        // This warning belongs to logout() itself: the session is gone by the time a backend
        // request asks for a token. Each ignoreMessage() covers one message, so the status() call
        // below needs its own.
        QTest::ignoreMessage(QtWarningMsg, noTokenWarning);
        awaitTask(account.logout());
        QVERIFY(!m_auth->currentSession());
        // The store has to be empty as well as the memory: a client created later on the same
        // store would otherwise find the session again.
        QVERIFY(!awaitTask(m_store->load()));
        QTest::ignoreMessage(QtWarningMsg, noTokenWarning);
        QCOMPARE(awaitTask(AccountApi(*m_backend).status()).authenticated, false);
    }

    void providerTokensFromSession_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("error");
        QTest::newRow("no session") << false << false << "No active session. Please sign in again.";
        QTest::newRow("password account") << true << true << QString();
    }
    // A missing session is reported in the result, with a text that can be shown to the user, and
    // is not thrown. A password account counts as a success without an error, although it did not
    // sign in through a provider.
    void providerTokensFromSession()
    {
        QFETCH(bool, signIn);
        QFETCH(bool, success);
        QFETCH(QString, error);
        if (signIn)
            signInFreshUser();
        else
            QTest::ignoreMessage(QtWarningMsg, "No session found");
        const TokenHandover result = awaitTask(AccountSession(*m_auth, *m_backend).storeProviderTokensFromSession());
        QCOMPARE(result.success, success);
        QCOMPARE(result.error, error);
    }

private:
    // Returns the address because statusFollowsSession() compares it with the user id. A failed
    // account creation ends the run through qFatal(), as QVERIFY cannot be used in a function with
    // a return value.
    QString signInFreshUser()
    {
        const QString email = SandboxInstance::uniqueEmail();
        if (m_sandbox.createUser(email, password, QStringLiteral("empty")).isEmpty())
            qFatal("%s", qPrintable(m_sandbox.errorString()));
        awaitTask(m_auth->signInWithEmail(email, password));
        return email;
    }

    // One sandbox serves all tests of the class, so each sign-in makes a new user, and settings
    // stored for one cannot show up for another.
    SandboxInstance m_sandbox;
    std::unique_ptr<MemorySessionStore> m_store;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<BackendClient> m_backend;
};

QTEST_GUILESS_MAIN(TestBackendSandbox)
#include "tst_backend_sandbox.moc"
