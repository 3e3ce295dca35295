/*
 * Checks how a session is read from JSON, written back, and told apart from a plain user record.
 * Rows hold raw JSON text, which object() parses before it goes to sessionFromJson or
 * looksLikeSession. The current time is passed in as a fixed number, so the expected expiry times
 * can be worked out by hand. Refused input has to end in a ServiceError that names the field
 * without quoting any token.
 */
#include "services/auth/session_json.h"
#include "services/backend/service_error.h"

#include <QJsonDocument>
#include <QTest>

using namespace tarvexa;

namespace {

// Seconds since the epoch, typed qint64 so that sums such as now + 60 match the type of the
// expiresAt column.
constexpr qint64 now = 1'700'000'000;

// Text that does not parse gives an empty object instead of an error, so a typo in a row shows up
// as a missing field.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestSessionJson : public QObject
{
    Q_OBJECT
private slots:
    void readsSessions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expiresAt");
        QTest::addColumn<QString>("providerToken");
        QTest::addColumn<QString>("email");

        // The two expiry fields disagree on purpose: expires_in would give 1700003600, while
        // expires_at gives the expected 1700000100.
        QTest::newRow("expires_at wins") << QByteArray(
            R"({"access_token":"a1","refresh_token":"r1","expires_in":3600,"expires_at":1700000100,"user":{"email":"x@y.z"}})")
            << qint64(1'700'000'100) << QString() << "x@y.z";
        QTest::newRow("expires_in only") << QByteArray(
            R"({"access_token":"a1","refresh_token":"r1","expires_in":60})")
            << now + 60 << QString() << QString();
        // With neither field present the session is taken to last an hour, so it expires at
        // 1700003600.
        QTest::newRow("no expiry given") << QByteArray(R"({"access_token":"a1","refresh_token":"r1"})")
            << now + 3600 << QString() << QString();
        // The expiry lies above 4294967295, so it would not survive a 32-bit integer on the way. A
        // null provider_refresh_token is accepted like an absent one, and an empty user object
        // gives an empty email.
        QTest::newRow("provider tokens") << QByteArray(
            R"({"access_token":"a1","refresh_token":"r1","expires_at":5000000000,"provider_token":"p1","provider_refresh_token":null,"user":{}})")
            << qint64(5'000'000'000) << "p1" << QString();
    }
    void readsSessions()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expiresAt);
        QFETCH(QString, providerToken);
        QFETCH(QString, email);

        // The second reading below passes 0 as the current time. If the expiry were not stored,
        // the default hour would make it 3600 and the comparison would fail.
        const AuthSession session = sessionFromJson(object(json), now);
        QCOMPARE(session.accessToken, QStringLiteral("a1"));
        QCOMPARE(session.refreshToken, QStringLiteral("r1"));
        QCOMPARE(session.expiresAt, expiresAt);
        QCOMPARE(session.providerToken, providerToken);
        QCOMPARE(session.email(), email);

        // What is stored reads back as the same session.
        const AuthSession again = sessionFromJson(QJsonDocument::fromJson(sessionToJson(session)).object(), 0);
        QCOMPARE(again.accessToken, session.accessToken);
        QCOMPARE(again.refreshToken, session.refreshToken);
        QCOMPARE(again.expiresAt, session.expiresAt);
        QCOMPARE(again.providerToken, session.providerToken);
        QCOMPARE(again.user, session.user);
    }

    void refusesBrokenSessions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");

        QTest::newRow("no access token") << QByteArray(R"({"refresh_token":"secret-r"})") << "access_token";
        QTest::newRow("numeric access token") << QByteArray(R"({"access_token":12,"refresh_token":"secret-r"})")
                                              << "access_token";
        QTest::newRow("no refresh token") << QByteArray(R"({"access_token":"secret-a"})") << "refresh_token";
        QTest::newRow("expiry as text") << QByteArray(
            R"({"access_token":"secret-a","refresh_token":"secret-r","expires_at":"soon"})") << "expires_at";
        QTest::newRow("user as list") << QByteArray(
            R"({"access_token":"secret-a","refresh_token":"secret-r","user":[]})") << "user";
        // An optional field may be left out, but a value of the wrong type is refused.
        QTest::newRow("provider token as object") << QByteArray(
            R"({"access_token":"secret-a","refresh_token":"secret-r","provider_token":{}})") << "provider_token";
    }
    void refusesBrokenSessions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        try {
            sessionFromJson(object(json), now);
            QFAIL("a broken session was accepted");
        } catch (const ServiceError &error) {
            // The name is searched with its quotes, so the message has to cite the exact field.
            QVERIFY2(error.message().contains(u'"' + field + u'"'), qPrintable(error.message()));
            // The string tokens in these rows all begin with "secret", so this one search shows
            // whether a token has leaked into the message.
            QVERIFY(!error.message().contains(QLatin1String("secret")));
        }
    }

    void tellsSessionFromBareUser_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("session");
        QTest::newRow("session") << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{}})") << true;
        QTest::newRow("bare user") << QByteArray(R"({"id":"u1","email":"a@b.c","confirmation_sent_at":"2025-01-01T00:00:00Z"})") << false;
        // sessionFromJson accepts this same input and fills in an hour, but looksLikeSession wants
        // an expiry before it calls the object a session.
        QTest::newRow("tokens without expiry") << QByteArray(R"({"access_token":"a","refresh_token":"r"})") << false;
    }
    void tellsSessionFromBareUser()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, session);
        QCOMPARE(looksLikeSession(object(json)), session);
    }
};

QTEST_GUILESS_MAIN(TestSessionJson)
#include "tst_session_json.moc"
