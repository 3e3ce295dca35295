/*
 * Drives a form that collects IMAP and SMTP settings, tests them and connects them, and checks its
 * state after each step. The preset and hint cases work on a bare form with no backend set. The
 * connect cases share one sandbox, so each makes its own account, signs in through SignInServices,
 * hands that backend to the form and then waits for the form's state to turn. Faults queued on the
 * sandbox make a single request fail; they are cleared after each test, so that one case cannot
 * disturb the next.
 */
#include "signin_services.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "signin/mail_server_form.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using tarvexa::testing::awaitTask;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignInServices;
using tarvexa::testing::kImapHost;
using tarvexa::testing::kPassword;
using tarvexa::testing::kSmtpHost;

// The mail-server form that the sign-in page and the first run both show, against the
// sandbox: the presets as each names them, the test, the connect, and what the backend then
// says about the account.
class TestMailServerForm : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // A new password account without servers, signed in.
    QString signInNewAccount(SignInServices &services)
    {
        // The cases share one sandbox, so each call asks for an address of its own.
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("form"));
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/users"),
                          {{"email", email}, {"password", kPassword}, {"seed", "empty"}, {"onboarding_complete", false}},
                          &status);
        // QVERIFY expands to a bare return and cannot be used in a function that returns a value,
        // so a refused request is reported as an empty string. The callers check for it before
        // they go on.
        if (status != 201)
            return {};
        awaitTask(services.auth.signInWithEmail(email, kPassword));
        return email;
    }

    // Sets no ports, so the tests that use this run with the ports the form already holds.
    static void fill(MailServerForm &form, const QString &username, const QString &password)
    {
        form.setUsername(username);
        form.setPassword(password);
        form.setImapHost(kImapHost);
        form.setSmtpHost(kSmtpHost);
    }

private slots:
    // When this fails, Qt Test skips the test functions, so none of them runs against a sandbox
    // that did not start.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    // Qt Test calls this after each data row too, and also after a failed one, so a fault with
    // tries left does not outlive its case.
    void cleanup() { QVERIFY(m_sandbox.clearFaults()); }

    void eachPageNamesThePresetsItsWay_data()
    {
        QTest::addColumn<PresetLabels>("labels");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("sign-in page") << PresetLabels::SignIn << QStringList{"Gmail", "Outlook/Hotmail", "Yahoo", "iCloud"};
        QTest::newRow("first run") << PresetLabels::Setup << QStringList{"Gmail", "Outlook", "Yahoo", "iCloud"};
    }

    void eachPageNamesThePresetsItsWay()
    {
        QFETCH(PresetLabels, labels);
        QFETCH(QStringList, names);

        MailServerForm form(labels);
        // Lists are compared element by element, so the order of the presets counts as well as
        // their names.
        QCOMPARE(form.presetNames(), names);
    }

    // One table behind both pages: the same name fills the same servers on either.
    void presetFillsTheServers_data()
    {
        QTest::addColumn<PresetLabels>("labels");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("imapHost");
        QTest::addColumn<QString>("smtpHost");

        const struct
        {
            const char *signIn;
            const char *setup;
            const char *imap;
            const char *smtp;
        } presets[] = {
            {"Gmail", "Gmail", "imap.gmail.com", "smtp.gmail.com"},
            {"Outlook/Hotmail", "Outlook", "outlook.office365.com", "smtp.office365.com"},
            {"Yahoo", "Yahoo", "imap.mail.yahoo.com", "smtp.mail.yahoo.com"},
            {"iCloud", "iCloud", "imap.mail.me.com", "smtp.mail.me.com"},
        };
        // Each entry gives two rows with the same servers, one under each page's name: the second
        // becomes "sign-in Outlook/Hotmail" and "first run Outlook".
        for (const auto &p : presets) {
            QTest::addRow("sign-in %s", p.signIn) << PresetLabels::SignIn << p.signIn << p.imap << p.smtp;
            QTest::addRow("first run %s", p.setup) << PresetLabels::Setup << p.setup << p.imap << p.smtp;
        }
        // A name only the other page shows fills nothing.
        QTest::newRow("first run, sign-in name") << PresetLabels::Setup << "Outlook/Hotmail" << "" << "";
        QTest::newRow("sign-in, first-run name") << PresetLabels::SignIn << "Outlook" << "" << "";
    }

    void presetFillsTheServers()
    {
        QFETCH(PresetLabels, labels);
        QFETCH(QString, name);
        QFETCH(QString, imapHost);
        QFETCH(QString, smtpHost);

        MailServerForm form(labels);
        // The host and both ports differ from what the presets set, so a field that was filled can
        // be told from one that was left alone.
        form.setImapHost(QStringLiteral("imap.before.test"));
        form.setImapPort(143);
        form.setSmtpPort(465);
        form.applyPreset(name);
        // An empty host marks the rows with the other page's name. "Outlook" on the sign-in page
        // must leave imap.before.test and 143 as they were set above.
        if (imapHost.isEmpty()) {
            QCOMPARE(form.imapHost(), QStringLiteral("imap.before.test"));
            QCOMPARE(form.imapPort(), 143);
            return;
        }
        QCOMPARE(form.imapHost(), imapHost);
        QCOMPARE(form.smtpHost(), smtpHost);
        // The ports are the same for all four presets, so they stand here and not in the table.
        // They replace the 143 and 465 set before.
        QCOMPARE(form.imapPort(), 993);
        QCOMPARE(form.smtpPort(), 587);
    }

    void yahooAddressesGetTheAppPasswordHint_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("hint");

        QTest::newRow("yahoo") << "someone@yahoo.com" << true;
        // Differs from the row above in case alone, so a case-sensitive match on the domain would
        // fail here.
        QTest::newRow("upper case") << "Someone@YAHOO.com" << true;
        QTest::newRow("gmail") << "someone@gmail.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void yahooAddressesGetTheAppPasswordHint()
    {
        QFETCH(QString, username);
        QFETCH(bool, hint);

        MailServerForm form(PresetLabels::Setup);
        form.setUsername(username);
        QCOMPARE(form.yahooHint(), hint);
    }

    // The test opens the connect; the connect is reported once and the backend then knows the
    // account's servers, which is what the sign-in page and the first run ask it.
    void passedTestThenConnectMarksTheAccount()
    {
        SignInServices services(m_sandbox);
        const QString email = signInNewAccount(services);
        QVERIFY(!email.isEmpty());
        // Asked before the form does anything, so the true at the end can be put down to the
        // connect.
        QCOMPARE(awaitTask(hasConnectedMailServer(services.backend)), false);

        MailServerForm form(PresetLabels::Setup);
        form.setBackend(&services.backend);
        fill(form, email, QStringLiteral("app-password"));
        QSignalSpy connected(&form, &MailServerForm::connected);
        form.testConnection();
        // Read with no event loop run in between: the form must turn busy within the call itself,
        // which shuts out a second test while the first is running.
        QVERIFY(form.testing());
        QVERIFY(!form.canTest());
        QTRY_VERIFY(form.canConnect());
        QCOMPARE(form.testErrors(), QStringList());

        form.connectAndContinue();
        QVERIFY(form.connecting());
        QVERIFY(!form.canConnect());
        QTRY_COMPARE(connected.count(), 1);
        // No further wait here, so the form has to be idle by the time the signal has been seen.
        QVERIFY(!form.busy());
        QCOMPARE(form.errorText(), QString());
        QCOMPARE(awaitTask(hasConnectedMailServer(services.backend)), true);
    }

    void testTheBackendRefusesShowsItsReason()
    {
        SignInServices services(m_sandbox);
        const QString email = signInNewAccount(services);
        QVERIFY(!email.isEmpty());
        // One failure is queued, so the first test is refused and the second one below gets
        // through. If the fault were not accepted, the first try would not show a refusal at all.
        QVERIFY(m_sandbox.addFault({{"path", "/auth/smtp/test"}, {"status", 503}, {"times", 1},
                                    {"message", "Mail servers cannot be reached right now"}})
                > 0);

        MailServerForm form(PresetLabels::SignIn);
        form.setBackend(&services.backend);
        fill(form, email, QStringLiteral("app-password"));
        form.testConnection();
        QTRY_VERIFY(!form.busy());
        QCOMPARE(form.errorText(), QStringLiteral("Mail servers cannot be reached right now"));
        // A refused request is no test result: the reason goes to errorText(), and the connect
        // stays shut.
        QVERIFY(!form.hasTestResult());
        QVERIFY(!form.canConnect());

        // The next try gets through and clears the reason.
        form.testConnection();
        QTRY_VERIFY(form.hasTestResult());
        QVERIFY(form.testSucceeded());
        QCOMPARE(form.errorText(), QString());
    }

    void unknownConnectionStatusIsAFailure()
    {
        SignInServices services(m_sandbox);
        const QString email = signInNewAccount(services);
        QVERIFY(!email.isEmpty());
        QVERIFY(m_sandbox.addFault({{"path", "/auth/provider-status"}, {"status", 503}, {"times", 1}}) > 0);
        // A backend that cannot say is not taken for an answer either way.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(hasConnectedMailServer(services.backend)));
        // The single fault was used up by the call above, so this one gets the real answer for an
        // account without servers.
        QCOMPARE(awaitTask(hasConnectedMailServer(services.backend)), false);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that the program would not link.
QTEST_MAIN(TestMailServerForm)
#include "tst_mail_server_form.moc"
