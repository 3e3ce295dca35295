/*
 * Checks how the callback controller ends a sign-in once the router stands at /auth/callback. With
 * a session it moves on to the stored redirect, or to /?auth=success when none is stored; without
 * one it stays there and shows an error. The tests first bring the session and the route into
 * place, through the sandbox's scripted consent or directly, and only then wire and start the
 * controller. The last test needs no sandbox and checks how a sign-in result is turned into the
 * callback address.
 */
#include "signin_services.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/start_task.h"
#include "services/backend/account_api.h"
#include "signin/auth_callback_controller.h"
#include "signin/callback_route.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignInServices;
using tarvexa::testing::startTask;

class TestAuthCallbackController : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // Has to run before start(). The controller is given plain pointers, so the services must
    // outlive it; the tests declare them first for that reason.
    static void wire(AuthCallbackController &callback, SignInServices &services)
    {
        callback.setAuth(&services.auth);
        callback.setBackend(&services.backend);
        callback.setRouter(&services.router);
        callback.setSessionStorage(&services.storage);
    }

    // Runs an OAuth sign-in through the sandbox's consent and lets the browser's return open
    // the callback route, as the program does.
    static bool signInThroughBrowser(SignInServices &services, const QString &provider)
    {
        // Connected before the sign-in begins, like the spy below, so that the browser's return
        // cannot be missed.
        followSignInCallbacks(services.auth, services.router);
        QSignalSpy reached(&services.auth, &AuthClient::callbackReached);
        if (provider == QLatin1String("azure"))
            services.auth.signInWithMicrosoft();
        else
            services.auth.signInWithGoogle();
        // True means that the browser came back to the callback route, not that the sign-in was
        // granted: a refused consent returns here as well.
        return reached.wait(10000) && services.router.path() == QLatin1String("/auth/callback");
    }

    // Asks the backend and runs the event loop until the coroutine has stored its answer. After 10
    // seconds without one it logs a warning and returns a default status.
    static ProviderStatus providerStatus(SignInServices &services)
    {
        bool done = false;
        ProviderStatus status;
        startTask([&]() -> QCoro::Task<void> {
            status = co_await AccountApi(services.backend).providerStatus();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("the provider status did not arrive");
        return status;
    }

private slots:
    void initTestCase()
    {
        // The texts checked here are informational; the program writes them only when asked to.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvexa.*.info=true"));
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void cleanup()
    {
        // Runs after failed tests too, so the missing address of the "omit-email" row cannot spill
        // into the rows after it.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("oauth_omit_email"), false));
    }

    void sessionCompletesTheSignIn_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("storedRedirect");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("tokensStored");

        // An empty storedRedirect means that nothing is put into the storage, and the controller
        // then falls back to /?auth=success. The last column says whether the backend should count
        // the account's provider as connected afterwards, which takes a provider token.
        QTest::newRow("google, no redirect") << "google" << "" << "/?auth=success" << true;
        QTest::newRow("google, invite redirect") << "google" << "/invite/tok-7" << "/invite/tok-7" << true;
        QTest::newRow("microsoft") << "azure" << "/settings" << "/settings" << true;
        QTest::newRow("password session, no provider token") << "email" << "" << "/?auth=success" << false;
    }

    void sessionCompletesTheSignIn()
    {
        QFETCH(QString, provider);
        QFETCH(QString, storedRedirect);
        QFETCH(QString, expected);
        QFETCH(bool, tokensStored);

        SignInServices services(m_sandbox);
        const QString email = SandboxInstance::uniqueEmail();
        if (!storedRedirect.isEmpty())
            services.storage.setItem(QStringLiteral("auth_redirect"), storedRedirect);
        if (provider == QLatin1String("email")) {
            // A sign-up without a mail server yet: its session carries no provider token.
            bool signedUp = false;
            startTask([&]() -> QCoro::Task<void> {
                co_await services.auth.signUpWithEmail(email, QStringLiteral("secret-pass"));
                signedUp = true;
            });
            QTRY_VERIFY(signedUp);
            // No browser is involved for a password session, so the test opens the route itself.
            services.router.navigate(QStringLiteral("/auth/callback"));
            QTest::ignoreMessage(QtWarningMsg, "No provider_token in session - Gmail API access may not work");
        } else {
            services.consentAs(email);
            QVERIFY(signInThroughBrowser(services, provider));
        }
        // The session exists already, but nothing leaves the route until the controller starts. A
        // granted sign-in adds no query to the address.
        QCOMPARE(services.router.address(), QStringLiteral("/auth/callback"));

        // The status answer names the user, so this log shows the call was made and answered.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("User record ensured for ") + email));
        AuthCallbackController callback;
        wire(callback, services);
        callback.start();

        QTRY_COMPARE(services.router.address(), expected);
        QVERIFY(!callback.failed());
        // A redirect serves one sign-in; if it stayed, the next one would be sent to the same
        // place.
        QVERIFY(!services.storage.contains(QStringLiteral("auth_redirect")));
        QCOMPARE(providerStatus(services).connected, tokensStored);
    }

    void failureShowsTheErrorView_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");

        QTest::newRow("consent refused") << "deny" << "The user denied the request";
        QTest::newRow("no description") << "bare" << "Authentication failed. Please try again.";
        QTest::newRow("microsoft without e-mail")
            << "omit-email"
            << "Microsoft did not provide your email address. Please ensure your Azure app has email permissions configured.";
    }

    void failureShowsTheErrorView()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);

        SignInServices services(m_sandbox);
        services.storage.setItem(QStringLiteral("auth_redirect"), QStringLiteral("/invite/kept"));
        if (kind == QLatin1String("deny")) {
            services.consentAs(SandboxInstance::uniqueEmail(), false);
            QVERIFY(signInThroughBrowser(services, QStringLiteral("google")));
            QVERIFY(services.router.query().contains(QStringLiteral("error_description")));
        } else if (kind == QLatin1String("omit-email")) {
            QVERIFY(m_sandbox.setSwitch(QStringLiteral("oauth_omit_email"), true));
            services.consentAs(SandboxInstance::uniqueEmail());
            QVERIFY(signInThroughBrowser(services, QStringLiteral("azure")));
        } else {
            // Neither a session nor a description is there, which leads to the general text.
            services.router.navigate(QStringLiteral("/auth/callback"));
        }
        // Kept for the comparison at the end, because a refused consent carries its description in
        // the query.
        const QString callbackAddress = services.router.address();

        AuthCallbackController callback;
        wire(callback, services);
        QSignalSpy failed(&callback, &AuthCallbackController::failedChanged);
        callback.start();

        QTRY_VERIFY(callback.failed());
        QCOMPARE(callback.errorText(), expected);
        // One signal only: the view must not switch to the error more than once.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(services.router.address(), callbackAddress);
        // The return route waits for a sign-in that succeeds.
        QCOMPARE(services.storage.item(QStringLiteral("auth_redirect")), QStringLiteral("/invite/kept"));
    }

    void callbackAddressCarriesOnlyAFailure_data()
    {
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");

        QTest::newRow("session") << true << "" << "/auth/callback";
        // The blanks become %20 and the ampersand %26. Left as it is, "&" would end the value, and
        // the router would read back only "Access denied ".
        QTest::newRow("failure") << false << "Access denied & more" << "/auth/callback?error_description=Access%20denied%20%26%20more";
        QTest::newRow("failure without text") << false << "" << "/auth/callback";
    }

    void callbackAddressCarriesOnlyAFailure()
    {
        QFETCH(bool, withSession);
        QFETCH(QString, description);
        QFETCH(QString, expected);

        AuthCallbackResult result;
        // An empty session is enough, since its presence alone decides the address here.
        if (withSession)
            result.session = AuthSession{};
        result.errorDescription = description;
        QCOMPARE(callbackAddress(result), expected);
        Router router;
        router.navigate(callbackAddress(result));
        // Reading the address back must give the original text. Where the address has no query,
        // the missing value reads as an empty string, which equals the empty description of those
        // rows.
        QCOMPARE(router.query().value(QStringLiteral("error_description")).toString(), description);
    }
};

QTEST_MAIN(TestAuthCallbackController)
#include "tst_auth_callback_controller.moc"
