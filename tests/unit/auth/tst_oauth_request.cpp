/*
 * Checks the string work behind a browser sign-in: the storage key derived from a project URL, the
 * authorize URL for Google and Microsoft, and the decoding of the callback query. Each test slot
 * is paired with a _data slot, and Qt Test runs the test once per row, handing the columns over
 * through QFETCH. The authorize test decodes its URL with the same parseQuery that the callback
 * test covers, so a change in the parser can fail both.
 */
#include "services/auth/loopback_receiver.h"
#include "services/auth/oauth_provider.h"
#include "services/auth/project_ref.h"

#include <QTest>
#include <QUrlQuery>

using namespace tarvexa;

class TestOAuthRequest : public QObject
{
    Q_OBJECT
private slots:
    void derivesStorageKey_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("hosted") << "https://abcdefghijklmnop.supabase.co" << "sb-abcdefghijklmnop-auth-token";
        QTest::newRow("localhost") << "http://localhost:54321" << "sb-localhost-auth-token";
        QTest::newRow("ip literal") << "http://127.0.0.1:54321" << "sb-127-auth-token";
        QTest::newRow("trailing path") << "https://ref.example.org/base/" << "sb-ref-auth-token";
    }
    void derivesStorageKey()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QCOMPARE(sessionStorageKey(url), key);
    }

    void buildsAuthorizeUrl_data()
    {
        QTest::addColumn<bool>("google");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<QString>("accessType");

        QTest::newRow("google") << true << "google"
            << QStringList{"https://www.googleapis.com/auth/gmail.readonly",
                           "https://www.googleapis.com/auth/gmail.send",
                           "https://www.googleapis.com/auth/gmail.modify"}
            << "offline";
        // Offline access is asked for by the offline_access scope here, so access_type is expected
        // to read back empty, unlike the "offline" of the Google row.
        QTest::newRow("microsoft") << false << "azure"
            << QStringList{"email", "offline_access", "https://graph.microsoft.com/Mail.Read",
                           "https://graph.microsoft.com/Mail.Send", "https://graph.microsoft.com/Mail.ReadWrite",
                           "https://graph.microsoft.com/User.Read"}
            << QString();
    }
    void buildsAuthorizeUrl()
    {
        QFETCH(bool, google);
        QFETCH(QString, provider);
        QFETCH(QStringList, scopes);
        QFETCH(QString, accessType);

        const OAuthProvider request = google ? OAuthProvider::google() : OAuthProvider::microsoft();
        // The redirect has a query of its own, so it must be encoded whole inside redirect_to.
        // Otherwise the comparison with the decoded value below fails.
        const QUrl redirect(QStringLiteral("http://127.0.0.1:53682/auth/callback?state=n0nce"));
        const QUrl url = request.authorizeUrl(QStringLiteral("http://127.0.0.1:54321"), redirect,
                                              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuEJSstw-cM"));

        QCOMPARE(url.path(), QStringLiteral("/auth/v1/authorize"));
        // Spaces between scopes must travel as %20, never as a bare "+".
        QVERIFY(!url.query(QUrl::FullyEncoded).contains(u'+'));
        // parseQuery reads a plus as a space and would hide a bare "+", which is why the raw query
        // is checked first. A fully encoded query is plain ASCII, so toLatin1 loses nothing.
        const CallbackParams params = LoopbackReceiver::parseQuery(url.query(QUrl::FullyEncoded).toLatin1());
        QCOMPARE(params.value("provider"), provider);
        // Compared as a list, so the order of the scopes counts as well as their presence.
        QCOMPARE(params.value("scopes").split(u' '), scopes);
        QCOMPARE(QUrl(params.value("redirect_to")), redirect);
        QCOMPARE(params.value("code_challenge_method"), QStringLiteral("s256"));
        QCOMPARE(params.value("code_challenge"), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuEJSstw-cM"));
        QCOMPARE(params.value("prompt"), QStringLiteral("consent"));
        QCOMPARE(params.value("access_type"), accessType);
    }

    void parsesCallbackQuery_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plus is space") << QByteArray("error_description=Email+link+is+invalid") << "error_description"
                                       << "Email link is invalid";
        // Pluses have to become spaces before percent sequences are decoded: a%2Bb then gives
        // "a+b", while the reverse order would give "a b".
        QTest::newRow("percent") << QByteArray("code=5b6f%2D8c&state=a%2Bb") << "state" << "a+b";
        QTest::newRow("first wins") << QByteArray("state=one&state=two") << "state" << "one";
        // A name without "=" still counts as present, with an empty value; the contains check in
        // the test tells that from a missing key.
        QTest::newRow("no value") << QByteArray("sb&code=c1") << "sb" << "";
        QTest::newRow("utf8") << QByteArray("error_description=%C3%A5tkomst") << "error_description" << "åtkomst";
    }
    void parsesCallbackQuery()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const CallbackParams params = LoopbackReceiver::parseQuery(query);
        QVERIFY(params.contains(key));
        QCOMPARE(params.value(key), value);
    }
};

QTEST_GUILESS_MAIN(TestOAuthRequest)
#include "tst_oauth_request.moc"
