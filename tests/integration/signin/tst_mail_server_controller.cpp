/*
 * Takes the sign-in form for mail server accounts through its two steps against a sandbox. The
 * account step creates an account or logs in, and then leads to the board at "/" if servers are
 * connected, or else to the server step with the username filled in. There a connection test must
 * pass before connecting sends anything, and a later edit withdraws that pass. Refusals are
 * decided at once, so those tests read the error without waiting and use an unchanged busy state
 * as the sign that no request began. Accepted calls turn busy before they return and finish
 * through the event loop.
 */
#include "signin_services.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/start_task.h"
#include "services/backend/account_api.h"
#include "signin/mail_server_controller.h"
#include "signin/mail_server_form.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignInServices;
using tarvexa::testing::startTask;
using tarvexa::testing::kImapHost;
using tarvexa::testing::kPassword;
using tarvexa::testing::kSmtpHost;

// The sandbox is shared by all tests, so those that need an account use a fresh address to keep
// out of each other's way.
class TestMailServerController : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // A password account of the auth service; `withServers` also connects its mail server, as
    // for an account that went through the first run.
    bool createAccount(const QString &email, bool withServers)
    {
        // Starts at 0, so the account counts as created only if the sandbox really answers 201.
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/users"),
                          {{"email", email}, {"password", kPassword}, {"seed", "empty"}, {"onboarding_complete", withServers}},
                          &status);
        return status == 201;
    }

    // True means that the call came to its end within 10 seconds. What it returned is not looked
    // at, so the tests check the session or the step afterwards.
    static bool signIn(SignInServices &services, const QString &email)
    {
        bool signedIn = false;
        startTask([&]() -> QCoro::Task<void> {
            co_await services.auth.signInWithEmail(email, kPassword);
            signedIn = true;
        });
        return QTest::qWaitFor([&] { return signedIn; }, 10000);
    }

    // The form is given plain pointers, so the services are declared before it in the tests and
    // outlive it.
    static void wire(MailServerController &form, SignInServices &services)
    {
        form.setAuth(&services.auth);
        form.setBackend(&services.backend);
        form.setRouter(&services.router);
    }

    // A new password account on the server step, with no mail server yet.
    static bool openServerStep(SignInServices &services, MailServerController &form, QString *email = nullptr)
    {
        const QString address = SandboxInstance::uniqueEmail();
        wire(form, services);
        // The names must match the declared properties exactly. For an unknown name Qt sets a
        // dynamic property instead, and the real field would stay empty.
        form.setProperty("accountEmail", address);
        form.setProperty("accountPassword", kPassword);
        form.setProperty("confirmPassword", kPassword);
        form.submitAccount();
        // The sign-up needs no setCreatingAccount() call, because a new form starts in that mode.
        // The step changes only after the answers have arrived, hence the wait.
        if (!QTest::qWaitFor([&] { return form.step() == MailServerController::Step::Server; }, 10000))
            return false;
        if (email)
            *email = address;
        return true;
    }

    // Leaves the username alone, because the account step has already filled it with the address.
    // Call it before testConnection(): changing a field afterwards drops the result.
    static void fillServers(MailServerController &form, const QString &imapHost, const QString &smtpHost,
                            const QString &password)
    {
        MailServerForm &server = *form.server();
        server.setProperty("imapHost", imapHost);
        server.setProperty("smtpHost", smtpHost);
        server.setImapPort(993);
        server.setSmtpPort(587);
        server.setProperty("password", password);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void cleanup()
    {
        // Left on, the switch would keep later sign-ups from getting a session, and
        // openServerStep() would fail.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("require_email_confirmation"), false));
    }

    void accountFormRefusesBeforeAnyRequest_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("expected");

        const QString address = QStringLiteral("someone@example.test");
        // The rows fix the order of the checks: empty fields first, then the mismatch, then the
        // length. "abc" against "abd" breaks both of the last two rules and must report the
        // mismatch; "abcde" twice matches and falls one short of the 6 characters.
        QTest::newRow("empty address") << true << "" << "secret-pass" << "secret-pass" << "Please enter email and password";
        QTest::newRow("empty password") << true << address << "" << "" << "Please enter email and password";
        QTest::newRow("log in, empty password") << false << address << "" << "" << "Please enter email and password";
        QTest::newRow("mismatch") << true << address << "secret-pass" << "secret-pasz" << "Passwords do not match";
        QTest::newRow("mismatch before length") << true << address << "abc" << "abd" << "Passwords do not match";
        QTest::newRow("5 characters") << true << address << "abcde" << "abcde" << "Password must be at least 6 characters";
    }

    void accountFormRefusesBeforeAnyRequest()
    {
        QFETCH(bool, creating);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, expected);

        SignInServices services(m_sandbox);
        MailServerController form;
        wire(form, services);
        form.setCreatingAccount(creating);
        form.setProperty("accountEmail", email);
        form.setProperty("accountPassword", password);
        form.setProperty("confirmPassword", confirm);
        // Created after the fields are filled, so the spies count only what submitAccount()
        // causes.
        QSignalSpy busy(&form, &MailServerController::busyChanged);
        QSignalSpy sessions(&services.auth, &SessionSource::sessionChanged);

        form.submitAccount();
        // Read without waiting: the refusal must be in place when submitAccount() returns.
        QCOMPARE(form.errorText(), expected);
        QCOMPARE(busy.count(), 0);
        QCOMPARE(form.step(), MailServerController::Step::Account);
        // Nothing went out: no account exists for the address afterwards.
        QVERIFY(m_sandbox.signIn(email, password).isEmpty());
        QCOMPARE(sessions.count(), 0);
    }

    void accountStepLeadsToTheServers_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("busyLabel");

        QTest::newRow("create account") << true << "Creating account...";
        QTest::newRow("log in") << false << "Logging in...";
    }

    void accountStepLeadsToTheServers()
    {
        QFETCH(bool, creating);
        QFETCH(QString, busyLabel);

        SignInServices services(m_sandbox);
        const QString email = SandboxInstance::uniqueEmail();
        // Logging in needs an account that exists. It has no servers, because with servers the
        // form would go to the board instead of the server step.
        if (!creating)
            QVERIFY(createAccount(email, false));
        MailServerController form;
        wire(form, services);
        form.setCreatingAccount(creating);
        form.setProperty("accountEmail", email);
        form.setProperty("accountPassword", kPassword);
        form.setProperty("confirmPassword", kPassword);
        // Remembered so that the label can be shown to return to it once the work is done.
        const QString idleLabel = form.submitLabel();
        QCOMPARE(idleLabel, creating ? QStringLiteral("Create Account & Continue") : QStringLiteral("Log In & Continue"));

        form.submitAccount();
        // No event has run since the submit, so the label and the busy state must change within
        // the call itself.
        QCOMPARE(form.submitLabel(), busyLabel);
        QVERIFY(form.busy());
        QTRY_COMPARE(form.step(), MailServerController::Step::Server);
        QCOMPARE(form.server()->username(), email);
        QCOMPARE(form.errorText(), QString());
        // Compared without waiting, so the busy state must be over by the time the new step is
        // seen.
        QCOMPARE(form.submitLabel(), idleLabel);
        QVERIFY(services.auth.currentSession().has_value());
    }

    void failedAccountStepShowsTheReason_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("password");

        // The password also goes into the confirmation field, so the form's own checks let both
        // rows through and the refusal comes from the auth service.
        QTest::newRow("wrong password") << false << "wrong-password";
        QTest::newRow("address taken") << true << kPassword;
    }

    void failedAccountStepShowsTheReason()
    {
        QFETCH(bool, creating);
        QFETCH(QString, password);

        SignInServices services(m_sandbox);
        const QString email = SandboxInstance::uniqueEmail();
        // Both rows need this account: one logs in to it with another password, the other tries to
        // sign up with its address again.
        QVERIFY(!m_sandbox.createUser(email, kPassword, QStringLiteral("empty")).isEmpty());
        MailServerController form;
        wire(form, services);
        form.setCreatingAccount(creating);
        form.setProperty("accountEmail", email);
        form.setProperty("accountPassword", password);
        form.setProperty("confirmPassword", password);
        form.submitAccount();
        // Works as a wait only because busy is raised inside submitAccount(); otherwise it would
        // pass before the request had begun.
        QTRY_VERIFY(!form.busy());
        QVERIFY(!form.errorText().isEmpty());
        QCOMPARE(form.step(), MailServerController::Step::Account);
        QVERIFY(!services.auth.currentSession().has_value());
    }

    void signUpNeedingConfirmationSwitchesToLogIn()
    {
        // With the switch on, a sign-up succeeds but brings no session, so the form cannot go on
        // to the servers.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("require_email_confirmation"), true));
        SignInServices services(m_sandbox);
        MailServerController form;
        wire(form, services);
        QVERIFY(form.creatingAccount());
        form.setProperty("accountEmail", SandboxInstance::uniqueEmail());
        form.setProperty("accountPassword", kPassword);
        form.setProperty("confirmPassword", kPassword);

        form.submitAccount();
        QTRY_COMPARE(form.noticeText(),
                     QStringLiteral("Please check your email to confirm your account, then try logging in. "
                                    "Don't forget to check your spam folder!"));
        // The form turns to logging in by itself, and the text is shown as a notice and not as an
        // error.
        QVERIFY(!form.creatingAccount());
        QCOMPARE(form.submitLabel(), QStringLiteral("Log In & Continue"));
        QCOMPARE(form.step(), MailServerController::Step::Account);
        QCOMPARE(form.errorText(), QString());
        QVERIFY(!services.auth.currentSession().has_value());
    }

    void existingSessionSkipsTheAccountStep()
    {
        SignInServices services(m_sandbox);
        const QString email = SandboxInstance::uniqueEmail();
        QVERIFY(createAccount(email, false));
        // Signs in through the same services that the form is wired to, so start() finds the
        // session there.
        QVERIFY(signIn(services, email));

        MailServerController form;
        wire(form, services);
        form.start();
        QTRY_COMPARE(form.step(), MailServerController::Step::Server);
        // The account fields were never filled in this test, so the username can only come from
        // the session.
        QCOMPARE(form.server()->username(), email);
    }

    // A returning account whose servers are connected goes to the board, never through the
    // server step again; without servers, or when the backend cannot tell, it gives them.
    void signedInAccountGoesWhereItsServersSay_data()
    {
        QTest::addColumn<bool>("signInHere");
        QTest::addColumn<bool>("withServers");
        QTest::addColumn<bool>("statusFails");
        QTest::addColumn<QString>("address");
        QTest::addColumn<MailServerController::Step>("step");

        using Step = MailServerController::Step;
        // On the way to the board the step does not move, so Account is expected here although the
        // sign-in has succeeded.
        QTest::newRow("log in, servers connected") << true << true << false << "/" << Step::Account;
        QTest::newRow("log in, no servers") << true << false << false << "/login" << Step::Server;
        // The account has servers, but the failed status request hides that. The form asks for
        // them again and does not leave the user stuck.
        QTest::newRow("log in, status unreadable") << true << true << true << "/login" << Step::Server;
        QTest::newRow("signed in before, servers connected") << false << true << false << "/" << Step::Account;
    }

    void signedInAccountGoesWhereItsServersSay()
    {
        QFETCH(bool, signInHere);
        QFETCH(bool, withServers);
        QFETCH(bool, statusFails);
        QFETCH(QString, address);
        QFETCH(MailServerController::Step, step);

        SignInServices services(m_sandbox);
        const QString email = SandboxInstance::uniqueEmail();
        QVERIFY(createAccount(email, withServers));
        if (statusFails)
            QVERIFY(m_sandbox.addFault({{"path", "/auth/provider-status"}, {"status", 503}, {"times", 1}}) > 0);
        // Gives the router a known starting address, so that staying on the page can be told from
        // going to the board.
        services.router.navigate(QStringLiteral("/login"));
        MailServerController form;
        wire(form, services);
        if (signInHere) {
            form.setCreatingAccount(false);
            form.setProperty("accountEmail", email);
            form.setProperty("accountPassword", kPassword);
            form.submitAccount();
        } else {
            QVERIFY(signIn(services, email));
            form.start();
        }

        // One wait covers all three conditions, as some are true from the start: "/login" in the
        // rows that stay, the Account step in those that leave. In either case something else has
        // to change before the wait can end.
        QTRY_VERIFY(services.router.address() == address && form.step() == step && !form.busy());
        // An unreadable status is not reported as an error, because the server step is a usable
        // way on.
        QCOMPARE(form.errorText(), QString());
        QVERIFY(services.auth.currentSession().has_value());
        if (step == MailServerController::Step::Server)
            QCOMPARE(form.server()->username(), email);
        // cleanup() resets only the confirmation switch, so the fault is cleared here.
        QVERIFY(m_sandbox.clearFaults());
    }

    void testNeedsEveryRequiredField_data()
    {
        QTest::addColumn<QString>("imapHost");
        QTest::addColumn<QString>("smtpHost");
        QTest::addColumn<bool>("clearUsername");
        QTest::addColumn<QString>("password");

        QTest::newRow("no IMAP host") << "" << kSmtpHost << false << "pw";
        // Two blanks stand for the missing host: a field of blanks counts as empty.
        QTest::newRow("no SMTP host") << kImapHost << "  " << false << "pw";
        QTest::newRow("no username") << kImapHost << kSmtpHost << true << "pw";
        QTest::newRow("no password") << kImapHost << kSmtpHost << false << "";
    }

    void testNeedsEveryRequiredField()
    {
        QFETCH(QString, imapHost);
        QFETCH(QString, smtpHost);
        QFETCH(bool, clearUsername);
        QFETCH(QString, password);

        SignInServices services(m_sandbox);
        MailServerController form;
        QVERIFY(openServerStep(services, form));
        MailServerForm &server = *form.server();
        fillServers(form, imapHost, smtpHost, password);
        // The account step has filled in the username, so this row has to empty it by hand.
        if (clearUsername)
            server.setProperty("username", QString());
        // Created after openServerStep(), whose own request changes the busy state and would be
        // counted.
        QSignalSpy busy(&form, &MailServerController::busyChanged);

        server.testConnection();
        QCOMPARE(server.errorText(), QStringLiteral("Please fill in all required fields"));
        QCOMPARE(busy.count(), 0);
        QVERIFY(!server.hasTestResult());
    }

    void testShowsWhatEachServerSaid_data()
    {
        QTest::addColumn<QString>("imapHost");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("imapLine");
        QTest::addColumn<QString>("smtpLine");
        QTest::addColumn<int>("errorCount");

        // The two servers are judged separately. A wrong IMAP host fails that side alone and gives
        // one error, while the refused password is used for both logins and gives two.
        QTest::newRow("demo servers") << kImapHost << "app-password" << true << "IMAP: ✓" << "SMTP: ✓" << 0;
        QTest::newRow("unknown IMAP host") << "imap.example.com" << "app-password" << false << "IMAP: ✗" << "SMTP: ✓" << 1;
        QTest::newRow("rejected login") << kImapHost << "invalid-password" << false << "IMAP: ✗" << "SMTP: ✗" << 2;
    }

    void testShowsWhatEachServerSaid()
    {
        QFETCH(QString, imapHost);
        QFETCH(QString, password);
        QFETCH(bool, success);
        QFETCH(QString, imapLine);
        QFETCH(QString, smtpLine);
        QFETCH(int, errorCount);

        SignInServices services(m_sandbox);
        MailServerController form;
        QVERIFY(openServerStep(services, form));
        MailServerForm &server = *form.server();
        fillServers(form, imapHost, kSmtpHost, password);
        // Filled fields are not enough to connect; a passed test is needed.
        QVERIFY(!server.canConnect());

        server.testConnection();
        // Set within the call, before any answer can arrive.
        QCOMPARE(server.testLabelKey(), QStringLiteral("smtp.testing"));
        QTRY_VERIFY(server.hasTestResult());
        QCOMPARE(server.testLabelKey(), QStringLiteral("smtp.testConnection"));
        QCOMPARE(server.testSucceeded(), success);
        QCOMPARE(server.testResultKey(), success ? QStringLiteral("smtp.connectionSuccess") : QStringLiteral("smtp.connectionFailed"));
        QCOMPARE(server.imapStatusText(), imapLine);
        QCOMPARE(server.smtpStatusText(), smtpLine);
        QCOMPARE(server.testErrors().size(), errorCount);
        QCOMPARE(server.canConnect(), success);
        if (!success) {
            // Only a passed test opens the way to the backend.
            QSignalSpy busy(&form, &MailServerController::busyChanged);
            server.connectAndContinue();
            QCOMPARE(server.errorText(), QStringLiteral("Please test your connection first"));
            QCOMPARE(busy.count(), 0);
        }
    }

    void connectBeforeAnyTestSendsNothing()
    {
        SignInServices services(m_sandbox);
        MailServerController form;
        QVERIFY(openServerStep(services, form));
        MailServerForm &server = *form.server();
        fillServers(form, kImapHost, kSmtpHost, QStringLiteral("app-password"));
        QSignalSpy busy(&form, &MailServerController::busyChanged);

        // The call checks for a passed test itself and does not rely on a disabled button.
        server.connectAndContinue();
        QCOMPARE(server.errorText(), QStringLiteral("Please test your connection first"));
        QCOMPARE(busy.count(), 0);
        // Nothing has navigated in this test, so the address is still empty.
        QCOMPARE(services.router.address(), QString());

        bool checked = false;
        ProviderStatus status;
        startTask([&]() -> QCoro::Task<void> {
            status = co_await AccountApi(services.backend).providerStatus();
            checked = true;
        });
        // The status holds its default values until the coroutine has run to its end, and a
        // default could pass for "not connected".
        QTRY_VERIFY(checked);
        QVERIFY(!status.connected);
    }

    void connectAfterAPassedTest_data()
    {
        // The mail server turns the login down at connect although the test passed.
        QTest::addColumn<bool>("refusedAtConnect");
        QTest::addColumn<QString>("address");
        // Holds only the beginning of the expected text; empty means that no error may be shown.
        QTest::addColumn<QString>("errorStart");
        QTest::addColumn<bool>("connected");

        QTest::newRow("servers as tested") << false << "/" << "" << true;
        QTest::newRow("login refused at connect") << true << "/login"
                                                  << "Could not connect: IMAP: Authentication failed" << false;
    }

    void connectAfterAPassedTest()
    {
        QFETCH(bool, refusedAtConnect);
        QFETCH(QString, address);
        QFETCH(QString, errorStart);
        QFETCH(bool, connected);

        SignInServices services(m_sandbox);
        MailServerController form;
        QVERIFY(openServerStep(services, form));
        MailServerForm &server = *form.server();
        fillServers(form, kImapHost, kSmtpHost, QStringLiteral("app-password"));
        // The refused row must end where it began, so the address is set before connecting.
        services.router.navigate(QStringLiteral("/login"));
        server.testConnection();
        QTRY_VERIFY(server.canConnect());
        // Added only after the test has passed, so the refusal meets the connect request and
        // canConnect() was true beforehand.
        if (refusedAtConnect) {
            QVERIFY(m_sandbox.addFault({{"path", "/auth/smtp/connect"}, {"status", 400}, {"times", 1},
                                        {"message", "Could not connect: IMAP: Authentication failed"}})
                    > 0);
        }

        server.connectAndContinue();
        QCOMPARE(server.connectLabelKey(), QStringLiteral("smtp.connecting"));
        QTRY_VERIFY(!form.busy());
        QCOMPARE(server.connectLabelKey(), QStringLiteral("smtp.connect"));
        // Polled again, so the navigation may also come after the busy state has ended.
        QTRY_COMPARE(services.router.address(), address);
        // Needed beside the next check: with an empty errorStart that one compares two empty
        // strings and would accept any error text.
        QCOMPARE(server.errorText().isEmpty(), errorStart.isEmpty());
        QVERIFY2(server.errorText().left(errorStart.size()) == errorStart, qPrintable(server.errorText()));

        bool checked = false;
        ProviderStatus status;
        startTask([&]() -> QCoro::Task<void> {
            status = co_await AccountApi(services.backend).providerStatus();
            checked = true;
        });
        QTRY_VERIFY(checked);
        // The provider is "smtp" in both rows, even after a refusal, so only the connected flag
        // tells whether the servers were taken.
        QCOMPARE(status.provider, QStringLiteral("smtp"));
        QCOMPARE(status.connected, connected);
    }

    void presetFillsTheServersAndDropsTheResult_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("imapHost");
        QTest::addColumn<QString>("smtpHost");

        QTest::newRow("Gmail") << "Gmail" << "imap.gmail.com" << "smtp.gmail.com";
        QTest::newRow("Outlook") << "Outlook/Hotmail" << "outlook.office365.com" << "smtp.office365.com";
        QTest::newRow("Yahoo") << "Yahoo" << "imap.mail.yahoo.com" << "smtp.mail.yahoo.com";
        QTest::newRow("iCloud") << "iCloud" << "imap.mail.me.com" << "smtp.mail.me.com";
    }

    void presetFillsTheServersAndDropsTheResult()
    {
        QFETCH(QString, preset);
        QFETCH(QString, imapHost);
        QFETCH(QString, smtpHost);

        SignInServices services(m_sandbox);
        MailServerController form;
        QVERIFY(openServerStep(services, form));
        MailServerForm &server = *form.server();
        fillServers(form, kImapHost, kSmtpHost, QStringLiteral("app-password"));
        // The ports are moved away from 993 and 587, the values that fillServers() sets and the
        // preset restores. Otherwise the checks below would pass even if the preset left the ports
        // alone.
        server.setImapPort(143);
        server.setSmtpPort(465);
        server.testConnection();
        QTRY_VERIFY(server.canConnect());

        QVERIFY(server.presetNames().contains(preset));
        server.applyPreset(preset);
        QCOMPARE(server.property("imapHost").toString(), imapHost);
        QCOMPARE(server.property("smtpHost").toString(), smtpHost);
        QCOMPARE(server.imapPort(), 993);
        QCOMPARE(server.smtpPort(), 587);
        // The result belonged to the old servers. Keeping it would allow connecting to hosts that
        // were never tested.
        QVERIFY(!server.hasTestResult());
        QVERIFY(!server.canConnect());
    }

    // Any edit after a test asks for a new test before connecting.
    void editingATestedFieldDisablesConnect_data()
    {
        // The values are variants so that texts and port numbers fit one column. They all differ
        // from what the form holds, for example 994 against 993, so the edit is a real change.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("username") << "username" << QVariant(QStringLiteral("other@example.test"));
        QTest::newRow("password") << "password" << QVariant(QStringLiteral("changed"));
        QTest::newRow("imap host") << "imapHost" << QVariant(QStringLiteral("imap.elsewhere.test"));
        QTest::newRow("smtp host") << "smtpHost" << QVariant(QStringLiteral("smtp.elsewhere.test"));
        QTest::newRow("imap port") << "imapPort" << QVariant(994);
        QTest::newRow("smtp port") << "smtpPort" << QVariant(588);
    }

    void editingATestedFieldDisablesConnect()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        SignInServices services(m_sandbox);
        MailServerController form;
        QVERIFY(openServerStep(services, form));
        MailServerForm &server = *form.server();
        fillServers(form, kImapHost, kSmtpHost, QStringLiteral("app-password"));
        server.testConnection();
        QTRY_VERIFY(server.canConnect());
        // Returns true only for a declared property, so a misspelt field name fails here and not
        // in the checks below.
        QVERIFY(server.setProperty(field.toLatin1().constData(), value));
        QVERIFY(!server.canConnect());
        QVERIFY(!server.hasTestResult());
    }

    void portsStayInRange_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("kept");

        // Ports are held between 1 and 65535. Values outside move to the nearer end, so -5 becomes
        // 1 and 70000 becomes 65535, while both ends are kept as given.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("lowest") << 1 << 1;
        QTest::newRow("highest") << 65535 << 65535;
        QTest::newRow("above") << 70000 << 65535;
    }

    void portsStayInRange()
    {
        QFETCH(int, given);
        QFETCH(int, kept);

        // No services are wired, as setting a port sends nothing and needs no account.
        MailServerController form;
        MailServerForm &server = *form.server();
        server.setImapPort(given);
        server.setSmtpPort(given);
        QCOMPARE(server.imapPort(), kept);
        QCOMPARE(server.smtpPort(), kept);
    }
};

// The class is declared in a source file, so the generated moc code has to be included below it.
QTEST_MAIN(TestMailServerController)
#include "tst_mail_server_controller.moc"
