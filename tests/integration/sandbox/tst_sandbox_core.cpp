// Core pieces of the sandbox, in process: JWT signing and checking, switches, query decoding,
// secrets and password hashes.

#include "core/jwt_codec.h"
#include "core/http_util.h"
#include "core/password_hash.h"
#include "core/sandbox_context.h"
#include "core/sandbox_secrets.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa::sandbox;

Q_DECLARE_METATYPE(tarvexa::sandbox::JwtCodec::Status)

class TestSandboxCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jwtVerification_data()
    {
        QTest::addColumn<QJsonObject>("claims");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<JwtCodec::Status>("status");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject good{{QStringLiteral("sub"), QStringLiteral("u1")}, {QStringLiteral("aud"), QStringLiteral("authenticated")},
                               {QStringLiteral("exp"), now + 60}};
        QJsonObject expired = good;
        expired.insert(QStringLiteral("exp"), now - 1);
        QJsonObject otherAudience = good;
        otherAudience.insert(QStringLiteral("aud"), QStringLiteral("anon"));
        QJsonObject audienceList = good;
        audienceList.insert(QStringLiteral("aud"), QJsonArray{QStringLiteral("x"), QStringLiteral("authenticated")});
        QJsonObject noSub = good;
        noSub.remove(QStringLiteral("sub"));
        QTest::newRow("valid") << good << QByteArray("secret-1") << JwtCodec::Status::Valid;
        QTest::newRow("audience list") << audienceList << QByteArray("secret-1") << JwtCodec::Status::Valid;
        QTest::newRow("expired") << expired << QByteArray("secret-1") << JwtCodec::Status::Expired;
        QTest::newRow("wrong audience") << otherAudience << QByteArray("secret-1") << JwtCodec::Status::WrongAudience;
        QTest::newRow("no sub") << noSub << QByteArray("secret-1") << JwtCodec::Status::MissingSub;
        QTest::newRow("other secret") << good << QByteArray("secret-2") << JwtCodec::Status::BadSignature;
    }

    void jwtVerification()
    {
        QFETCH(QJsonObject, claims);
        QFETCH(QByteArray, secret);
        QFETCH(JwtCodec::Status, status);
        const QByteArray token = JwtCodec(secret).sign(claims);
        const JwtCodec::Result result = JwtCodec("secret-1").verify(token);
        QCOMPARE(result.status, status);
        QCOMPARE(result.claims.value(QStringLiteral("exp")), claims.value(QStringLiteral("exp")));
    }

    void malformedTokens()
    {
        const JwtCodec codec("s");
        QCOMPARE(codec.verify("not-a-jwt").status, JwtCodec::Status::Malformed);
        QCOMPARE(codec.verify("a.b.c").status, JwtCodec::Status::Malformed);
        QCOMPARE(codec.verify("sb_publishable_abc").status, JwtCodec::Status::Malformed);
    }

    void accessTokenClaimsFollowTheProtocol()
    {
        const QJsonObject user{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("email"), QStringLiteral("a@example.test")},
                               {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}},
                               {QStringLiteral("user_metadata"), QJsonObject()}};
        const QJsonObject c = JwtCodec::accessTokenClaims(QStringLiteral("http://127.0.0.1:1/auth/v1"), user, QStringLiteral("s1"),
                                                          QStringLiteral("password"), 100, 1000, 3600);
        for (const char *key : {"iss", "sub", "aud", "exp", "iat", "email", "phone", "app_metadata", "user_metadata", "role",
                                "aal", "amr", "session_id", "is_anonymous"})
            QVERIFY2(c.contains(QLatin1String(key)), key);
        QCOMPARE(c.value(QStringLiteral("exp")).toInteger(), 4600);
        QCOMPARE(c.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
        QCOMPARE(c.value(QStringLiteral("amr")).toArray().first().toObject().value(QStringLiteral("timestamp")).toInteger(), 100);
    }

    void switchesApplyAllOrNothing()
    {
        SandboxSwitches s;
        QString error;
        QVERIFY(s.apply(QJsonObject{{QStringLiteral("require_email_confirmation"), true},
                                    {QStringLiteral("access_token_lifetime_seconds"), 5}},
                        &error));
        QVERIFY(s.requireEmailConfirmation);
        QCOMPARE(s.accessTokenLifetimeSeconds, 5);
        QVERIFY(!s.apply(QJsonObject{{QStringLiteral("oauth_omit_email"), true}, {QStringLiteral("nope"), 1}}, &error));
        QVERIFY(error.contains(QStringLiteral("nope")));
        QVERIFY(!s.oauthOmitEmail);
        QVERIFY(!s.apply(QJsonObject{{QStringLiteral("access_token_lifetime_seconds"), 0}}, &error));
        QVERIFY(!s.apply(QJsonObject{{QStringLiteral("access_token_lifetime_seconds"), 1.5}}, &error));
        QCOMPARE(s.accessTokenLifetimeSeconds, 5);
    }

    void queryValuesDecodePlusAsSpace()
    {
        const QUrl url(QStringLiteral("http://h/p?a=x+y&b=1%2B2&c=%40&d&a=second"));
        const auto items = http::queryItems(url);
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.at(0).second, QStringLiteral("x y"));
        QCOMPARE(http::queryValue(url, QStringLiteral("b")).value(), QStringLiteral("1+2"));
        QCOMPARE(http::queryValue(url, QStringLiteral("c")).value(), QStringLiteral("@"));
        QCOMPARE(http::queryValue(url, QStringLiteral("d")).value(), QString());
        QVERIFY(!http::queryValue(url, QStringLiteral("e")).has_value());
    }

    void passwordHashesAreSalted()
    {
        const QString a = hashPassword(QStringLiteral("pässword"));
        const QString b = hashPassword(QStringLiteral("pässword"));
        QVERIFY(a != b);
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(verifyPassword(QStringLiteral("pässword"), a));
        QVERIFY(verifyPassword(QStringLiteral("pässword"), b));
        QVERIFY(!verifyPassword(QStringLiteral("password"), a));
        QVERIFY(!verifyPassword(QStringLiteral("pässword"), QStringLiteral("plain")));
    }

    void secretsAreCreatedOnceWithOwnerOnlyMode()
    {
        QTemporaryDir dir;
        QString error;
        const auto first = SandboxSecrets::loadOrCreate(dir.path(), &error);
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(first->anonKey.size(), 46);
        QVERIFY(first->jwtSecret.size() >= 32);
        const auto again = SandboxSecrets::loadOrCreate(dir.path(), &error);
        QVERIFY(again);
        QCOMPARE(again->anonKey, first->anonKey);
        QCOMPARE(again->jwtSecret, first->jwtSecret);
        QCOMPARE(QFile::permissions(dir.filePath(SandboxSecrets::fileName())),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY(SandboxSecrets::generate().controlToken != first->controlToken);
    }
};

QTEST_GUILESS_MAIN(TestSandboxCore)
#include "tst_sandbox_core.moc"
