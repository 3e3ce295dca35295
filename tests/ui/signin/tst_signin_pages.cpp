/*
 * Runs the login and callback pages in a window against a sandbox service, using simulated clicks
 * and typed text, and judges the outcome by the visible texts, the router's address and the
 * session. The tests share one order: build the services, set the route, construct the page host
 * around them, load the page, and wait for the window to be exposed before sending input.
 * openMailServerForm() then leads the account and server tests into their form. The sandbox is
 * shared by the whole class, so accounts get unique addresses, and the test that stops it also
 * starts it again.
 */
#include "signin_page_host.h"

#include "../../integration/signin/signin_services.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/start_task.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tarvexa_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)

using namespace tarvexa;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignInPageHost;
using tarvexa::testing::SignInServices;
using tarvexa::testing::startTask;

namespace {

// newUser() registers accounts with this password, and signIn() and the typed logins use the same
// constant, so tests only have to pass the address around.
const QString kPassword = QStringLiteral("secret-pass");

// Gives the item's middle in scene coordinates, which is what the mouse functions expect for a
// window. An item of 101 by 30 at scene position (20, 40) has its middle at (70.5, 55), rounded to
// (71, 55). The item must already be laid out, or the point will be wrong.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Sends one key click per character to whichever item has the focus, so callers wait for the focus
// first. toLatin1() turns characters outside Latin-1 into 0, which limits the text to that range.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Lets plain test code wait for a coroutine: the task sets `done` after the awaited call, while
// qWaitFor keeps the event loop turning so that the reply can arrive. The result tells whether the
// call finished within ten seconds.
bool signIn(SignInServices &services, const QString &email)
{
    bool done = false;
    startTask([&]() -> QCoro::Task<void> {
        co_await services.auth.signInWithEmail(email, kPassword);
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000);
}

} // namespace

class TestSignInPages : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // A password account; with its mail server connected unless `withServers` is false.
    QString newUser(bool withServers = true)
    {
        const QString email = SandboxInstance::uniqueEmail();
        int status = 0;
        // `withServers` travels as onboarding_complete; an account created with false is the one
        // that still has to go through the server step.
        m_sandbox.request("POST", QStringLiteral("/__sandbox/users"),
                          {{"email", email}, {"password", kPassword}, {"seed", "empty"}, {"onboarding_complete", withServers}},
                          &status);
        // Only 201 (Created) counts. With any other status the caller gets an empty string instead
        // of an address that cannot log in.
        return status == 201 ? email : QString();
    }

    // The login page, signed out and settled, with the mail-server form opened.
    static bool openMailServerForm(SignInPageHost &host)
    {
        QQuickItem *smtp = host.find(QStringLiteral("smtpButton"));
        // The button can exist while still hidden, so its visibility is what shows that the page
        // has settled; a missing button fails at once without waiting.
        if (!smtp || !QTest::qWaitFor([&] { return smtp->isVisible(); }, 10000))
            return false;
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(smtp));
        // The form counts as open once its controller can be found under the window. Callers look
        // up the same object name afterwards to reach the form's state.
        return QTest::qWaitFor([&] { return host.window->findChild<QObject *>(QStringLiteral("mailServerController")) != nullptr; }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void loginPageShowsWhatTheSessionAllows_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("address");

        // The page's texts form three groups, and each row places every group under either shown
        // or hidden. Signed out shows brand and choices and hides demo; without services, choices
        // and demo change places.
        const QStringList brand{"TARVEXA", "Emails done right.", "Legal", "Privacy Policy", "Terms of Service"};
        const QStringList choices{"Connect your email account to start using Tarvexa, or simply login if you have been here before.",
                                  "Login with Gmail", "Login with Outlook", "Login with Yahoo", "Login with SMTP/IMAP"};
        const QStringList demo{"No service is configured", "Start the offline demo"};

        QTest::newRow("signed out") << true << false << brand + choices << demo << "/login";
        QTest::newRow("no services") << false << false << brand + demo << choices << "/login";
        // An existing session sends the page on to "/", so nothing is expected to be shown and all
        // three groups must be absent.
        QTest::newRow("signed in") << true << true << QStringList() << brand + choices + demo << "/";
    }

    void loginPageShowsWhatTheSessionAllows()
    {
        QFETCH(bool, configured);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QString, address);

        SignInServices services(m_sandbox);
        // The sign-in comes before the page is built, so that the page finds the session when it
        // loads.
        if (signedIn)
            QVERIFY(signIn(services, newUser()));
        services.router.navigate(QStringLiteral("/login"));
        SignInPageHost host(services, configured);
        QVERIFY2(host.load(QStringLiteral("LoginPage.qml")), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        // The address is awaited before any text is read. In the signed-in row it has to move from
        // "/login" to "/", and that row has no shown texts that would make the test wait.
        QTRY_COMPARE(services.router.address(), address);
        for (const QString &text : shown)
            QTRY_VERIFY2(host.visibleTexts().contains(text), qPrintable(text));
        // The absent texts are checked once against this snapshot, without retries. Taken before
        // the page settled, it could miss a text that was about to appear and pass wrongly.
        const QStringList texts = host.visibleTexts();
        for (const QString &text : hidden)
            QVERIFY2(!texts.contains(text), qPrintable(text));

        if (shown.contains(QStringLiteral("Login with Yahoo"))) {
            QCOMPARE(host.find(QStringLiteral("yahooButton"))->isEnabled(), false);
            QCOMPARE(host.find(QStringLiteral("gmailButton"))->isEnabled(), true);
            // The disabled choice still explains itself on hover.
            QVERIFY(!host.visibleTexts().contains(QStringLiteral("Not available in beta")));
            // The pointer goes to the item `yahoo`, a different one from the disabled
            // `yahooButton` checked above.
            QTest::mouseMove(host.window.get(), centreOf(host.find(QStringLiteral("yahoo"))));
            QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Not available in beta")));
        }
        // The signed-in row has left the login page, so there is no picture to take.
        if (!signedIn)
            QVERIFY(host.screenshot(configured ? QStringLiteral("login") : QStringLiteral("login-no-services")));
    }

    void legalLinksOpenInTheBrowser_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("url");

        QTest::newRow("privacy") << "privacyLink" << QUrl(QStringLiteral("https://tarvexa.example/privacy"));
        QTest::newRow("terms") << "termsLink" << QUrl(QStringLiteral("https://tarvexa.example/terms"));
    }

    void legalLinksOpenInTheBrowser()
    {
        QFETCH(QString, link);
        QFETCH(QUrl, url);

        SignInServices services(m_sandbox);
        services.router.navigate(QStringLiteral("/login"));
        SignInPageHost host(services);
        QVERIFY2(host.load(QStringLiteral("LoginPage.qml")), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QQuickItem *item = host.find(link);
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible());

        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(item));
        // Compared without retries, so the link must have been handed over by the time the click
        // returns. The unchanged address below shows that it did not go through the router.
        QCOMPARE(host.openedLinks, QList<QUrl>({url}));
        QCOMPARE(services.router.address(), QStringLiteral("/login"));
    }

    void accountFormByKeyboard_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("error");

        // "abcde" has five characters and is repeated exactly, so only the length rule can reject
        // it. "abcdef" has six, just enough, and differs from its repetition in the last letter,
        // so only the comparison can.
        QTest::newRow("short") << "abcde" << "abcde" << "Password must be at least 6 characters";
        QTest::newRow("mismatch") << "abcdef" << "abcdeg" << "Passwords do not match";
    }

    void accountFormByKeyboard()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, error);

        SignInServices services(m_sandbox);
        services.router.navigate(QStringLiteral("/login"));
        SignInPageHost host(services);
        QVERIFY2(host.load(QStringLiteral("LoginPage.qml")), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QVERIFY(openMailServerForm(host));
        QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Create Account & Continue")));

        QQuickItem *email = host.find(QStringLiteral("accountEmailInput"));
        QVERIFY(email);
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(email));
        QTRY_VERIFY(email->hasActiveFocus());
        typeText(host.window.get(), QStringLiteral("someone@example.test"));
        // From here on the mouse is not used: Tab must lead from address to password to
        // confirmation. Each focus change is awaited, or the next text would land in the previous
        // field.
        QTest::keyClick(host.window.get(), Qt::Key_Tab);
        QTRY_VERIFY(host.find(QStringLiteral("accountPasswordInput"))->hasActiveFocus());
        typeText(host.window.get(), password);
        QTest::keyClick(host.window.get(), Qt::Key_Tab);
        QTRY_VERIFY(host.find(QStringLiteral("confirmPasswordInput"))->hasActiveFocus());
        typeText(host.window.get(), confirm);
        // Return in the last field submits the form, without a click on its button.
        QTest::keyClick(host.window.get(), Qt::Key_Return);

        // On failure the message lists all visible texts, separated by bars, which shows what the
        // page said instead.
        QTRY_VERIFY2(host.visibleTexts().contains(error), qPrintable(host.visibleTexts().join(u'|')));
        // Passwords never appear as text.
        QVERIFY(!host.visibleTexts().contains(password));
    }

    // The plain address and password of an account that has its servers: straight to the board.
    void returningAccountLogsInToTheBoard()
    {
        const QString email = newUser();
        QVERIFY(!email.isEmpty());
        SignInServices services(m_sandbox);
        services.router.navigate(QStringLiteral("/login"));
        SignInPageHost host(services);
        QVERIFY2(host.load(QStringLiteral("LoginPage.qml")), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QVERIFY(openMailServerForm(host));
        QObject *form = host.window->findChild<QObject *>(QStringLiteral("mailServerController"));
        // The form is known here only as a QObject, so the signal is named by string. The spy is
        // set up before the login so that it counts every step change the login causes.
        QSignalSpy steps(form, SIGNAL(stepChanged()));

        // The form opens on creating an account, so the tab has to be switched before the same two
        // input fields serve for logging in.
        QQuickItem *logIn = host.find(QStringLiteral("logInTab"));
        QTRY_VERIFY(logIn && logIn->isVisible());
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(logIn));
        QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Log In & Continue")));
        QQuickItem *address = host.find(QStringLiteral("accountEmailInput"));
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(address));
        QTRY_VERIFY(address->hasActiveFocus());
        typeText(host.window.get(), email);
        QTest::keyClick(host.window.get(), Qt::Key_Tab);
        QTRY_VERIFY(host.find(QStringLiteral("accountPasswordInput"))->hasActiveFocus());
        typeText(host.window.get(), kPassword);
        QTest::keyClick(host.window.get(), Qt::Key_Return);

        QTRY_COMPARE(services.router.address(), QStringLiteral("/"));
        QVERIFY(services.auth.currentSession().has_value());
        // The step never changed, so the server step was skipped and not merely passed through
        // quickly.
        QCOMPARE(steps.count(), 0);
        QVERIFY(!host.visibleTexts().contains(QStringLiteral("Connect Your Email Server")));
    }

    // A sign-in the service never answers says that it cannot be reached, never that the
    // password is wrong.
    void unreachableSignInServiceIsSaid()
    {
        const QString email = newUser();
        QVERIFY(!email.isEmpty());
        SignInServices services(m_sandbox);
        services.router.navigate(QStringLiteral("/login"));
        SignInPageHost host(services);
        QVERIFY2(host.load(QStringLiteral("LoginPage.qml")), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QVERIFY(openMailServerForm(host));
        QQuickItem *logIn = host.find(QStringLiteral("logInTab"));
        QTRY_VERIFY(logIn && logIn->isVisible());
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(logIn));
        QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Log In & Continue")));
        QQuickItem *address = host.find(QStringLiteral("accountEmailInput"));
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(address));
        QTRY_VERIFY(address->hasActiveFocus());
        typeText(host.window.get(), email);
        QTest::keyClick(host.window.get(), Qt::Key_Tab);
        QTRY_VERIFY(host.find(QStringLiteral("accountPasswordInput"))->hasActiveFocus());
        typeText(host.window.get(), kPassword);

        // The service is stopped only now because creating the account and settling the login page
        // both need it. What is left for the stopped service is the login request itself.
        QVERIFY(m_sandbox.stop() >= 0);
        // The guard also runs when a check below returns early, so the tests that follow find a
        // running sandbox again.
        const auto restart = qScopeGuard([this] { QVERIFY(m_sandbox.start()); });
        QTest::keyClick(host.window.get(), Qt::Key_Return);
        const QString said = QStringLiteral("The sign-in service cannot be reached. Check your connection and try again.");
        // A failing connection may take longer to report than the five seconds QTRY_VERIFY2 allows
        // by default, hence the longer limit.
        QTRY_VERIFY2_WITH_TIMEOUT(host.visibleTexts().contains(said), qPrintable(host.visibleTexts().join(u'|')), 15000);
        QVERIFY(!host.visibleTexts().contains(QStringLiteral("Invalid email or password")));
        QCOMPARE(services.router.address(), QStringLiteral("/login"));
    }

    void serverStepTestsThenConnects()
    {
        SignInServices services(m_sandbox);
        services.router.navigate(QStringLiteral("/login"));
        SignInPageHost host(services);
        // Clicks are aimed at scene positions, so controls must lie inside the window; this one is
        // taller than the default 820 to make room for the opened server settings.
        QVERIFY2(host.load(QStringLiteral("LoginPage.qml"), QSize(1000, 1060)), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        // The page must first settle as signed out: a session that exists at loading time would
        // send it to "/" and the button could not be used.
        QTRY_VERIFY(host.find(QStringLiteral("smtpButton"))->isVisible());
        // Signed in after the page settled, with no servers yet: the form opens on its server step.
        QVERIFY(signIn(services, newUser(false)));
        QVERIFY(openMailServerForm(host));
        QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Connect Your Email Server")));
        for (const QString &text : {"Quick Setup", "Gmail", "Outlook/Hotmail", "Yahoo", "iCloud", "Email Address",
                                    "Password / App Password", "Server Settings", "Test Connection", "Connect & Continue"})
            QVERIFY2(host.visibleTexts().contains(text), qPrintable(text));
        // Connecting is not possible as the form opens; the same button is checked again after the
        // connection test has succeeded.
        QVERIFY(!host.find(QStringLiteral("connectContinue"))->isEnabled());

        QObject *controller = host.window->findChild<QObject *>(QStringLiteral("mailServerController"));
        QVERIFY(controller);
        // The server form is reached as a plain QObject through a property, so its fields are read
        // and set by name.
        QObject *form = controller->property("server").value<QObject *>();
        QVERIFY(form);
        // The host fields are not visible until this section is opened, and the preset's effect is
        // read from one of them.
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(host.find(QStringLiteral("serverSettingsToggle"))));
        QTRY_VERIFY(host.find(QStringLiteral("imapHostInput"))->isVisible());
        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(host.find(QStringLiteral("preset_iCloud"))));
        QTRY_COMPARE(host.find(QStringLiteral("imapHostInput"))->property("text").toString(), QStringLiteral("imap.mail.me.com"));
        // These values replace the hosts the preset filled in, so that the connection test goes to
        // the sandbox's names and not to iCloud.
        form->setProperty("imapHost", QStringLiteral("imap.sandbox.tarvexa.test"));
        form->setProperty("smtpHost", QStringLiteral("smtp.sandbox.tarvexa.test"));
        form->setProperty("password", QStringLiteral("app-password"));
        // Checked without retries: the input must follow the form's property at once, which shows
        // that the field still tracks it after the preset.
        QCOMPARE(host.find(QStringLiteral("imapHostInput"))->property("text").toString(), QStringLiteral("imap.sandbox.tarvexa.test"));

        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(host.find(QStringLiteral("testConnection"))));
        QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Connection successful!")));
        // The two protocols report separately, so both marks are required besides the overall
        // message.
        QVERIFY(host.visibleTexts().contains(QStringLiteral("IMAP: ✓")));
        QVERIFY(host.visibleTexts().contains(QStringLiteral("SMTP: ✓")));
        QTRY_VERIFY(host.find(QStringLiteral("connectContinue"))->isEnabled());
        QVERIFY(host.screenshot(QStringLiteral("mail-server")));

        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(host.find(QStringLiteral("connectContinue"))));
        QTRY_COMPARE(services.router.address(), QStringLiteral("/"));
    }

    void callbackErrorViewLeadsBackToLogin()
    {
        SignInServices services(m_sandbox);
        // The error is part of the route, so the route is set before the page loads. The escaped
        // text "Consent%20was%20refused" must appear decoded as "Consent was refused".
        services.router.navigate(QStringLiteral("/auth/callback?error_description=Consent%20was%20refused"));
        SignInPageHost host(services);
        QVERIFY2(host.load(QStringLiteral("AuthCallbackPage.qml"), QSize(900, 600)), qPrintable(host.error));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        QTRY_VERIFY(host.visibleTexts().contains(QStringLiteral("Authentication Error")));
        QVERIFY(host.visibleTexts().contains(QStringLiteral("Consent was refused")));
        QVERIFY(host.visibleTexts().contains(QStringLiteral("Try Again")));
        // The progress text must be gone, since a page showing both would leave the user waiting
        // after a failure.
        QVERIFY(!host.visibleTexts().contains(QStringLiteral("Completing sign in...")));
        QVERIFY(host.screenshot(QStringLiteral("callback-error")));

        QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, centreOf(host.find(QStringLiteral("tryAgain"))));
        // The address is compared without retries, so the button has to navigate during the click.
        // The empty list of opened links shows that the way back stays inside the program.
        QCOMPARE(services.router.address(), QStringLiteral("/login"));
        QVERIFY(host.openedLinks.isEmpty());
    }
};

QTEST_MAIN(TestSignInPages)
#include "tst_signin_pages.moc"
