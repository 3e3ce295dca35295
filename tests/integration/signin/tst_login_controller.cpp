/*
 * Runs the login controller against a sandbox through the two outcomes of start(): with a session
 * it navigates away without becoming ready, and without one it becomes ready and stays on /login.
 * Later tests go on from the ready state to OAuth starts, made to fail by an opener that reports
 * no browser, and to the switch between the provider list and the mail server form. The wiring and
 * the router's address have to be in place before start().
 */
#include "signin_services.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/start_task.h"
#include "signin/login_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignInServices;
using tarvexa::testing::startTask;

class TestLoginController : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    static void wire(LoginController &login, SignInServices &services)
    {
        login.setAuth(&services.auth);
        login.setRouter(&services.router);
        login.setSessionStorage(&services.storage);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void signedInLeavesWithoutShowing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no redirect") << "/login" << "/";
        QTest::newRow("invite redirect") << "/login?redirect=/invite/tok-42" << "/invite/tok-42";
        // %2F is decoded to a slash, so the redirect value %2Fsettings%2Fthemes becomes the route
        // /settings/themes.
        QTest::newRow("settings redirect") << "/login?redirect=%2Fsettings%2Fthemes" << "/settings/themes";
    }

    void signedInLeavesWithoutShowing()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);

        SignInServices services(m_sandbox);
        const QString email = SandboxInstance::uniqueEmail();
        // The user has to exist before signInWithEmail(); an empty answer from createUser() counts
        // as a failure.
        QVERIFY(!m_sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty")).isEmpty());
        bool signedIn = false;
        startTask([&]() -> QCoro::Task<void> {
            co_await services.auth.signInWithEmail(email, QStringLiteral("secret-pass"));
            signedIn = true;
        });
        // The controller must meet a finished session, so the test waits here before it navigates.
        QTRY_VERIFY(signedIn);

        services.router.navigate(address);
        LoginController login;
        wire(login, services);
        QSignalSpy readySpy(&login, &LoginController::readyChanged);
        login.start();

        QTRY_COMPARE(services.router.address(), expected);
        QVERIFY(!login.ready());
        // Catches a page that shows for a moment and then leaves, which ready() alone, read at the
        // end, would miss.
        QCOMPARE(readySpy.count(), 0);
        QVERIFY(!services.storage.contains(QStringLiteral("auth_redirect")));
    }

    void signedOutKeepsOnlyTheReturnRoute_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("storedRedirect");
        QTest::addColumn<QString>("expectedRedirect");

        QTest::newRow("redirect in the address") << "/login?redirect=/invite/abc" << "" << "/invite/abc";
        // /old is in storage and /settings in the address; the value kept afterwards is /settings.
        QTest::newRow("address wins over stored") << "/login?redirect=/settings" << "/old" << "/settings";
        QTest::newRow("stored survives") << "/login" << "/invite/kept" << "/invite/kept";
        QTest::newRow("none at all") << "/login" << "" << "";
    }

    void signedOutKeepsOnlyTheReturnRoute()
    {
        QFETCH(QString, address);
        QFETCH(QString, storedRedirect);
        QFETCH(QString, expectedRedirect);

        SignInServices services(m_sandbox);
        // Two keys unrelated to the return route, put in so the test can see them removed while
        // auth_redirect stays.
        services.storage.setItem(QStringLiteral("onboarding_step"), QStringLiteral("2"));
        services.storage.setItem(QStringLiteral("draft"), QStringLiteral("x"));
        if (!storedRedirect.isEmpty())
            services.storage.setItem(QStringLiteral("auth_redirect"), storedRedirect);

        services.router.navigate(address);
        LoginController login;
        wire(login, services);
        login.start();

        QTRY_VERIFY(login.ready());
        QCOMPARE(services.router.address(), address);
        QVERIFY(!services.storage.contains(QStringLiteral("onboarding_step")));
        QVERIFY(!services.storage.contains(QStringLiteral("draft")));
        // An empty expectation means the key must be absent; reading it then gives an empty
        // string, which the next line compares.
        QCOMPARE(services.storage.contains(QStringLiteral("auth_redirect")), !expectedRedirect.isEmpty());
        QCOMPARE(services.storage.item(QStringLiteral("auth_redirect")), expectedRedirect);
    }

    void failedOAuthStartShowsItsText_data()
    {
        QTest::addColumn<bool>("microsoft");
        QTest::addColumn<QString>("logText");
        QTest::addColumn<QString>("shown");

        // The log carries the client's reason for both providers, but the page shows it for
        // Microsoft alone and a general sentence for Google.
        QTest::newRow("google") << false << "Failed to initiate login: Could not open the system browser"
                                << "Failed to start login. Please try again.";
        QTest::newRow("microsoft") << true << "Failed to initiate Microsoft login: Could not open the system browser"
                                   << "Could not open the system browser";
    }

    void failedOAuthStartShowsItsText()
    {
        QFETCH(bool, microsoft);
        QFETCH(QString, logText);
        QFETCH(QString, shown);

        SignInServices services(m_sandbox);
        // Makes the URL opener return false, which the auth client reports as a failed start.
        services.browserOpens = false;
        services.router.navigate(QStringLiteral("/login"));
        LoginController login;
        wire(login, services);
        login.start();
        QTRY_VERIFY(login.ready());

        QTest::ignoreMessage(QtCriticalMsg, qPrintable(logText));
        microsoft ? login.signInWithMicrosoft() : login.signInWithGoogle();
        QTRY_COMPARE(login.errorText(), shown);
        QVERIFY(!login.busy());
        QCOMPARE(services.router.address(), QStringLiteral("/login"));

        // A new start clears the line before anything else happens.
        services.browserOpens = true;
        // Consent for the second attempt, which goes through on the same controller and services
        // after the failed one.
        services.consentAs(SandboxInstance::uniqueEmail());
        QSignalSpy cleared(&login, &LoginController::errorTextChanged);
        QSignalSpy reached(&services.auth, &AuthClient::callbackReached);
        microsoft ? login.signInWithMicrosoft() : login.signInWithGoogle();
        // Read before the test waits for anything, so the old text has to be cleared within the
        // call itself.
        QCOMPARE(login.errorText(), QString());
        QVERIFY(reached.wait(10000));
        QVERIFY(reached.constFirst().constFirst().value<AuthCallbackResult>().session.has_value());
        QCOMPARE(login.errorText(), QString());
    }

    void backFromTheMailServerFormClearsTheErrorLine()
    {
        SignInServices services(m_sandbox);
        services.browserOpens = false;
        services.router.navigate(QStringLiteral("/login"));
        LoginController login;
        wire(login, services);
        login.start();
        QTRY_VERIFY(login.ready());
        QTest::ignoreMessage(QtCriticalMsg, "Failed to initiate login: Could not open the system browser");
        login.signInWithGoogle();
        QTRY_VERIFY(!login.errorText().isEmpty());

        // The error from the failed Google start must not reappear when the provider list returns.
        login.showMailServer();
        QVERIFY(login.mailServerShown());
        login.showProviders();
        QVERIFY(!login.mailServerShown());
        QCOMPARE(login.errorText(), QString());
    }
};

QTEST_MAIN(TestLoginController)
#include "tst_login_controller.moc"
