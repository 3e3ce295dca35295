// OAuth sign-in through the sandbox's consent page: system browser stand-in, loopback redirect
// on 127.0.0.1, state check, PKCE exchange and the provider's tokens.
#include "log_capture.h"
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/auth/account_session.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/service_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using tarvexa::testing::awaitTask;

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;

// The metatype for the reply pointer is registered at file scope, since the macro cannot be used
// inside a class or function.
Q_DECLARE_METATYPE(QNetworkReply *)

class TestOAuthSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }
    // Runs before each data row too, so a row gets a new store and a new client, with no session,
    // opener or timing left over from the row before.
    void init()
    {
        m_store = std::make_unique<MemorySessionStore>();
        m_auth = std::make_unique<AuthClient>(m_sandbox.authUrl(), m_sandbox.anonKey(), m_store.get());
        m_backend = std::make_unique<BackendClient>(m_sandbox.backendUrl(), m_auth.get());
        m_browser = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The backend client was given a pointer to the auth client, and that one a pointer to the
        // store, so each goes before what it points to.
        m_backend.reset();
        m_auth.reset();
        m_store.reset();
        m_browser.reset();
        // The switch lives in the sandbox, which outlasts the row. Clearing it here works even
        // when a check in roundTrip() returned early; otherwise later sign-ins would come without
        // an e-mail.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("oauth_omit_email"), false));
    }

    // An empty error marks a row that must end in a session. The denied row has no provider to
    // compare, as the test returns before that check.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("google");
        QTest::addColumn<QString>("consent");
        QTest::addColumn<bool>("omitEmail");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("error");

        QTest::newRow("google") << true << "allow" << false << "google" << QString();
        QTest::newRow("microsoft") << false << "allow" << false << "azure" << QString();
        QTest::newRow("microsoft without e-mail") << false << "allow" << true << "azure" << QString();
        QTest::newRow("google denied") << true << "deny" << false << QString() << "The user denied the request";
    }
    void roundTrip()
    {
        QFETCH(bool, google);
        QFETCH(QString, consent);
        QFETCH(bool, omitEmail);
        QFETCH(QString, provider);
        QFETCH(QString, error);
        LogCapture logs;
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("oauth_omit_email"), omitEmail));
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("oauth"));
        QUrl opened;
        QNetworkReply *page = nullptr;
        // The opener takes the place of the system browser. It keeps the URL for the checks below
        // and starts the page load without waiting for it; returning true tells the client that a
        // browser has opened.
        m_auth->setUrlOpener([&](const QUrl &url) {
            opened = url;
            page = follow(url, {{"sandbox_consent", consent}, {"login_hint", email}});
            return true;
        });
        QSignalSpy callbacks(m_auth.get(), &AuthClient::callbackReached);
        QSignalSpy changed(m_auth.get(), &SessionSource::sessionChanged);
        // ignoreMessage() also fails the test when the message does not come. The text can name
        // Google outright because the one denied row signs in with Google.
        if (!error.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Error signing in with Google: " + error));

        awaitTask(google ? m_auth->signInWithGoogle() : m_auth->signInWithMicrosoft());
        // The sign-in task ends without waiting for the callback; the outcome comes later through
        // callbackReached. wait() counts only emissions from here on.
        QVERIFY(callbacks.wait(10000));

        // What went to the browser: PKCE S256, a loopback redirect with a state nonce.
        const QUrlQuery query(opened);
        QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("s256"));
        // A SHA-256 digest has 256 bits; at 6 bits a character, unpadded base64url needs 43
        // characters, as 42 would hold 252 bits.
        QCOMPARE(query.queryItemValue("code_challenge").size(), 43);
        // redirect_to is a whole URL, percent-encoded inside the query of another. It has to be
        // decoded before its own host, port and state can be read.
        const QUrl redirect(query.queryItemValue("redirect_to", QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(redirect.path(), QStringLiteral("/auth/callback"));
        QVERIFY(QUrlQuery(redirect).queryItemValue("state").size() >= 32);

        const auto result = callbacks.first().first().value<AuthCallbackResult>();
        QCOMPARE(result.route, QStringLiteral("/auth/callback"));
        QCOMPARE(result.errorDescription, error);
        QCOMPARE(result.session.has_value(), error.isEmpty());
        QCOMPARE(changed.size(), error.isEmpty() ? 1 : 0);
        // The client may report the callback before the browser has read the answer page, so this
        // polls until the reply is finished.
        QTRY_VERIFY(page && page->isFinished());
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // After redirects url() gives the last address, so this shows that the chain really ended
        // at the listener. The denied row gets there too, also with a 200 page.
        QCOMPARE(page->url().host(), QStringLiteral("127.0.0.1"));
        if (!error.isEmpty()) {
            QVERIFY(!m_auth->currentSession());
            return;
        }

        const AuthSession session = *result.session;
        QCOMPARE(session.provider(), provider);
        QCOMPARE(session.email(), omitEmail ? QString() : email);
        QVERIFY(session.providerToken.startsWith(google ? "ya29.sandbox-" : "EwB.sandbox-"));
        QVERIFY(!session.providerRefreshToken.isEmpty());
        QCOMPARE(m_auth->currentSession()->accessToken, session.accessToken);
        // The log must hold neither the four tokens nor the one-time code, which is taken from the
        // query of the final callback address.
        QVERIFY(!LogCapture::leaks({session.accessToken, session.refreshToken, session.providerToken,
                                    session.providerRefreshToken, QUrlQuery(page->url()).queryItemValue("code")}));
        QVERIFY(awaitTask(m_store->load()).has_value());
        // The listener took its one callback and is gone.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, redirect.port());
        QVERIFY(!probe.waitForConnected(2000));

        if (!omitEmail) {
            // The backend now holds the provider's tokens and reads the mailbox through them.
            const TokenHandover handover =
                awaitTask(AccountSession(*m_auth, *m_backend).storeProviderTokensFromSession());
            QCOMPARE(handover.success, true);
            const ProviderStatus status = awaitTask(AccountApi(*m_backend).providerStatus());
            // The two sides name one provider differently: a Microsoft account is "azure" in the
            // session and "microsoft" in the backend, hence no comparison with the provider
            // column.
            QCOMPARE(status.provider, google ? QStringLiteral("google") : QStringLiteral("microsoft"));
            QCOMPARE(status.connected, true);
        }
    }

    // This opener notes the redirect and visits nothing, so the listener is still waiting when the
    // forged request arrives. A wrong state must neither end the sign-in nor reach the callback
    // signal.
    void foreignCallbackIsRefused()
    {
        QUrl redirect;
        m_auth->setUrlOpener([&](const QUrl &url) {
            redirect = QUrl(QUrlQuery(url).queryItemValue("redirect_to", QUrl::FullyDecoded));
            return true;
        });
        QSignalSpy callbacks(m_auth.get(), &AuthClient::callbackReached);
        awaitTask(m_auth->signInWithGoogle());

        // A page elsewhere on this machine guesses at the listener.
        const QUrl forged(QStringLiteral("http://127.0.0.1:%1/auth/callback?state=guess&code=stolen").arg(redirect.port()));
        QTest::ignoreMessage(QtWarningMsg, "Sign-in callback with a wrong state refused");
        QNetworkReply *reply = m_browser->get(QNetworkRequest(forged));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QCOMPARE(callbacks.size(), 0);

        // The real browser still completes the sign-in afterwards.
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("oauth"));
        m_auth->setUrlOpener([&](const QUrl &url) {
            follow(url, {{"sandbox_consent", "allow"}, {"login_hint", email}});
            return true;
        });
        awaitTask(m_auth->signInWithGoogle());
        QVERIFY(callbacks.wait(10000));
        // The spy has watched since before the first sign-in, so finding the real user's session
        // in first() also shows that the forged request and the pending attempt reported nothing
        // earlier.
        QCOMPARE(callbacks.first().first().value<AuthCallbackResult>().session->email(), email);
    }

    // The opener claims success and visits nothing, as when a user closes the browser window. The
    // client must then report the time-out itself through callbackReached, although the sign-in
    // task had already ended without an error.
    void abandonedSignInTimesOut()
    {
        AuthTiming timing;
        timing.oauthTimeout = std::chrono::milliseconds(200);
        m_auth->setTiming(timing);
        QUrl redirect;
        m_auth->setUrlOpener([&](const QUrl &url) {
            redirect = QUrl(QUrlQuery(url).queryItemValue("redirect_to", QUrl::FullyDecoded));
            return true;
        });
        QSignalSpy callbacks(m_auth.get(), &AuthClient::callbackReached);
        QTest::ignoreMessage(QtWarningMsg, "Error signing in with Google: Sign-in timed out. Please try again.");

        awaitTask(m_auth->signInWithGoogle());
        QVERIFY(callbacks.wait(5000));

        const auto result = callbacks.first().first().value<AuthCallbackResult>();
        QVERIFY(!result.session);
        QCOMPARE(result.errorDescription, QStringLiteral("Sign-in timed out. Please try again."));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, redirect.port());
        QVERIFY(!probe.waitForConnected(2000));
    }

    // A browser sign-in left waiting ends quietly when the user signs in otherwise, or leaves
    // the sign-in page: its time-out reports nothing and its listener closes.
    void abandonedSignInEndsWithoutAWord_data()
    {
        QTest::addColumn<bool>("passwordSignIn");
        QTest::newRow("password sign-in succeeded") << true;
        QTest::newRow("sign-in page left") << false;
    }
    void abandonedSignInEndsWithoutAWord()
    {
        QFETCH(bool, passwordSignIn);
        AuthTiming timing;
        timing.oauthTimeout = std::chrono::milliseconds(200);
        m_auth->setTiming(timing);
        QUrl redirect;
        m_auth->setUrlOpener([&](const QUrl &url) {
            redirect = QUrl(QUrlQuery(url).queryItemValue("redirect_to", QUrl::FullyDecoded));
            return true;
        });
        QSignalSpy callbacks(m_auth.get(), &AuthClient::callbackReached);
        awaitTask(m_auth->signInWithGoogle());
        if (passwordSignIn) {
            const QString email = SandboxInstance::uniqueEmail();
            QVERIFY(!m_sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty")).isEmpty());
            awaitTask(m_auth->signInWithEmail(email, QStringLiteral("secret-pass")));
        } else {
            m_auth->cancelOAuth();
        }
        // 600 ms is three times the 200 ms limit, so a time-out that still reported would arrive
        // within the wait. wait() returning false is the success here.
        QVERIFY(!callbacks.wait(600));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, redirect.port());
        QVERIFY(!probe.waitForConnected(2000));
    }

    // With no browser there will be no callback, so this failure must come out of the task itself
    // as a ServiceError. It is logged as critical, not as a warning like a denial or a time-out.
    void browserThatCannotOpenFails()
    {
        m_auth->setUrlOpener([](const QUrl &) { return false; });
        QTest::ignoreMessage(QtCriticalMsg, "Error signing in with Microsoft: Could not open the system browser");
        try {
            awaitTask(m_auth->signInWithMicrosoft());
            QFAIL("a sign-in without a browser reported success");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Could not open the system browser"));
        }
    }

private:
    // Plays the browser: opens the authorize URL with extra parameters for the sandbox's
    // provider and follows every redirect back to the loopback listener.
    QNetworkReply *follow(QUrl url, const QList<QPair<QString, QString>> &extra)
    {
        // The encoded form keeps the nested redirect_to in one piece, its own ? and = included.
        // Extra values are encoded here, for example @ as %40, and StrictMode then takes the
        // string as already encoded.
        QString query = url.query(QUrl::FullyEncoded);
        for (const auto &[key, value] : extra)
            query += u'&' + key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
        url.setQuery(query, QUrl::StrictMode);
        QNetworkRequest request(url);
        // This policy follows redirects from http to http or https, but not from https down to
        // http. As the listener speaks plain http, each earlier step must be http too.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The manager owns the reply, so nothing deletes it here; the pointer is valid until
        // cleanup() resets m_browser.
        return m_browser->get(request);
    }

    SandboxInstance m_sandbox;
    std::unique_ptr<MemorySessionStore> m_store;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<BackendClient> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_browser;
};

QTEST_GUILESS_MAIN(TestOAuthSignIn)
#include "tst_oauth_sign_in.moc"
