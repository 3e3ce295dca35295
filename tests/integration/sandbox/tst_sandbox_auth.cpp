// The sandbox's GoTrue-compatible auth service over real sockets.

#include "fixtures/sandbox_instance.h"
#include "sandbox_http.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QTest>
#include <QUrlQuery>

using namespace tarvexa::testing;

namespace {

// Unpadded URL-safe Base64 is the form that both JWT segments and S256 challenges take. Encoding
// and decoding share this one constant, so the two directions cannot drift apart.
constexpr auto kB64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Sent as X-Supabase-Api-Version. Its presence decides which JSON shape an auth error takes, and
// the wrong-password test expects the same value back in the reply headers.
const QByteArray kVersion = QByteArrayLiteral("2024-01-01");

// The raw 32-byte digest is encoded, not its hex text, which gives 43 characters without padding.
// The exchange step later sends the plain verifier for the service to compare against this value.
QByteArray pkceChallenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kB64Url);
}

} // namespace

// Drives one running sandbox through its HTTP interface, from sign-up and password sign-in to
// refresh, logout and provider sign-in. That sandbox is started once and shared by the tests, so
// init() puts the switches and the token clock back before each function and data row. Accounts
// are mostly kept apart by unique addresses instead of being cleaned up. A typical test creates a
// user, trades the password for a session with passwordGrant(), then feeds the tokens to
// refreshGrant() or getUser(). The provider tests go through oauth() and exchange the code found
// in the final redirect.
class TestSandboxAuth : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // newUser() registers accounts with this password, so a test signs in by passing the returned
    // address and this field to passwordGrant().
    QString m_password = QStringLiteral("correct-horse");

    // Plain concatenation: the path must start with a slash, and values in its query must already
    // be percent-encoded by the caller.
    QUrl url(const QString &path) const { return QUrl(m_sandbox.authUrl() + path); }
    // The apikey header carries the anon key in every case. A bearer replaces only the
    // Authorization value, which otherwise falls back to the anon key as well. A request with no
    // Authorization header therefore has to be built by hand.
    QList<QPair<QByteArray, QByteArray>> apiHeaders(bool versioned = true, const QByteArray &bearer = {}) const
    {
        QList<QPair<QByteArray, QByteArray>> h{{"apikey", m_sandbox.anonKey().toUtf8()},
                                               {"Authorization", "Bearer " + (bearer.isEmpty() ? m_sandbox.anonKey().toUtf8() : bearer)}};
        if (versioned)
            h.append({"X-Supabase-Api-Version", kVersion});
        return h;
    }
    // With versioned set to false the version header is left out, and a failure comes back in the
    // other error shape, with a numeric code.
    HttpReply passwordGrant(const QString &email, const QString &password, bool versioned = true)
    {
        return httpJson("POST", url(QStringLiteral("/auth/v1/token?grant_type=password")),
                        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                                    {QStringLiteral("gotrue_meta_security"), QJsonObject()}},
                        apiHeaders(versioned));
    }
    // Sends only the refresh token as proof; Authorization holds the anon key. It therefore works
    // just as well when the access token has expired.
    HttpReply refreshGrant(const QString &token)
    {
        return httpJson("POST", url(QStringLiteral("/auth/v1/token?grant_type=refresh_token")),
                        QJsonObject{{QStringLiteral("refresh_token"), token}}, apiHeaders());
    }
    // The apikey stays valid whatever token is passed, so a refusal here concerns the bearer and
    // not the gateway's key check.
    HttpReply getUser(const QByteArray &token)
    {
        return httpSend("GET", url(QStringLiteral("/auth/v1/user")), {}, apiHeaders(true, token));
    }
    // A failed creation is only logged and the address is returned regardless, so the failure
    // shows up as a refused sign-in in the calling test, with the warning just before it.
    QString newUser()
    {
        const QString email = SandboxInstance::uniqueEmail();
        const QJsonObject created = m_sandbox.createUser(email, m_password, QStringLiteral("empty"));
        if (created.isEmpty())
            qWarning() << m_sandbox.errorString();
        return email;
    }
    // Signs a token with the sandbox's own secret (read from its data dir), e.g. an expired one.
    QByteArray mint(const QJsonObject &claims) const
    {
        // The secret is read from the data directory of the running instance, so minted tokens
        // verify there and a test can alter a single claim without breaking the signature.
        QFile f(m_sandbox.dataDir() + QStringLiteral("/secrets.json"));
        f.open(QIODevice::ReadOnly);
        // The file holds the secret as Base64 text. The HMAC key is the decoded bytes; signing
        // with the text itself would give a signature that does not match.
        const QByteArray secret = QByteArray::fromBase64(QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("jwt_secret")).toString().toLatin1());
        // A JWT signature covers the encoded text "header.payload", so this exact byte string has
        // to be both signed and sent. Compact JSON keeps whitespace out of it.
        const QByteArray input = QJsonDocument(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}})
                                     .toJson(QJsonDocument::Compact).toBase64(kB64Url)
                                 + '.' + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64Url);
        return input + '.' + QMessageAuthenticationCode::hash(input, secret, QCryptographicHash::Sha256).toBase64(kB64Url);
    }
    // Decodes the middle of the three dot-separated segments without checking the signature. Text
    // that is not a JWT gives an empty object, so comparisons on its claims fail instead of
    // crashing.
    static QJsonObject claimsOf(const QString &jwt)
    {
        return QJsonDocument::fromJson(QByteArray::fromBase64(jwt.section(QLatin1Char('.'), 1, 1).toLatin1(), kB64Url)).object();
    }
    // Runs /authorize → consent → decision and returns the final redirect.
    HttpReply oauth(const QString &provider, const QString &query, const QString &email, const QString &decision = QStringLiteral("allow"))
    {
        // The query is appended after the provider and must start with "&". No apikey header is
        // sent on this path, in contrast to the token requests. A step that does not answer as
        // expected returns its own reply, so the caller's status check fails on the reply that
        // stopped the flow.
        const HttpReply start = httpSend("GET", url(QStringLiteral("/auth/v1/authorize?provider=") + provider + query));
        if (start.status != 302)
            return start;
        const QUrl consent = start.location();
        const HttpReply page = httpSend("GET", consent);
        // The decision field is the sign that the consent form was really rendered. A 200 page
        // without it goes back to the caller, whose check for 302 then fails.
        if (page.status != 200 || !page.body.contains("name=\"decision\""))
            return page;
        // The state value links the decision to the authorize request that began the flow, so it
        // has to be taken from this consent URL and cannot be made up.
        const QString state = QUrlQuery(consent).queryItemValue(QStringLiteral("state"));
        QUrl decide(m_sandbox.authUrl() + QStringLiteral("/auth/v1/sandbox-provider/%1/decision").arg(provider));
        // The three-argument arg() fills its markers in one pass, so a "%40" in the encoded
        // address is not mistaken for a marker. Encoding also turns a plus sign in the address
        // into "%2B", while the plus in the name is meant to be read as a space.
        decide.setQuery(QStringLiteral("state=%1&decision=%2&email=%3&name=Alex+Morgan")
                            .arg(state, decision, QString::fromLatin1(QUrl::toPercentEncoding(email))));
        // Redirects are not followed, so nothing has to listen at the callback address. The code
        // or the error is read from the Location header of this reply.
        return httpSend("GET", decide);
    }

private Q_SLOTS:
    // If this check fails, Qt Test runs none of the test functions, so a sandbox that did not
    // start is reported once, with its own error text.
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    // Qt Test calls this before each test function and again before each data row. A test may
    // therefore change a switch or the clock and leave it that way, but a new switch used by a
    // test needs its default added here.
    void init()
    {
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("require_email_confirmation"), false));
        // Several tests count on this lifetime: the sign-up test expects 3600 in expires_in, and
        // the token clock rows are worked out from it.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("access_token_lifetime_seconds"), 3600));
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("oauth_omit_email"), false));
        // With no reuse window, a consumed refresh token is refused at once, which the single-use
        // test relies on.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("refresh_token_reuse_interval_seconds"), 0));
        QVERIFY(m_sandbox.setTokenClockOffset(0));
    }

    // Builds its requests without apiHeaders() to cover a missing key, an unknown key and a key in
    // the query string. The first two share status 401 and differ only in the message.
    void gatewayChecksTheApiKey()
    {
        HttpReply r = httpSend("GET", url(QStringLiteral("/auth/v1/settings")));
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("No API key found in request"));
        r = httpSend("GET", url(QStringLiteral("/auth/v1/settings")), {}, {{"apikey", "sb_publishable_wrong"}});
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Invalid API key"));
        // The anon key is accepted as a query parameter too, with no headers at all.
        r = httpSend("GET", url(QStringLiteral("/auth/v1/settings?apikey=") + m_sandbox.anonKey()));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("external")).toObject().value(QStringLiteral("google")).toBool(), true);
        // This follows from init(), which turned the email confirmation requirement off.
        QCOMPARE(r.json().value(QStringLiteral("mailer_autoconfirm")).toBool(), true);
    }

    // With confirmation off, sign-up answers a complete session. The test first checks the session
    // JSON, then that the claims inside the access token agree with it, then that the address
    // cannot be registered twice.
    void signUpWithoutConfirmationSignsIn()
    {
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("signup"));
        const HttpReply r = httpJson("POST", url(QStringLiteral("/auth/v1/signup")),
                                     QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("s3cret-pass")},
                                                 {QStringLiteral("data"), QJsonObject()}},
                                     apiHeaders());
        QCOMPARE(r.status, 200);
        const QJsonObject session = r.json();
        QVERIFY(!session.value(QStringLiteral("access_token")).toString().isEmpty());
        QVERIFY(!session.value(QStringLiteral("refresh_token")).toString().isEmpty());
        QCOMPARE(session.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
        QCOMPARE(session.value(QStringLiteral("expires_in")).toInt(), 3600);
        // The expected time is computed after the reply arrived, from the test's own clock, so up
        // to 30 seconds of difference are allowed.
        QVERIFY(qAbs(session.value(QStringLiteral("expires_at")).toInteger() - (QDateTime::currentSecsSinceEpoch() + 3600)) < 30);
        const QJsonObject user = session.value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("email")).toString(), email);
        QCOMPARE(user.value(QStringLiteral("aud")).toString(), QStringLiteral("authenticated"));
        QCOMPARE(user.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider")).toString(), QStringLiteral("email"));
        QCOMPARE(user.value(QStringLiteral("identities")).toArray().size(), 1);
        QVERIFY(user.contains(QStringLiteral("email_confirmed_at")));

        const QJsonObject claims = claimsOf(session.value(QStringLiteral("access_token")).toString());
        // The subject claim must be the id of the user in the same reply; this is what ties the
        // token to the account.
        QCOMPARE(claims.value(QStringLiteral("sub")).toString(), user.value(QStringLiteral("id")).toString());
        QCOMPARE(claims.value(QStringLiteral("email")).toString(), email);
        QCOMPARE(claims.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
        QCOMPARE(claims.value(QStringLiteral("aal")).toString(), QStringLiteral("aal1"));
        QCOMPARE(claims.value(QStringLiteral("iss")).toString(), m_sandbox.authUrl() + QStringLiteral("/auth/v1"));
        QCOMPARE(claims.value(QStringLiteral("amr")).toArray().first().toObject().value(QStringLiteral("method")).toString(), QStringLiteral("password"));
        QVERIFY(!claims.value(QStringLiteral("session_id")).toString().isEmpty());

        // Registering again while autoconfirm is on: 422 user_already_exists.
        const HttpReply again = httpJson("POST", url(QStringLiteral("/auth/v1/signup")),
                                         QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("s3cret-pass")}},
                                         apiHeaders());
        QCOMPARE(again.status, 422);
        QCOMPARE(again.json().value(QStringLiteral("code")).toString(), QStringLiteral("user_already_exists"));
    }

    // With confirmation on, the reply is the user object itself at the top level, without a
    // session around it. The same sign-up body is sent twice, before and after confirmation, and
    // the two answers are told apart by their identities.
    void signUpWithConfirmationAnswersABareUser()
    {
        // Has to precede the sign-up, because init() has just switched confirmation off.
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("require_email_confirmation"), true));
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("confirm"));
        const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("s3cret-pass")}};
        const HttpReply r = httpJson("POST", url(QStringLiteral("/auth/v1/signup")), body, apiHeaders());
        QCOMPARE(r.status, 200);
        const QJsonObject user = r.json();
        QVERIFY(!user.contains(QStringLiteral("access_token")));
        QCOMPARE(user.value(QStringLiteral("email")).toString(), email);
        QVERIFY(user.contains(QStringLiteral("confirmation_sent_at")));
        QVERIFY(!user.contains(QStringLiteral("email_confirmed_at")));
        // One identity marks a real new account. The repeated sign-up further down answers with
        // none, and a client can tell the cases apart by this count.
        QCOMPARE(user.value(QStringLiteral("identities")).toArray().size(), 1);

        // The password is correct, so the refusal can only come from the missing confirmation.
        const HttpReply blocked = passwordGrant(email, QStringLiteral("s3cret-pass"));
        QCOMPARE(blocked.status, 400);
        QCOMPARE(blocked.json().value(QStringLiteral("code")).toString(), QStringLiteral("email_not_confirmed"));

        // Confirmed through the control endpoint, the user can sign in; a new sign-up for the
        // address answers a sanitised fake user with no identities.
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/users/confirm"), QJsonObject{{QStringLiteral("email"), email}}, &status);
        QCOMPARE(status, 200);
        QCOMPARE(passwordGrant(email, QStringLiteral("s3cret-pass")).status, 200);
        const HttpReply fake = httpJson("POST", url(QStringLiteral("/auth/v1/signup")), body, apiHeaders());
        QCOMPARE(fake.status, 200);
        QCOMPARE(fake.json().value(QStringLiteral("identities")).toArray().size(), 0);
        // The id differs from the stored one, so the reply does not expose the existing account's
        // record.
        QVERIFY(fake.json().value(QStringLiteral("id")).toString() != user.value(QStringLiteral("id")).toString());
        QVERIFY(!fake.json().contains(QStringLiteral("access_token")));
    }

    // Each request has one fault only: first a five-character password with a well-formed address,
    // then a malformed address with an acceptable password. They also differ in status, 422
    // against 400.
    void signUpValidation()
    {
        HttpReply r = httpJson("POST", url(QStringLiteral("/auth/v1/signup")),
                               QJsonObject{{QStringLiteral("email"), QStringLiteral("short@example.test")}, {QStringLiteral("password"), QStringLiteral("12345")}},
                               apiHeaders());
        QCOMPARE(r.status, 422);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("weak_password"));
        QCOMPARE(r.json().value(QStringLiteral("weak_password")).toObject().value(QStringLiteral("reasons")).toArray().first().toString(),
                 QStringLiteral("length"));
        r = httpJson("POST", url(QStringLiteral("/auth/v1/signup")),
                     QJsonObject{{QStringLiteral("email"), QStringLiteral("not-an-address")}, {QStringLiteral("password"), QStringLiteral("s3cret-pass")}},
                     apiHeaders());
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("Unable to validate email address: invalid format"));
    }

    // Sends the same wrong password with and without the version header. With it, the code is a
    // string and the text is under "message"; without it, the code is the number 400, the string
    // moves to "error_code" and the text to "msg".
    void wrongPasswordInBothErrorShapes()
    {
        const QString email = newUser();
        HttpReply r = passwordGrant(email, QStringLiteral("wrong-password"));
        QCOMPARE(r.status, 400);
        // Comparing whole objects means an additional key fails the test as well. The outer
        // parentheses are needed because the macro would otherwise split its arguments at the
        // commas inside the braces.
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("code"), QStringLiteral("invalid_credentials")},
                                        {QStringLiteral("message"), QStringLiteral("Invalid login credentials")}}));
        QCOMPARE(r.header("x-supabase-api-version"), kVersion);
        QCOMPARE(r.header("x-sb-error-code"), QByteArrayLiteral("invalid_credentials"));

        r = passwordGrant(email, QStringLiteral("wrong-password"), false);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("code"), 400},
                                        {QStringLiteral("error_code"), QStringLiteral("invalid_credentials")},
                                        {QStringLiteral("msg"), QStringLiteral("Invalid login credentials")}}));
        // The version header is echoed only to a caller that sent one.
        QVERIFY(r.header("x-supabase-api-version").isEmpty());

        // An unknown address looks exactly the same.
        r = passwordGrant(QStringLiteral("nobody@example.test"), QStringLiteral("whatever"));
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("invalid_credentials"));
        r = passwordGrant(QString(), QStringLiteral("whatever"));
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("missing email or phone"));
    }

    // Follows one session through a rotation and a replay. The order matters: the replay of token1
    // ends the session, so everything expected of a live session is checked before it.
    void refreshTokensRotateAndAreSingleUse()
    {
        const QString email = newUser();
        const QJsonObject first = passwordGrant(email, m_password).json();
        const QString token1 = first.value(QStringLiteral("refresh_token")).toString();
        QVERIFY(!token1.isEmpty());

        const HttpReply second = refreshGrant(token1);
        QCOMPARE(second.status, 200);
        const QString token2 = second.json().value(QStringLiteral("refresh_token")).toString();
        QVERIFY(!token2.isEmpty());
        QVERIFY(token2 != token1);
        // Both access tokens carry the same session_id, so a refresh continues the session and
        // does not open a new one.
        QCOMPARE(claimsOf(second.json().value(QStringLiteral("access_token")).toString()).value(QStringLiteral("session_id")),
                 claimsOf(first.value(QStringLiteral("access_token")).toString()).value(QStringLiteral("session_id")));
        QCOMPARE(second.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(), email);

        // Replaying the consumed token is refused and ends the session, so the new one dies too.
        const HttpReply replay = refreshGrant(token1);
        QCOMPARE(replay.status, 400);
        QCOMPARE(replay.json().value(QStringLiteral("code")).toString(), QStringLiteral("refresh_token_already_used"));
        QCOMPARE(replay.json().value(QStringLiteral("message")).toString(), QStringLiteral("Invalid Refresh Token: Already Used"));
        // token2 was never used, yet it is refused. The code is "not found" and not "already
        // used", because it went with its session and was not consumed.
        const HttpReply after = refreshGrant(token2);
        QCOMPARE(after.status, 400);
        QCOMPARE(after.json().value(QStringLiteral("code")).toString(), QStringLiteral("refresh_token_not_found"));

        // A token that was never issued gets the "not found" answer too.
        const HttpReply unknown = refreshGrant(QStringLiteral("doesnotexist"));
        QCOMPARE(unknown.json().value(QStringLiteral("message")).toString(), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    }

    // The counterpart to the single-use test. With a ten-second window, token1 is traded for
    // token2 and presented again straight away; the replay gets 200 and token2 once more, so a
    // client that lost the first answer can carry on.
    void reuseWindowReturnsTheCurrentToken()
    {
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("refresh_token_reuse_interval_seconds"), 10));
        const QString email = newUser();
        const QString token1 = passwordGrant(email, m_password).json().value(QStringLiteral("refresh_token")).toString();
        const QString token2 = refreshGrant(token1).json().value(QStringLiteral("refresh_token")).toString();
        const HttpReply replay = refreshGrant(token1);
        QCOMPARE(replay.status, 200);
        // Equality with token2 shows that the replay did not rotate the session a second time.
        QCOMPARE(replay.json().value(QStringLiteral("refresh_token")).toString(), token2);
    }

    // Starts from a token that works, then covers an absent header, a token without a user, an
    // expired one and one with a damaged signature. An absent header gives 401, while a token that
    // is present but refused gives 403.
    void userEndpointChecksTheBearer()
    {
        const QString email = newUser();
        const QByteArray access = passwordGrant(email, m_password).json().value(QStringLiteral("access_token")).toString().toUtf8();
        HttpReply r = getUser(access);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("email")).toString(), email);

        // The headers are written out because apiHeaders() would fill Authorization with the anon
        // key.
        r = httpSend("GET", url(QStringLiteral("/auth/v1/user")), {}, {{"apikey", m_sandbox.anonKey().toUtf8()}, {"X-Supabase-Api-Version", kVersion}});
        QCOMPARE(r.status, 401);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("no_authorization"));

        r = getUser(m_sandbox.anonKey().toUtf8()); // the anon key is not a user token
        QCOMPARE(r.status, 403);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("bad_jwt"));
        // The complaint is about the missing subject and not the signature, so the anon key is
        // read as a token that names no user.
        QCOMPARE(r.json().value(QStringLiteral("message")).toString(), QStringLiteral("invalid claim: missing sub claim"));

        // Only the expiry is changed in otherwise genuine claims, and the result is signed again
        // with the right secret. Expiry is therefore the only ground left for the refusal.
        QJsonObject claims = claimsOf(QString::fromUtf8(access));
        claims.insert(QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() - 10);
        r = getUser(mint(claims));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("bad_jwt"));
        QVERIFY(r.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("token is expired")));

        // Header and payload stay as issued, so the claims are still good and only the signature
        // check can refuse the token.
        r = getUser(access.left(access.size() - 3) + "abc"); // broken signature
        QCOMPARE(r.status, 403);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("bad_jwt"));
    }

    // The lifetime is 3600 seconds, so a row's token ends at issuedAt + 3600 and is refused when
    // usedAt lies beyond that. For example, -3660 + 3600 = -60 is already past at offset 0, while
    // 0 + 3600 is still ahead of 3500.
    void tokenClockIssuesAndChecks_data()
    {
        QTest::addColumn<qint64>("issuedAt");   // token clock offset at sign-in, seconds
        QTest::addColumn<qint64>("usedAt");     // offset when the token is presented
        QTest::addColumn<int>("status");

        QTest::newRow("issued on a clock set back, used now") << qint64(-3660) << qint64(0) << 403;
        QTest::newRow("clock moved past the end") << qint64(0) << qint64(3601) << 403;
        QTest::newRow("clock moved short of the end") << qint64(0) << qint64(3500) << 200;
        // The token's issue time lies an hour in the future when it is presented, and it is
        // accepted all the same; it ends at 7200.
        QTest::newRow("issued an hour on, used now") << qint64(3600) << qint64(0) << 200;
        // The end is again 3600 + 3600 = 7200, so 7201 is just past it.
        QTest::newRow("issued an hour on, used two hours on") << qint64(3600) << qint64(7201) << 403;
    }

    // Signs in at one clock offset and presents the token at another, so expiry is tested without
    // waiting. Each row also checks that an expired access token leaves its session renewable.
    void tokenClockIssuesAndChecks()
    {
        QFETCH(qint64, issuedAt);
        QFETCH(qint64, usedAt);
        QFETCH(int, status);
        const QString email = newUser();
        QVERIFY(m_sandbox.setTokenClockOffset(issuedAt));
        const QJsonObject session = passwordGrant(email, m_password).json();
        // Works from real time plus the offset. The tolerance of two seconds below covers the time
        // spent on the request.
        const qint64 expected = QDateTime::currentSecsSinceEpoch() + issuedAt + 3600;
        QVERIFY(qAbs(session.value(QStringLiteral("expires_at")).toInteger() - expected) <= 2);
        const QJsonObject claims = claimsOf(session.value(QStringLiteral("access_token")).toString());
        // Compared exactly, since the claim and the session field describe the same moment of
        // expiry.
        QCOMPARE(claims.value(QStringLiteral("exp")).toInteger(), session.value(QStringLiteral("expires_at")).toInteger());

        // The clock is moved only after sign-in, so the token keeps the expiry it was issued with.
        QVERIFY(m_sandbox.setTokenClockOffset(usedAt));
        const HttpReply r = getUser(session.value(QStringLiteral("access_token")).toString().toUtf8());
        QCOMPARE(r.status, status);
        // The status alone is not enough: a bad signature or a missing subject also answers 403,
        // so the message has to name expiry.
        if (status == 403)
            QVERIFY(r.json().value(QStringLiteral("message")).toString().contains(QStringLiteral("token is expired")));
        // The session itself lives on: its refresh token still renews it.
        QVERIFY(m_sandbox.setTokenClockOffset(0));
        // With the clock back at zero, the renewed access token has a full lifetime ahead of it
        // and must be accepted whatever the row did to the first one.
        const HttpReply renewed = refreshGrant(session.value(QStringLiteral("refresh_token")).toString());
        QCOMPARE(renewed.status, 200);
        QCOMPARE(getUser(renewed.json().value(QStringLiteral("access_token")).toString().toUtf8()).status, 200);
    }

    // The only accepted row uses a negative offset, so setting the clock back is covered too.
    void tokenClockControlChecksItsInput_data()
    {
        QTest::addColumn<QJsonValue>("offset");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("status");

        QTest::newRow("whole seconds") << QJsonValue(-120) << true << 200;
        QTest::newRow("fraction") << QJsonValue(1.5) << true << 400;
        QTest::newRow("text") << QJsonValue(QStringLiteral("60")) << true << 400;
        // An undefined value marks the row in which the test leaves the key out of the body
        // altogether.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true << 400;
        // Comes to 4000 days, a little more than ten years of 365 days, so the range is exceeded
        // by a modest amount.
        QTest::newRow("beyond ten years") << QJsonValue(400.0 * 24 * 3600 * 10) << true << 400;
        // The offset itself is valid, so the missing control token is the only reason for the 403.
        QTest::newRow("no control token") << QJsonValue(60) << false << 403;
    }

    // Posts an offset, then reads the clock back with a separate request, so the check covers the
    // stored state and not only the answer.
    void tokenClockControlChecksItsInput()
    {
        QFETCH(QJsonValue, offset);
        QFETCH(bool, control);
        QFETCH(int, status);
        QJsonObject body;
        if (!offset.isUndefined())
            body.insert(QStringLiteral("offset_seconds"), offset);
        int answered = 0;
        const QJsonObject answer = m_sandbox.request("POST", QStringLiteral("/__sandbox/clock"), body, &answered, control);
        QCOMPARE(answered, status);
        const QJsonObject state = m_sandbox.request("GET", QStringLiteral("/__sandbox/clock"));
        // A refused offset must leave the clock at the zero that init() set. The rows with 1.5 and
        // "60" thus also show that nothing is rounded or converted and then kept.
        QCOMPARE(state.value(QStringLiteral("offset_seconds")).toInteger(), status == 200 ? offset.toInteger() : 0);
        // The reported time must equal real time plus the offset: with -120 it lies two minutes
        // behind the test's own clock, give or take two seconds.
        QVERIFY(qAbs(state.value(QStringLiteral("now")).toInteger()
                     - (QDateTime::currentSecsSinceEpoch() + state.value(QStringLiteral("offset_seconds")).toInteger())) <= 2);
        if (status == 200)
            QCOMPARE(answer.value(QStringLiteral("offset_seconds")), state.value(QStringLiteral("offset_seconds")));
        else
            QVERIFY(!answer.value(QStringLiteral("detail")).toString().isEmpty());
    }

    // The switch is set before sign-in so that the new token is issued under it. The difference
    // between exp and iat is exact, because both come from the same token and the test's clock
    // plays no part.
    void tokenLifetimeFollowsTheSwitch()
    {
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("access_token_lifetime_seconds"), 90));
        const QJsonObject session = passwordGrant(newUser(), m_password).json();
        QCOMPARE(session.value(QStringLiteral("expires_in")).toInt(), 90);
        const QJsonObject claims = claimsOf(session.value(QStringLiteral("access_token")).toString());
        QCOMPARE(claims.value(QStringLiteral("exp")).toInteger() - claims.value(QStringLiteral("iat")).toInteger(), 90);
    }

    // Opens two sessions for one user, so that ending the first can be seen to leave the second
    // alone.
    void logoutEndsTheSession()
    {
        const QString email = newUser();
        const QJsonObject a = passwordGrant(email, m_password).json();
        const QJsonObject b = passwordGrant(email, m_password).json();
        const QByteArray accessA = a.value(QStringLiteral("access_token")).toString().toUtf8();

        // An unknown scope is refused without ending anything: the next request uses the same
        // access token and succeeds.
        HttpReply r = httpSend("POST", url(QStringLiteral("/auth/v1/logout?scope=bogus")), {}, apiHeaders(true, accessA));
        QCOMPARE(r.status, 400);
        r = httpSend("POST", url(QStringLiteral("/auth/v1/logout?scope=local")), {}, apiHeaders(true, accessA));
        QCOMPARE(r.status, 204);
        QVERIFY(r.body.isEmpty());
        QCOMPARE(refreshGrant(a.value(QStringLiteral("refresh_token")).toString()).status, 400);
        // The access token has not expired, so this answer shows that the user endpoint also looks
        // up the session and does not stop at signature and expiry.
        QCOMPARE(getUser(accessA).json().value(QStringLiteral("code")).toString(), QStringLiteral("session_not_found"));
        // The other session survives a local sign-out and ends with a global one.
        const QByteArray accessB = b.value(QStringLiteral("access_token")).toString().toUtf8();
        QCOMPARE(getUser(accessB).status, 200);
        QCOMPARE(httpSend("POST", url(QStringLiteral("/auth/v1/logout")), {}, apiHeaders(true, accessB)).status, 204);
        QCOMPARE(refreshGrant(b.value(QStringLiteral("refresh_token")).toString()).status, 400);
    }

    // The upper-case row shows that the method name is matched without regard to case.
    void pkceAuthorizeAndExchange_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("s256") << QStringLiteral("s256");
        QTest::newRow("S256 upper case") << QStringLiteral("S256");
        QTest::newRow("plain") << QStringLiteral("plain");
    }

    // Runs authorize, consent, decision and exchange for each challenge method. The exchanges are
    // ordered so that one code is first tried with a wrong verifier, then redeemed, then replayed.
    void pkceAuthorizeAndExchange()
    {
        QFETCH(QString, method);
        const QByteArray verifier = QByteArray("d34a7bf8").repeated(14); // 112 characters, like auth-js
        // With "plain" the challenge is the verifier itself; otherwise it is the digest from
        // pkceChallenge().
        const QByteArray challenge = method.toLower() == QLatin1String("plain") ? verifier : pkceChallenge(verifier);
        const QString email = SandboxInstance::uniqueEmail(QStringLiteral("google"));
        // All four values go in through a single arg() call. In chained calls, sequences such as
        // "%20" or "%3A" in a value already inserted could be taken for markers. The callback is
        // encoded as a whole, so its own "?s=" stays part of redirect_to.
        const QString query = QStringLiteral("&redirect_to=%1&scopes=%2&code_challenge=%3&code_challenge_method=%4&access_type=offline&prompt=consent")
                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("http://127.0.0.1:53682/callback?s=N0NCE"))),
                                       QStringLiteral("email%20https%3A%2F%2Fmail.google.com%2F"), QString::fromLatin1(challenge), method);

        // This first request exists only to inspect the consent URL and is never decided. oauth()
        // below begins a separate flow with the same query.
        const HttpReply start = httpSend("GET", url(QStringLiteral("/auth/v1/authorize?provider=google") + query));
        QCOMPARE(start.status, 302);
        const QUrl consent = start.location();
        QVERIFY2(consent.path().endsWith(QStringLiteral("/google/consent")), qPrintable(consent.toString()));
        QCOMPARE(QUrlQuery(consent).queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
        // The provider's page gets access_type but not the challenge, which stays with the auth
        // service for the later exchange.
        QVERIFY(!QUrlQuery(consent).hasQueryItem(QStringLiteral("code_challenge")));

        const HttpReply done = oauth(QStringLiteral("google"), query, email);
        QCOMPARE(done.status, 302);
        const QUrl back = done.location();
        QCOMPARE(back.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(back.port(), 53682);
        QCOMPARE(back.path(), QStringLiteral("/callback"));
        const QUrlQuery backQuery(back);
        // The parameter that was already in the callback URL must survive next to the added code,
        // since a client may use it to match the answer to its request.
        QCOMPARE(backQuery.queryItemValue(QStringLiteral("s")), QStringLiteral("N0NCE"));
        const QString code = backQuery.queryItemValue(QStringLiteral("code"));
        QCOMPARE(code.size(), 36);

        const QUrl exchange = url(QStringLiteral("/auth/v1/token?grant_type=pkce"));
        // A wrong verifier is refused but does not use up the code; the very next request redeems
        // the same code.
        HttpReply r = httpJson("POST", exchange, QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), QStringLiteral("wrong")}}, apiHeaders());
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("bad_code_verifier"));

        r = httpJson("POST", exchange, QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}}, apiHeaders());
        QCOMPARE(r.status, 200);
        const QJsonObject session = r.json();
        QVERIFY(session.value(QStringLiteral("provider_token")).toString().startsWith(QStringLiteral("ya29.")));
        // Present because the query asked for access_type=offline.
        QVERIFY(!session.value(QStringLiteral("provider_refresh_token")).toString().isEmpty());
        const QJsonObject user = session.value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("email")).toString(), email);
        QCOMPARE(user.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider")).toString(), QStringLiteral("google"));
        // This is the name oauth() sends with the decision, with its plus sign read as a space.
        QCOMPARE(user.value(QStringLiteral("user_metadata")).toObject().value(QStringLiteral("full_name")).toString(), QStringLiteral("Alex Morgan"));

        // The code is single-use.
        r = httpJson("POST", exchange, QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}}, apiHeaders());
        // A redeemed code is answered as unknown, with 404, while the empty fields in the request
        // after it fail validation with 400 before any lookup matters.
        QCOMPARE(r.status, 404);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("flow_state_not_found"));
        r = httpJson("POST", exchange, QJsonObject{{QStringLiteral("auth_code"), QString()}, {QStringLiteral("code_verifier"), QString()}}, apiHeaders());
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().value(QStringLiteral("code")).toString(), QStringLiteral("validation_failed"));
    }

    // An address is still sent with the decision, but with the switch on it must not reach the
    // user record. Sign-in has to succeed without it.
    void microsoftWithoutEmail()
    {
        QVERIFY(m_sandbox.setSwitch(QStringLiteral("oauth_omit_email"), true));
        const QByteArray verifier(64, 'v');
        // A single arg() call fills only the lowest-numbered marker, here "%1", so "%2F", "%3A"
        // and "%20" in the text stay as they are. A second chained arg() would overwrite the "%2F"
        // sequences.
        const QString query = QStringLiteral("&redirect_to=http%3A%2F%2F127.0.0.1%3A4000%2Fcb&scopes=email%20offline_access&code_challenge=%1&code_challenge_method=s256")
                                  .arg(QString::fromLatin1(pkceChallenge(verifier)));
        const HttpReply done = oauth(QStringLiteral("azure"), query, SandboxInstance::uniqueEmail(QStringLiteral("ms")));
        QCOMPARE(done.status, 302);
        const QString code = QUrlQuery(done.location()).queryItemValue(QStringLiteral("code"));
        const HttpReply r = httpJson("POST", url(QStringLiteral("/auth/v1/token?grant_type=pkce")),
                                     QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}},
                                     apiHeaders());
        QCOMPARE(r.status, 200);
        const QJsonObject user = r.json().value(QStringLiteral("user")).toObject();
        // Passes for an empty address and for an absent key alike. The check on user_metadata
        // below is stricter and does not allow the key at all.
        QCOMPARE(user.value(QStringLiteral("email")).toString(), QString());
        QCOMPARE(user.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider")).toString(), QStringLiteral("azure"));
        QVERIFY(!user.value(QStringLiteral("user_metadata")).toObject().contains(QStringLiteral("email")));
        QVERIFY(!r.json().value(QStringLiteral("provider_refresh_token")).toString().isEmpty()); // offline_access
    }

    // The query has no code_challenge, and that selects this flow: tokens come back directly and
    // there is no code to exchange.
    void implicitFlowPutsTokensInTheFragment()
    {
        const HttpReply done = oauth(QStringLiteral("google"), QStringLiteral("&redirect_to=http%3A%2F%2F127.0.0.1%3A4001%2Fcb"),
                                     SandboxInstance::uniqueEmail(QStringLiteral("implicit")));
        QCOMPARE(done.status, 302);
        const QUrl back = done.location();
        // Browsers do not send the fragment to the server, so the tokens must be there and nowhere
        // in the query.
        QVERIFY(back.query().isEmpty());
        // The fragment is split while still encoded, so an escaped "&" or "=" inside a value
        // cannot produce a false key. The comparison that follows also fixes the order of the
        // keys.
        const QStringList keys = [&] {
            QStringList k;
            for (const QString &part : back.fragment(QUrl::FullyEncoded).split(QLatin1Char('&')))
                k.append(part.section(QLatin1Char('='), 0, 0));
            return k;
        }();
        QCOMPARE(keys, (QStringList{QStringLiteral("access_token"), QStringLiteral("expires_at"), QStringLiteral("expires_in"),
                                    QStringLiteral("provider_token"), QStringLiteral("refresh_token"), QStringLiteral("sb"),
                                    QStringLiteral("token_type")}));
        const QUrlQuery fragment(back.fragment());
        QCOMPARE(getUser(fragment.queryItemValue(QStringLiteral("access_token")).toUtf8()).status, 200);
    }

    // Passes the address as login_hint and the decision as sandbox_consent, so a test can sign in
    // through a provider without reading a form or posting a choice. oauth() is not used here.
    void scriptedConsentSkipsThePage()
    {
        // The plus sign checks the encoding on the whole route: sent unescaped, it could come back
        // as a space and the final comparison would fail.
        const QString email = QStringLiteral("first+tag@example.test");
        const QByteArray verifier = QByteArray("0123456789abcdef").repeated(4);
        // Concatenated, not arg(): "%2F" in the encoded URL would count as a placeholder.
        const QString query = QStringLiteral("?provider=google&redirect_to=http%3A%2F%2F127.0.0.1%3A4003%2Fcb&code_challenge=")
                              + QString::fromLatin1(pkceChallenge(verifier)) + QStringLiteral("&code_challenge_method=s256&login_hint=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(email)) + QStringLiteral("&sandbox_consent=allow");
        HttpReply r = httpSend("GET", url(QStringLiteral("/auth/v1/authorize") + query));
        // Follows redirects by hand while they point at the sandbox's own port, three at most. It
        // stops at the callback on port 4003, which is read but never requested. A longer chain
        // would end with a sandbox address and fail the port check.
        for (int hops = 0; hops < 3 && r.status == 302 && r.location().port() == int(m_sandbox.port()); ++hops)
            r = httpSend("GET", r.location());
        QCOMPARE(r.status, 302);
        QCOMPARE(r.location().port(), 4003);
        const QString code = QUrlQuery(r.location()).queryItemValue(QStringLiteral("code"));
        r = httpJson("POST", url(QStringLiteral("/auth/v1/token?grant_type=pkce")),
                     QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}}, apiHeaders());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(), email);
        // Without access_type=offline Google issues no refresh token.
        QVERIFY(!r.json().contains(QStringLiteral("provider_refresh_token")));
    }

    // Covers a user who refuses, a provider that is not supported, a malformed challenge and a
    // redirect target that is not allowed. Refusal is reported to the callback, whereas bad
    // parameters are answered directly with 400 and no redirect.
    void deniedConsentAndBadRequests()
    {
        HttpReply done = oauth(QStringLiteral("google"), QStringLiteral("&redirect_to=http%3A%2F%2F127.0.0.1%3A4002%2Fcb"),
                               QStringLiteral("x@example.test"), QStringLiteral("deny"));
        QCOMPARE(done.status, 302);
        QCOMPARE(QUrlQuery(done.location()).queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));
        // The error is given twice, in the query and in the fragment, so a client of either flow
        // finds it where it looks for its result.
        QVERIFY(done.location().fragment().contains(QStringLiteral("error_description=")));
        QVERIFY(done.location().fragment().endsWith(QStringLiteral("sb=")));

        // Sent without the version header, so the error has the numeric code together with
        // "error_code" and "msg".
        HttpReply r = httpSend("GET", url(QStringLiteral("/auth/v1/authorize?provider=github")));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.json().value(QStringLiteral("error_code")).toString(), QStringLiteral("validation_failed"));
        QCOMPARE(r.json().value(QStringLiteral("code")).toInt(), 400);
        QVERIFY(r.json().value(QStringLiteral("msg")).toString().startsWith(QStringLiteral("Unsupported provider")));

        r = httpSend("GET", url(QStringLiteral("/auth/v1/authorize?provider=google&code_challenge=short&code_challenge_method=s256")));
        QCOMPARE(r.status, 400);

        // A redirect that is neither loopback nor the site falls back to the site URL.
        done = oauth(QStringLiteral("google"), QStringLiteral("&redirect_to=https%3A%2F%2Fevil.example.com%2Fcb"),
                     SandboxInstance::uniqueEmail(QStringLiteral("fallback")));
        // A target that is not allowed does not fail the sign-in. The flow still ends in a
        // redirect, but to the sandbox's own host and port.
        QCOMPARE(done.status, 302);
        QCOMPARE(done.location().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(done.location().port(), int(m_sandbox.port()));
    }
};

// Creates a QCoreApplication, which the network classes need for their event handling, without
// requiring a display.
QTEST_GUILESS_MAIN(TestSandboxAuth)
#include "tst_sandbox_auth.moc"
