// Renewal of the access token: shared refreshes, rotation stored first, refusals sign out,
// passing faults keep the session, and the timer renews before expiry.
#include "scripted_http_peer.h"
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/auth/session_json.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using tarvexa::testing::awaitTask;

using namespace tarvexa;
using namespace std::chrono_literals;
using tarvexa::testing::SandboxInstance;

namespace {

// Checks how AuthClient replaces an access token that is due, mostly against a sandbox service
// and, where the service has to fail on demand, against a scripted peer. A test gives its client a
// MemorySessionStore, fills it by signing in or by saving a made-up session, and then compares
// three places: what the call returned, what the client holds and what the store holds. The store
// is declared before the client that points to it, so it outlives the client. The sandbox is
// started once and shared, so settings changed there have to be put back after a test.
const QString kPassword = QStringLiteral("secret-pass-1");

// Every session is due at once, and the timer stays out of the way.
AuthTiming alwaysDue()
{
    // With a lifetime of 3600 seconds, as cleanup sets it, a new token has one hour left, far
    // inside a margin of 24 hours, so it already counts as due. The retry delay of an hour is
    // longer than a test runs, so a failed refresh is not tried again while results are being
    // compared.
    AuthTiming timing;
    timing.refreshMargin = 24h;
    timing.retryDelay = 1h;
    return timing;
}

// Gives the bytes a store would hold for a session that ended ten seconds ago, so a test can start
// from a chosen refresh token without signing in.
QByteArray expiredSession(const QString &refreshToken)
{
    AuthSession session;
    session.accessToken = QStringLiteral("expired-access");
    session.refreshToken = refreshToken;
    session.expiresAt = QDateTime::currentSecsSinceEpoch() - 10;
    session.user = QJsonObject{{"email", "someone@example.test"}};
    return sessionToJson(session);
}

// Reads the store itself and not the client's copy, so a token held only in memory does not pass
// for a saved one. An empty store gives an empty string.
QString storedRefreshToken(SessionStore &store)
{
    const std::optional<QByteArray> bytes = awaitTask(store.load());
    return bytes ? sessionFromJson(QJsonDocument::fromJson(*bytes).object(), 0).refreshToken : QString();
}

} // namespace

class TestSessionRenewal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }
    // Qt Test runs this after every test and every data row, failed ones included, so the lifetime
    // of three seconds set by timerRenewsBeforeExpiry does not reach a later test.
    void cleanup()
    {
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("access_token_lifetime_seconds"), 3600));
    }

    void concurrentCallersShareOneRefresh()
    {
        MemorySessionStore store;
        AuthClient auth(m_sandbox.authUrl(), m_sandbox.anonKey(), &store);
        const AuthSession first = signInFreshUser(auth);
        auth.setTiming(alwaysDue());
        // Created after the sign-in, so the count covers what follows it.
        QSignalSpy refreshes(&auth, &AuthClient::refreshFinished);
        QStringList storedWhenAnnounced;
        connect(&auth, &SessionSource::sessionChanged, this,
                [&] { storedWhenAnnounced.append(storedRefreshToken(store)); });

        // A QCoro task starts running when it is called, not when it is awaited. All three calls
        // are therefore under way before the first co_await; awaiting each one as it is made would
        // run them in turn and show nothing about sharing.
        auto together = [&]() -> QCoro::Task<QStringList> {
            auto a = auth.freshAccessToken();
            auto b = auth.freshAccessToken();
            auto c = auth.getSession();
            const QString tokenA = co_await a;
            const QString tokenB = co_await b;
            const std::optional<AuthSession> session = co_await c;
            co_return QStringList{tokenA, tokenB, session ? session->accessToken : QString()};
        };
        const QStringList tokens = awaitTask(together());

        QCOMPARE(refreshes.size(), 1);
        // One refresh that failed would also give a count of one, so the signal's argument is
        // checked too.
        QCOMPARE(refreshes.first().first().toBool(), true);
        QCOMPARE(tokens.size(), 3);
        // (The access token may equal the old one: the service mints the same claims within one
        // second. The refresh token always rotates.)
        QVERIFY(!tokens[0].isEmpty());
        QCOMPARE(tokens[0], auth.currentSession()->accessToken);
        QCOMPARE(tokens[1], tokens[0]);
        QCOMPARE(tokens[2], tokens[0]);
        // The rotated token was in the store before anyone heard of it.
        const QString rotated = auth.currentSession()->refreshToken;
        QVERIFY(rotated != first.refreshToken);
        // Comparing the whole list checks two things: sessionChanged came exactly once, and the
        // store already held the new token at that moment. Saving after the signal would have
        // recorded the old token here.
        QCOMPARE(storedWhenAnnounced, QStringList{rotated});
        // Exactly one rotation: the token the client holds is still the live one.
        int status = 0;
        // Sent past the client, straight to the service. The request spends the token, so it has
        // to come after all checks on the client's session.
        const QJsonObject replay = m_sandbox.request("POST", "/auth/v1/token?grant_type=refresh_token",
                                                     {{"refresh_token", rotated}}, &status, false,
                                                     {{"apikey", m_sandbox.anonKey().toUtf8()}});
        QCOMPARE(status, 200);
        QVERIFY(replay.contains("access_token"));
    }

    void refusedRefreshSignsOut_data()
    {
        QTest::addColumn<bool>("usedElsewhere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("already used") << true << "Invalid Refresh Token: Already Used";
        QTest::newRow("unknown") << false << "Invalid Refresh Token: Refresh Token Not Found";
    }
    // Both rows end in a refusal by the service but start differently: one client already holds
    // its session in memory, the other finds it in the store on first use.
    void refusedRefreshSignsOut()
    {
        QFETCH(bool, usedElsewhere);
        QFETCH(QString, reason);
        MemorySessionStore store;
        AuthClient auth(m_sandbox.authUrl(), m_sandbox.anonKey(), &store);
        if (usedElsewhere) {
            signInFreshUser(auth);
            // Another holder of the same session renews it first.
            MemorySessionStore otherStore;
            // Copying the stored bytes gives both clients the same refresh token. The load is
            // dereferenced unchecked because signing in has just saved a session.
            awaitTask(otherStore.save(*awaitTask(store.load())));
            AuthClient other(m_sandbox.authUrl(), m_sandbox.anonKey(), &otherStore);
            other.setTiming(alwaysDue());
            // Under alwaysDue, asking for the session renews it, and that spends the token the
            // first client still holds.
            QVERIFY(awaitTask(other.getSession()).has_value());
        } else {
            awaitTask(store.save(expiredSession(QStringLiteral("no-such-refresh-token"))));
        }
        auth.setTiming(alwaysDue());
        QSignalSpy changed(&auth, &SessionSource::sessionChanged);
        // Has to be set up before the call that logs. The test also fails if the message does not
        // come, so this line checks the service's reason as well.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Session refresh refused, signing out: " + reason));

        const QString token = awaitTask(auth.freshAccessToken());

        // Being signed out is reported as an empty token, not as an exception.
        QCOMPARE(token, QString());
        QVERIFY(!auth.currentSession());
        QVERIFY(!awaitTask(store.load()));
        // A session read from the store is announced too before it is dropped.
        QCOMPARE(changed.size(), usedElsewhere ? 1 : 2);
    }

    void passingFaultsKeepSession_data()
    {
        QTest::addColumn<int>("status");     // 0: the connection drops
        QTest::addColumn<bool>("kept");
        QTest::newRow("dropped") << 0 << true;
        QTest::newRow("503") << 503 << true;
        QTest::newRow("429") << 429 << true;
        QTest::newRow("400 refused") << 400 << false;
    }
    // The scripted body is the same for 503, 429 and 400, so the status alone decides whether the
    // session is kept.
    void passingFaultsKeepSession()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        ScriptedHttpPeer peer;
        if (status == 0)
            peer.dropConnections();
        else
            peer.answer(status, R"({"code":"refresh_token_not_found","message":"Scripted failure"})");
        MemorySessionStore store;
        awaitTask(store.save(expiredSession(QStringLiteral("r-token"))));
        AuthClient auth(peer.baseUrl(), QStringLiteral("anon"), &store);
        auth.setTiming(alwaysDue());
        // The pattern covers only the start of the message, because the rest depends on the kind
        // of failure.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(kept ? "^Session refresh failed, will retry: "
                                                                   : "^Session refresh refused, signing out: "));

        // In the kept rows this still returns the session although its access token has expired; a
        // passing fault is not reported as being signed out.
        const std::optional<AuthSession> session = awaitTask(auth.getSession());

        QCOMPARE(session.has_value(), kept);
        QCOMPARE(awaitTask(store.load()).has_value(), kept);
        // Qt resends a request once when the connection drops before any answer.
        if (status == 0)
            QVERIFY(!peer.received().isEmpty());
        else
            QCOMPARE(peer.received().size(), 1);
        const auto &request = peer.received().first();
        QCOMPARE(request.target, QByteArray("/auth/v1/token?grant_type=refresh_token"));
        QCOMPARE(request.header("apikey"), QByteArray("anon"));
        // The bearer here is the anon key, not the expired access token of the stored session.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer anon"));
        QCOMPARE(request.header("X-Supabase-Api-Version"), QByteArray("2024-01-01"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), QJsonObject({{"refresh_token", "r-token"}}));
    }

    void timerRenewsBeforeExpiry()
    {
        // Set before the sign-in, so that the token issued there already has the short lifetime.
        // With 3 seconds of life and a margin of 2, the renewal is due after 3 - 2 = 1 second.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("access_token_lifetime_seconds"), 3));
        MemorySessionStore store;
        AuthClient auth(m_sandbox.authUrl(), m_sandbox.anonKey(), &store);
        AuthTiming timing;
        timing.refreshMargin = 2s;
        timing.retryDelay = 100ms;
        auth.setTiming(timing);
        const AuthSession first = signInFreshUser(auth);
        QSignalSpy changed(&auth, &SessionSource::sessionChanged);

        // Due one second after sign-in; nothing calls the client meanwhile.
        QVERIFY(changed.wait(5000));
        QVERIFY(auth.currentSession()->refreshToken != first.refreshToken);
        QCOMPARE(storedRefreshToken(store), auth.currentSession()->refreshToken);
    }

private:
    // Uses a new address for each call, so tests do not share a user in the common sandbox. A
    // failure ends the program through qFatal, because QVERIFY returns without a value and cannot
    // be used in a function that has to return a session.
    AuthSession signInFreshUser(AuthClient &auth)
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("renewal"));
        if (m_sandbox.createUser(email, kPassword, QStringLiteral("empty")).isEmpty())
            qFatal("%s", qPrintable(m_sandbox.errorString()));
        return awaitTask(auth.signInWithEmail(email, kPassword));
    }

    SandboxInstance m_sandbox;
};

QTEST_GUILESS_MAIN(TestSessionRenewal)
#include "tst_session_renewal.moc"
