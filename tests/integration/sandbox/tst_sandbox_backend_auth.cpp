// The backend's account endpoints of the sandbox.

#include "fixtures/sandbox_instance.h"
#include "sandbox_http.h"

#include <QJsonArray>
#include <QTest>

using namespace tarvexa::testing;

// Starts one sandbox instance and checks over HTTP how its backend answers on sign-in state,
// onboarding, mail server settings and logout. All test slots share that instance, which
// initTestCase must bring up first. Tests that change account state work on a user they create
// themselves, so one test's onboarding does not show up in another, while the demo user is only
// read. A token comes from signUp or tokenFor, goes through bearer into the request headers, and
// the JSON reply is compared field by field or as a whole.
class TestSandboxBackendAuth : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    QUrl url(const QString &path) const { return QUrl(m_sandbox.backendUrl() + path); }
    // Puts the prefix before whatever it is given without checking it, so the tests can also send
    // malformed tokens or the anon key.
    static QList<QPair<QByteArray, QByteArray>> bearer(const QByteArray &token)
    {
        return {{"Authorization", "Bearer " + token}};
    }
    // The default password is the one signUp registers with. A reply without an access_token gives
    // an empty array instead of a failure here, so a failed sign-in only shows in the caller's
    // next check.
    QByteArray tokenFor(const QString &email, const QString &password = QStringLiteral("secret-pass"))
    {
        return m_sandbox.signIn(email, password).value(QStringLiteral("access_token")).toString().toUtf8();
    }
    // A fresh user as sign-up makes it: onboarding not done, no mail server yet.
    QByteArray signUp(QString *emailOut = nullptr)
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("new"));
        // The return value carries the token alone, so a caller that must compare the address asks
        // for it through this pointer.
        if (emailOut)
            *emailOut = email;
        // Sign-up goes to the auth URL, not the backend URL, and identifies itself with the anon
        // key in an apikey header because no user token exists yet. The status is not checked: a
        // refused sign-up returns an empty token.
        const HttpReply r = httpJson("POST", QUrl(m_sandbox.authUrl() + QStringLiteral("/auth/v1/signup")),
                                     QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("secret-pass")}},
                                     {{"apikey", m_sandbox.anonKey().toUtf8()}});
        return r.json().value(QStringLiteral("access_token")).toString().toUtf8();
    }
    // The defaults form a set the backend accepts. Only the IMAP host and the password can be
    // varied, which is enough to make one server fail or both.
    QJsonObject mailSettings(const QString &imapHost = QStringLiteral("imap.sandbox.tarvexa.test"), const QString &password = QStringLiteral("app-password"))
    {
        return QJsonObject{{QStringLiteral("imap_host"), imapHost}, {QStringLiteral("imap_port"), 993},
                           {QStringLiteral("smtp_host"), QStringLiteral("smtp.sandbox.tarvexa.test")}, {QStringLiteral("smtp_port"), 587},
                           {QStringLiteral("username"), QStringLiteral("someone@example.test")}, {QStringLiteral("password"), password}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails in initTestCase, Qt Test does not run the test functions, so they
        // need no check of their own that the sandbox is up.
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void statusWithoutTokenIsNotAuthenticated()
    {
        // Being signed out is a normal answer for this endpoint: it gives 200 with a flag, where
        // the protected endpoints give 401.
        HttpReply r = httpSend("GET", url(QStringLiteral("/auth/status")));
        QCOMPARE(r.status, 200);
        // Comparing the whole object also proves that no other field is sent to a signed-out
        // caller. The extra parentheses keep the macro from splitting its arguments at the commas
        // inside the braces.
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("authenticated"), false}}));
        r = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer("not-a-token"));
        QCOMPARE(r.json().value(QStringLiteral("authenticated")).toBool(), false);
        // The anon key is accepted as apikey at sign-up, but as a bearer token it must not count
        // as a signed-in user.
        r = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(m_sandbox.anonKey().toUtf8()));
        QCOMPARE(r.json().value(QStringLiteral("authenticated")).toBool(), false);
    }

    void statusOfTheDemoUser()
    {
        const HttpReply r = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(tokenFor(m_sandbox.demoEmail(), m_sandbox.demoPassword())));
        QCOMPARE(r.status, 200);
        const QJsonObject s = r.json();
        QCOMPARE(s.value(QStringLiteral("authenticated")).toBool(), true);
        // The backend uses the email address itself as user_id.
        QCOMPARE(s.value(QStringLiteral("user_id")).toString(), m_sandbox.demoEmail());
        QCOMPARE(s.value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
        QCOMPARE(s.value(QStringLiteral("time_format")).toString(), QStringLiteral("24h"));
        QCOMPARE(s.value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        QCOMPARE(s.value(QStringLiteral("agent_language")).toString(), QStringLiteral("en"));
        QCOMPARE(s.value(QStringLiteral("timezone")).toString(), QStringLiteral("Europe/Stockholm"));
        QCOMPARE(s.value(QStringLiteral("initial_fetch_complete")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("onboarding_initial_form_complete")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("onboarding_set_new_emails_complete")).toBool(), true);
        // Checks the type, not the value: toInt() would turn a missing field into 0, while
        // isDouble() is false for it. The key doubles as the failure message, so the log tells
        // which one was wrong.
        for (const char *key : {"initial_fetch_total", "initial_fetch_progress"})
            QVERIFY2(s.value(QLatin1String(key)).isDouble(), key);
    }

    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void protectedEndpointsNeedAValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("provider-status") << QByteArray("GET") << QStringLiteral("/auth/provider-status");
        QTest::newRow("smtp test") << QByteArray("POST") << QStringLiteral("/auth/smtp/test");
        QTest::newRow("smtp connect") << QByteArray("POST") << QStringLiteral("/auth/smtp/connect");
        QTest::newRow("store tokens") << QByteArray("POST") << QStringLiteral("/auth/store-provider-tokens");
        QTest::newRow("defaults") << QByteArray("GET") << QStringLiteral("/auth/defaults");
        QTest::newRow("initial form") << QByteArray("POST") << QStringLiteral("/auth/complete-initial-form");
        QTest::newRow("onboarding") << QByteArray("POST") << QStringLiteral("/auth/complete-onboarding");
        QTest::newRow("heartbeat") << QByteArray("POST") << QStringLiteral("/activity/heartbeat");
    }

    void protectedEndpointsNeedAValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // No body or query is sent, not even to endpoints that require one, so the 401 has to come
        // before any check of the input.
        HttpReply r = httpSend(method, url(path));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not authenticated")}}));
        // Has the three dot-separated parts of a JWT, so a check that looks only at the header's
        // presence or the token's shape would let it through.
        r = httpSend(method, url(path), {}, bearer("eyJhbGciOiJIUzI1NiJ9.e30.invalid"));
        QCOMPARE(r.status, 401);
    }

    // One user is taken through the steps in order, and each step is confirmed by a separate GET,
    // which shows that the change was kept and not just echoed in the reply.
    void newUserGoesThroughOnboarding()
    {
        QString email;
        const QByteArray token = signUp(&email);
        // Stops here if sign-up failed; otherwise the empty token would surface below as
        // misleading mismatches in the status fields.
        QVERIFY(!token.isEmpty());
        QJsonObject s = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(token)).json();
        QCOMPARE(s.value(QStringLiteral("user_id")).toString(), email);
        QCOMPARE(s.value(QStringLiteral("onboarding_initial_form_complete")).toBool(), false);
        QCOMPARE(s.value(QStringLiteral("onboarding_set_new_emails_complete")).toBool(), false);

        HttpReply r = httpSend("GET", url(QStringLiteral("/auth/provider-status")), {}, bearer(token));
        QCOMPARE(r.status, 200);
        // The provider is already named before any server is set; only the connected flag changes
        // after the connect call below.
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("provider"), QStringLiteral("smtp")}, {QStringLiteral("connected"), false}}));
        QCOMPARE(httpSend("GET", url(QStringLiteral("/auth/defaults")), {}, bearer(token)).json().value(QStringLiteral("time_format")).toString(),
                 QStringLiteral("24h"));

        r = httpJson("POST", url(QStringLiteral("/auth/smtp/connect")), mailSettings(), bearer(token));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("success")).toBool(), true);
        QCOMPARE(httpSend("GET", url(QStringLiteral("/auth/provider-status")), {}, bearer(token)).json().value(QStringLiteral("connected")).toBool(), true);

        // The form values travel in the query string and the body stays empty. The slash in the
        // time zone is sent as %2F and must come back decoded, as Europe/London.
        r = httpSend("POST", url(QStringLiteral("/auth/complete-initial-form?time_format=12h&language=sv&theme=system&agent_language=en&timezone=Europe%2FLondon")),
                     {}, bearer(token));
        QCOMPARE(r.status, 200);
        s = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(token)).json();
        QCOMPARE(s.value(QStringLiteral("time_format")).toString(), QStringLiteral("12h"));
        QCOMPARE(s.value(QStringLiteral("language")).toString(), QStringLiteral("sv"));
        QCOMPARE(s.value(QStringLiteral("theme")).toString(), QStringLiteral("system"));
        QCOMPARE(s.value(QStringLiteral("timezone")).toString(), QStringLiteral("Europe/London"));
        QCOMPARE(s.value(QStringLiteral("onboarding_initial_form_complete")).toBool(), true);

        // 13h is neither of the accepted 12h and 24h. The 400 must name the offending parameter,
        // and it comes although this user has already completed the form.
        r = httpSend("POST", url(QStringLiteral("/auth/complete-initial-form?time_format=13h")), {}, bearer(token));
        QCOMPARE(r.status, 400);
        QVERIFY(r.json().value(QStringLiteral("detail")).toString().contains(QStringLiteral("time_format")));

        QCOMPARE(httpSend("POST", url(QStringLiteral("/auth/complete-onboarding")), {}, bearer(token)).status, 200);
        // Onboarding has two separate flags: the form set the first one, and only this last call
        // is checked to set the second.
        s = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(token)).json();
        QCOMPARE(s.value(QStringLiteral("onboarding_set_new_emails_complete")).toBool(), true);
    }

    void initialFormDefaults()
    {
        const QByteArray token = signUp();
        // Without a query the form is still accepted, and the backend fills in the values checked
        // below.
        QCOMPARE(httpSend("POST", url(QStringLiteral("/auth/complete-initial-form")), {}, bearer(token)).status, 200);
        const QJsonObject s = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(token)).json();
        QCOMPARE(s.value(QStringLiteral("time_format")).toString(), QStringLiteral("24h"));
        QCOMPARE(s.value(QStringLiteral("timezone")).toString(), QStringLiteral("auto"));
        QCOMPARE(s.value(QStringLiteral("theme")).toString(), QStringLiteral("system"));
    }

    void mailServerTest_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<bool>("imapOk");
        QTest::addColumn<bool>("smtpOk");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("sandbox servers") << mailSettings() << true << true << QStringList();
        // Only the IMAP host differs from the defaults, so SMTP still passes. The port in the
        // message is the 993 from mailSettings.
        QTest::newRow("unknown imap host") << mailSettings(QStringLiteral("imap.example.com")) << false << true
                                           << QStringList{QStringLiteral("IMAP: Connection refused (imap.example.com:993)")};
        // Both servers get the same password, so both fail. The errors are compared as a list, so
        // IMAP has to come before SMTP.
        QTest::newRow("rejected password") << mailSettings(QStringLiteral("imap.sandbox.tarvexa.test"), QStringLiteral("invalid-password"))
                                           << false << false
                                           << QStringList{QStringLiteral("IMAP: Authentication failed for someone@example.test"),
                                                          QStringLiteral("SMTP: Authentication failed for someone@example.test")};
    }

    void mailServerTest()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(bool, imapOk);
        QFETCH(bool, smtpOk);
        QFETCH(QStringList, errors);
        const HttpReply r = httpJson("POST", url(QStringLiteral("/auth/smtp/test")), settings, bearer(signUp()));
        // A failed server check is a result, not a request error: the status is 200 for every row
        // and the outcome is in the body.
        QCOMPARE(r.status, 200);
        const QJsonObject result = r.json();
        // Success needs both servers. For the unknown IMAP host that is false && true, so false.
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), imapOk && smtpOk);
        QCOMPARE(result.value(QStringLiteral("imap_ok")).toBool(), imapOk);
        QCOMPARE(result.value(QStringLiteral("smtp_ok")).toBool(), smtpOk);
        QCOMPARE(result.value(QStringLiteral("errors")).toVariant().toStringList(), errors);
    }

    void connectRefusesABadServer()
    {
        const QByteArray token = signUp();
        HttpReply r = httpJson("POST", url(QStringLiteral("/auth/smtp/connect")), mailSettings(QStringLiteral("imap.example.com")), bearer(token));
        // The same bad host that the test endpoint reports with 200 is refused here with 400, and
        // the error text moves into detail.
        QCOMPARE(r.status, 400);
        QVERIFY(r.json().value(QStringLiteral("detail")).toString().contains(QStringLiteral("IMAP: Connection refused (imap.example.com:993)")));
        QJsonObject incomplete = mailSettings();
        // A missing field is told apart from a server that fails: it gives 422, with the field
        // named in detail.
        incomplete.remove(QStringLiteral("smtp_host"));
        r = httpJson("POST", url(QStringLiteral("/auth/smtp/test")), incomplete, bearer(token));
        QCOMPARE(r.status, 422);
        QVERIFY(r.json().value(QStringLiteral("detail")).toString().contains(QStringLiteral("smtp_host")));
    }

    void providerTokensAreStored()
    {
        const QByteArray token = signUp();
        // An empty object lacks the tokens. This refusal carries success and error fields, not the
        // detail field used by the other endpoints.
        HttpReply r = httpJson("POST", url(QStringLiteral("/auth/store-provider-tokens")), QJsonObject(), bearer(token));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().value(QStringLiteral("success")).toBool(), false);
        QVERIFY(!r.json().value(QStringLiteral("error")).toString().isEmpty());
        r = httpJson("POST", url(QStringLiteral("/auth/store-provider-tokens")),
                     QJsonObject{{QStringLiteral("provider_token"), QStringLiteral("ya29.abc")}, {QStringLiteral("provider_refresh_token"), QStringLiteral("1//0xyz")}},
                     bearer(token));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("success")).toBool(), true);
    }

    void heartbeatAndLogout()
    {
        const QByteArray token = signUp();
        const HttpReply r = httpJson("POST", url(QStringLiteral("/activity/heartbeat")), QJsonObject{{QStringLiteral("activity_type"), QStringLiteral("app_open")}},
                                     bearer(token));
        QCOMPARE(r.status, 200);
        // Logout comes after the auth sign-out, without a token, and still succeeds.
        QCOMPARE(httpSend("POST", url(QStringLiteral("/auth/logout"))).status, 200);
        // A request that does carry a token gets the same answer.
        QCOMPARE(httpSend("POST", url(QStringLiteral("/auth/logout")), {}, bearer(token)).status, 200);
    }

    void controlCreatedUsersHaveMail()
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("demo"));
        // The password must equal the default of tokenFor, because the sign-ins below leave it
        // out.
        const QJsonObject created = m_sandbox.createUser(email, QStringLiteral("secret-pass"));
        QCOMPARE(created.value(QStringLiteral("emails")).toInt(), 150);
        const QJsonObject s = httpSend("GET", url(QStringLiteral("/auth/status")), {}, bearer(tokenFor(email))).json();
        QCOMPARE(s.value(QStringLiteral("authenticated")).toBool(), true);
        // The backend's total has to match the 150 messages that createUser reported.
        QCOMPARE(s.value(QStringLiteral("initial_fetch_total")).toInt(), 150);
        // Connected without any call to the connect endpoint, unlike a user from signUp, who
        // starts out unconnected.
        QCOMPARE(httpSend("GET", url(QStringLiteral("/auth/provider-status")), {}, bearer(tokenFor(email))).json().value(QStringLiteral("connected")).toBool(),
                 true);
    }

    void unknownPathsAnswerNotFound()
    {
        // Sent without a token on purpose to see 404 and not 401: an unknown path is reported as
        // such even to a signed-out caller.
        const HttpReply r = httpSend("GET", url(QStringLiteral("/no/such/endpoint")));
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().value(QStringLiteral("detail")).toString(), QStringLiteral("Not Found"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSandboxBackendAuth)
#include "tst_sandbox_backend_auth.moc"
