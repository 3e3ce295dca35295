// Password sign-up, sign-in and sign-out against the sandbox's auth service.
#include "log_capture.h"
#include "scripted_http_peer.h"
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/auth/session_json.h"
#include "services/backend/service_error.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;

namespace {
// Drives AuthClient through sign-up, sign-in, restore, reload and sign-out, and checks the session
// where it becomes visible: in the client, in the store behind it and in the sessionChanged
// signals. One sandbox serves the whole class, so tests make users with unique addresses, while
// init and cleanup give each data row its own store and client. Failures at the service come out
// of awaitTask as ServiceError. The sign-out table talks to a ScriptedHttpPeer instead, because it
// needs chosen status codes.
const QString password = QStringLiteral("secret-pass-1");
}

class TestAuthClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    // Qt Test runs this before every data row. The client is given a raw pointer to the store, so
    // the store has to exist first and must outlive it.
    void init()
    {
        m_store = std::make_unique<MemorySessionStore>();
        m_auth = std::make_unique<AuthClient>(m_sandbox.authUrl(), m_sandbox.anonKey(), m_store.get());
    }
    // The client goes before the store it points to. The switch lives in the shared sandbox and
    // the second signUp row leaves it on; without turning it off here, later sign-ups would wait
    // for a confirmation. Qt Test calls this after a failed row as well.
    void cleanup()
    {
        m_auth.reset();
        m_store.reset();
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("require_email_confirmation"), false));
    }

    void signUp_data()
    {
        QTest::addColumn<bool>("confirmationRequired");
        QTest::newRow("signed in at once") << false;
        QTest::newRow("confirmation required") << true;
    }
    // With confirmation required the service still returns the user, but there must be no session
    // in the result, the client or the store, and no signal. Otherwise all three hold one and the
    // signal comes exactly once.
    void signUp()
    {
        QFETCH(bool, confirmationRequired);
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("require_email_confirmation"), confirmationRequired));
        QSignalSpy changed(m_auth.get(), &SessionSource::sessionChanged);
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("signup"));

        const SignUpResult result = awaitTask(m_auth->signUpWithEmail(email, password));

        QCOMPARE(result.user.value("email").toString(), email);
        QCOMPARE(result.session.has_value(), !confirmationRequired);
        QCOMPARE(m_auth->currentSession().has_value(), !confirmationRequired);
        QCOMPARE(changed.size(), confirmationRequired ? 0 : 1);
        const std::optional<QByteArray> stored = awaitTask(m_store->load());
        QCOMPARE(stored.has_value(), !confirmationRequired);
        if (stored) {
            const AuthSession session = sessionFromJson(QJsonDocument::fromJson(*stored).object(), 0);
            QCOMPARE(session.email(), email);
            // result.session can be dereferenced here: the comparisons above have already ended
            // the test unless it is present exactly when a stored session is.
            QCOMPARE(session.refreshToken, result.session->refreshToken);
        }
    }

    // Both rows expect the same message and code, so the answer does not tell a wrong password
    // from an unknown address.
    void signInFailures_data()
    {
        QTest::addColumn<bool>("knownUser");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong password") << true << "wrong-pass" << "Invalid login credentials" << "invalid_credentials";
        QTest::newRow("unknown user") << false << password << "Invalid login credentials" << "invalid_credentials";
    }
    void signInFailures()
    {
        QFETCH(bool, knownUser);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, code);
        const QString email = SandboxInstance::uniqueEmail();
        if (knownUser)
            QVERIFY2(!m_sandbox.createUser(email, password, "empty").isEmpty(), qPrintable(m_sandbox.errorString()));
        QSignalSpy changed(m_auth.get(), &SessionSource::sessionChanged);

        // Has to be registered before the call that logs. It is also a check, since Qt Test fails
        // the row if the message never comes.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable("Error signing in with email: " + message));
        try {
            awaitTask(m_auth->signInWithEmail(email, typed));
            // Reached only if no exception was thrown; QFAIL records the failure and returns from
            // the test.
            QFAIL("sign-in with wrong credentials succeeded");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.code(), code);
            QCOMPARE(error.status(), 400);
        }
        QVERIFY(!m_auth->currentSession());
        QCOMPARE(changed.size(), 0);
    }

    void signInThenOut()
    {
        // Installed before the user is created, so the leak check at the end covers the messages
        // of the whole test.
        LogCapture logs;
        const QString email = SandboxInstance::uniqueEmail();
        QVERIFY2(!m_sandbox.createUser(email, password, "empty").isEmpty(), qPrintable(m_sandbox.errorString()));
        QSignalSpy changed(m_auth.get(), &SessionSource::sessionChanged);

        // This is a copy, so its tokens remain available for the checks after the client has
        // dropped its own.
        const AuthSession session = awaitTask(m_auth->signInWithEmail(email, password));
        QCOMPARE(session.email(), email);
        QCOMPARE(session.provider(), QStringLiteral("email"));
        QVERIFY(session.expiresAt > QDateTime::currentSecsSinceEpoch());
        // The token has not expired, so the same one must come back. The signal count below
        // staying at 1 shows that asking for it does not announce a new session.
        QCOMPARE(awaitTask(m_auth->freshAccessToken()), session.accessToken);
        QCOMPARE(changed.size(), 1);

        awaitTask(m_auth->signOut());
        // One signal for signing in and one for signing out.
        QCOMPARE(changed.size(), 2);
        QVERIFY(!m_auth->currentSession());
        QVERIFY(!awaitTask(m_store->load()));
        // Signed out, the client answers with an empty token rather than an exception.
        QCOMPARE(awaitTask(m_auth->freshAccessToken()), QString());
        // The revoked refresh token is gone at the service as well.
        int status = 0;
        // Goes to the service directly with the saved refresh token, because the client no longer
        // has one to send. Status 400 means that the token was refused.
        m_sandbox.request("POST", "/auth/v1/token?grant_type=refresh_token",
                          {{"refresh_token", session.refreshToken}}, &status, false,
                          {{"apikey", m_sandbox.anonKey().toUtf8()}});
        QCOMPARE(status, 400);
        QVERIFY(!LogCapture::leaks({session.accessToken, session.refreshToken, password}));
    }

    void reloadUser_data()
    {
        QTest::addColumn<bool>("revoked");
        QTest::newRow("live session") << false;
        QTest::newRow("revoked elsewhere") << true;
    }
    // A live session keeps its tokens and gets its user read again; a revoked one must be dropped
    // by the client itself, with a warning. Each outcome is announced by exactly one signal.
    void reloadUser()
    {
        QFETCH(bool, revoked);
        const QString email = SandboxInstance::uniqueEmail();
        QVERIFY(!m_sandbox.createUser(email, password, "empty").isEmpty());
        const AuthSession session = awaitTask(m_auth->signInWithEmail(email, password));
        if (revoked) {
            // Another device signs the user out everywhere.
            int status = 0;
            m_sandbox.request("POST", "/auth/v1/logout?scope=global", {}, &status, false,
                              {{"apikey", m_sandbox.anonKey().toUtf8()},
                               {"Authorization", "Bearer " + session.accessToken.toUtf8()}});
            QCOMPARE(status, 204);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Session no longer valid, signing out: "));
        }
        // Created after the sign-in, so that the sign-in's own signal is not counted.
        QSignalSpy changed(m_auth.get(), &SessionSource::sessionChanged);

        awaitTask(m_auth->reloadUser());

        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_auth->currentSession().has_value(), !revoked);
        if (!revoked) {
            QCOMPARE(m_auth->currentSession()->email(), email);
            QCOMPARE(m_auth->currentSession()->user.value("id"), session.user.value("id"));
            QCOMPARE(m_auth->currentSession()->refreshToken, session.refreshToken);
        }
    }

    void restoresStoredSession_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("restored");
        // The empty value marks the row that stores a real session by signing in; the other rows
        // save their bytes as they stand.
        QTest::newRow("valid") << QByteArray() << true;
        QTest::newRow("garbage") << QByteArray("{not json") << false;
        // This is valid JSON with numbers where the tokens should be strings, so it gets past the
        // parser and has to be refused when the fields are read.
        QTest::newRow("wrong types") << QByteArray(R"({"access_token":1,"refresh_token":2})") << false;
    }
    void restoresStoredSession()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, restored);
        if (stored.isEmpty()) {
            const QString email = SandboxInstance::uniqueEmail();
            QVERIFY(!m_sandbox.createUser(email, password, "empty").isEmpty());
            awaitTask(m_auth->signInWithEmail(email, password));
        } else {
            awaitTask(m_store->save(stored));
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error getting session: "));
        }
        // A second client, as after a restart, reading the same store.
        AuthClient next(m_sandbox.authUrl(), m_sandbox.anonKey(), m_store.get());
        const std::optional<AuthSession> session = awaitTask(next.getSession());
        QCOMPARE(session.has_value(), restored);
        // An entry that cannot be read must also be removed from the store, or every later start
        // would fail on it again.
        if (restored)
            QCOMPARE(session->accessToken, m_auth->currentSession()->accessToken);
        else
            QVERIFY(!awaitTask(m_store->load()));
    }

    // 204, 401 and 404 all count as signed out, since in each case the service has no session left
    // to end. Only the 500 row expects an error to reach the caller.
    void signOutEndsLocallyWhateverTheService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no content") << 204 << QString();
        QTest::newRow("token already invalid") << 401 << QString();
        QTest::newRow("session gone") << 404 << QString();
        QTest::newRow("server error") << 500 << "Scripted failure";
    }
    void signOutEndsLocallyWhateverTheService()
    {
        QFETCH(int, status);
        QFETCH(QString, failure);
        ScriptedHttpPeer peer;
        // A 204 answer carries no body; the others share one whose message is what the 500 row
        // expects in the log and in the exception.
        peer.answer(status, status == 204 ? QByteArray() : QByteArray(R"({"code":"unexpected_failure","message":"Scripted failure"})"));
        AuthSession session;
        session.accessToken = QStringLiteral("live-access");
        session.refreshToken = QStringLiteral("live-refresh");
        // An hour ahead, so that getSession can take the session from the store without refreshing
        // it at the peer.
        session.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
        awaitTask(m_store->save(sessionToJson(session)));
        AuthClient auth(peer.baseUrl(), QStringLiteral("anon"), m_store.get());
        QVERIFY(awaitTask(auth.getSession()).has_value());
        if (!failure.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable("Error signing out: " + failure));

        // Both directions are covered: a 500 that is not reported trips the check inside the try,
        // and an unexpected error in another row fails the comparison of its message with the
        // empty text.
        try {
            awaitTask(auth.signOut());
            QVERIFY2(failure.isEmpty(), "a failed sign-out at the service was not reported");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), failure);
        }
        // Holds for the 500 row too: the session ends on this side even when the service reports a
        // failure.
        QVERIFY(!auth.currentSession());
        QVERIFY(!awaitTask(m_store->load()));
        // The logout is the only request, so restoring the session made none and a failed logout
        // is not repeated. It must still carry the access token, although the session is gone
        // locally afterwards.
        QCOMPARE(peer.received().size(), 1);
        QCOMPARE(peer.received().first().target, QByteArray("/auth/v1/logout?scope=global"));
        QCOMPARE(peer.received().first().header("Authorization"), QByteArray("Bearer live-access"));
    }

private:
    // Members are destroyed in reverse order: the client first, then its store, then the sandbox.
    SandboxInstance m_sandbox;
    std::unique_ptr<MemorySessionStore> m_store;
    std::unique_ptr<AuthClient> m_auth;
};

QTEST_GUILESS_MAIN(TestAuthClient)
#include "tst_auth_client.moc"
