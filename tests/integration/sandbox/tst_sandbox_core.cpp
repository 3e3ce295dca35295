// Core pieces of the sandbox, in process: JWT signing and checking, switches, query decoding,
// secrets, password hashes and the schema file's dialect.

#include "core/jwt_codec.h"
#include "core/http_util.h"
#include "core/password_hash.h"
#include "core/sandbox_context.h"
#include "core/sandbox_secrets.h"
#include "core/schema_sql.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa::sandbox;

// Lets QTest keep the status in a QVariant, which addColumn and QFETCH need for the "status"
// column. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tarvexa::sandbox::JwtCodec::Status)

class TestSandboxCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every row starts from the same good claims and changes one thing, so the expected status has
    // a single possible cause.
    void jwtVerification_data()
    {
        QTest::addColumn<QJsonObject>("claims");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<JwtCodec::Status>("status");
        // The expiry is relative to the real clock, which verify() is measured against. The 60
        // seconds leave time for the rows to run, while now - 1 is already over.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject good{{QStringLiteral("sub"), QStringLiteral("u1")}, {QStringLiteral("aud"), QStringLiteral("authenticated")},
                               {QStringLiteral("exp"), now + 60}};
        QJsonObject expired = good;
        expired.insert(QStringLiteral("exp"), now - 1);
        QJsonObject otherAudience = good;
        otherAudience.insert(QStringLiteral("aud"), QStringLiteral("anon"));
        QJsonObject audienceList = good;
        // The aud claim of a JWT may be one string or a list. A list passes as soon as it contains
        // "authenticated", even next to other entries.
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

    // Signs with the secret of the row but always verifies with "secret-1", so only the "other
    // secret" row has a signature that doesn't match.
    void jwtVerification()
    {
        QFETCH(QJsonObject, claims);
        QFETCH(QByteArray, secret);
        QFETCH(JwtCodec::Status, status);
        const QByteArray token = JwtCodec(secret).sign(claims);
        const JwtCodec::Result result = JwtCodec("secret-1").verify(token);
        QCOMPARE(result.status, status);
        // Holds for the failing rows too: verify() returns the decoded claims even with Expired or
        // BadSignature. Callers must look at the status before they rely on any claim.
        QCOMPARE(result.claims.value(QStringLiteral("exp")), claims.value(QStringLiteral("exp")));
    }

    // Covers a string without dots, one with three parts that don't decode to JSON, and a
    // publishable key, which a client may send where a token is expected. All are Malformed, a
    // different result from BadSignature.
    void malformedTokens()
    {
        const JwtCodec codec("s");
        QCOMPARE(codec.verify("not-a-jwt").status, JwtCodec::Status::Malformed);
        QCOMPARE(codec.verify("a.b.c").status, JwtCodec::Status::Malformed);
        QCOMPARE(codec.verify("sb_publishable_abc").status, JwtCodec::Status::Malformed);
    }

    void accessTokenClaimsFollowTheProtocol()
    {
        // The user has no phone and no is_anonymous entry, yet both claims must be present in the
        // token below.
        const QJsonObject user{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("email"), QStringLiteral("a@example.test")},
                               {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}},
                               {QStringLiteral("user_metadata"), QJsonObject()}};
        const QJsonObject c = JwtCodec::accessTokenClaims(QStringLiteral("http://127.0.0.1:1/auth/v1"), user, QStringLiteral("s1"),
                                                          QStringLiteral("password"), 100, 1000, 3600);
        for (const char *key : {"iss", "sub", "aud", "exp", "iat", "email", "phone", "app_metadata", "user_metadata", "role",
                                "aal", "amr", "session_id", "is_anonymous"})
            QVERIFY2(c.contains(QLatin1String(key)), key);
        // 1000 + 3600 = 4600: the expiry counts from the sixth argument, not from the 100 before
        // it. That 100 appears only as the amr timestamp, checked below, so the two times must not
        // be swapped.
        QCOMPARE(c.value(QStringLiteral("exp")).toInteger(), 4600);
        QCOMPARE(c.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
        QCOMPARE(c.value(QStringLiteral("amr")).toArray().first().toObject().value(QStringLiteral("timestamp")).toInteger(), 100);
    }

    // Uses one object throughout, so each refused call is checked against the values that the
    // first, accepted call left behind.
    void switchesApplyAllOrNothing()
    {
        SandboxSwitches s;
        QString error;
        QVERIFY(s.apply(QJsonObject{{QStringLiteral("require_email_confirmation"), true},
                                    {QStringLiteral("access_token_lifetime_seconds"), 5}},
                        &error));
        QVERIFY(s.requireEmailConfirmation);
        QCOMPARE(s.accessTokenLifetimeSeconds, 5);
        // A valid switch next to an unknown one: the call fails, the error names "nope", and
        // oauthOmitEmail must still be off.
        QVERIFY(!s.apply(QJsonObject{{QStringLiteral("oauth_omit_email"), true}, {QStringLiteral("nope"), 1}}, &error));
        QVERIFY(error.contains(QStringLiteral("nope")));
        QVERIFY(!s.oauthOmitEmail);
        // The lifetime has to be a whole number above 0. Both 0 and 1.5 are refused, neither
        // rounded nor clamped, and the 5 set earlier stays.
        QVERIFY(!s.apply(QJsonObject{{QStringLiteral("access_token_lifetime_seconds"), 0}}, &error));
        QVERIFY(!s.apply(QJsonObject{{QStringLiteral("access_token_lifetime_seconds"), 1.5}}, &error));
        QCOMPARE(s.accessTokenLifetimeSeconds, 5);
    }

    void queryValuesDecodePlusAsSpace()
    {
        // Packs the special cases into one URL: a plus sign, an encoded plus, another encoded
        // character, a key without an equals sign and a key that occurs twice.
        const QUrl url(QStringLiteral("http://h/p?a=x+y&b=1%2B2&c=%40&d&a=second"));
        const auto items = http::queryItems(url);
        // The second "a" is kept as an item of its own, which makes a, b, c, d and a again: five
        // items in the order of the URL.
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.at(0).second, QStringLiteral("x y"));
        // The plus sign must become a space before percent decoding. The other way round, 1%2B2
        // would first turn into 1+2 and then into "1 2".
        QCOMPARE(http::queryValue(url, QStringLiteral("b")).value(), QStringLiteral("1+2"));
        QCOMPARE(http::queryValue(url, QStringLiteral("c")).value(), QStringLiteral("@"));
        // A key without a value gives an empty string, while a missing key gives no value at all.
        // Callers can tell the two apart through has_value().
        QCOMPARE(http::queryValue(url, QStringLiteral("d")).value(), QString());
        QVERIFY(!http::queryValue(url, QStringLiteral("e")).has_value());
    }

    // Hashing the same password twice must give different strings, and each must still verify.
    // That works only if the salt is stored within the hash itself.
    void passwordHashesAreSalted()
    {
        const QString a = hashPassword(QStringLiteral("pässword"));
        const QString b = hashPassword(QStringLiteral("pässword"));
        QVERIFY(a != b);
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(verifyPassword(QStringLiteral("pässword"), a));
        QVERIFY(verifyPassword(QStringLiteral("pässword"), b));
        // Differs from the real password only in the "ä", so this fails if the hash drops or
        // simplifies characters outside ASCII.
        QVERIFY(!verifyPassword(QStringLiteral("password"), a));
        // A stored value that isn't in the pbkdf2-sha256$ format is a plain mismatch.
        QVERIFY(!verifyPassword(QStringLiteral("pässword"), QStringLiteral("plain")));
    }

    void secretsAreCreatedOnceWithOwnerOnlyMode()
    {
        QTemporaryDir dir;
        QString error;
        // The first call finds an empty folder and creates the secrets, the second has to read the
        // same ones back. New ones on each start would invalidate every token signed earlier.
        const auto first = SandboxSecrets::loadOrCreate(dir.path(), &error);
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(first->anonKey.size(), 46);
        QVERIFY(first->jwtSecret.size() >= 32);
        const auto again = SandboxSecrets::loadOrCreate(dir.path(), &error);
        QVERIFY(again);
        QCOMPARE(again->anonKey, first->anonKey);
        QCOMPARE(again->jwtSecret, first->jwtSecret);
        // Compares the full set, so an extra execute, group or other bit fails too. This is mode
        // 0600: Qt reports the owner's bits twice, as Owner and as User, because the test runs as
        // the user who owns the file.
        QCOMPARE(QFile::permissions(dir.filePath(SandboxSecrets::fileName())),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // generate() takes no folder and makes fresh values on each call.
        QVERIFY(SandboxSecrets::generate().controlToken != first->controlToken);
    }

    void schemaDialectDescribesTables()
    {
        QString error;
        // The SQL contains traps for a simple splitter: a semicolon and quotes inside a comment,
        // and "--" and a semicolon inside a quoted default. If either semicolon ended the
        // statement, the kids table would be cut short.
        const auto tables = parseSchemaSql(QStringLiteral(
            "CREATE TABLE parents (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), owner text NOT NULL);\n"
            "-- exposed; owner via: parent_id\n"
            "CREATE TABLE kids (\n"
            "    id        uuid        PRIMARY KEY DEFAULT gen_random_uuid(),  -- a comment; with 'quotes'\n"
            "    parent_id text        NOT NULL REFERENCES parents (id) ON DELETE CASCADE,\n"
            "    note      text        DEFAULT 'a -- b; c',\n"
            "    tags      text[]      DEFAULT '[]',\n"
            "    done      bool        NOT NULL DEFAULT true,\n"
            "    at        timestamptz DEFAULT now(),\n"
            "    UNIQUE (parent_id, note)\n"
            ");\n"
            "CREATE INDEX IF NOT EXISTS kids_at_idx ON kids (parent_id, at);\n"), &error);
        QVERIFY2(tables, qPrintable(error));
        QCOMPARE(tables->size(), 2);
        const TableInfo &kids = tables->at(1);
        // A table is exposed only through the "-- exposed" comment directly above it. The parents
        // table has none, so these comments carry meaning and can't be dropped from a schema.
        QVERIFY(!tables->first().exposed);
        QVERIFY(kids.exposed);
        QCOMPARE(kids.columnNames(), (QStringList{"id", "parent_id", "note", "tags", "done", "at"}));
        QCOMPARE(kids.primaryKey, QStringList{"id"});
        QCOMPARE(kids.column("id")->defaultSql, TableCatalog::uuidDefaultSql());
        // The column isn't declared NOT NULL. The primary key implies it.
        QVERIFY(kids.column("id")->notNull);
        // The default stays SQL text, with its quotes, and isn't unpacked to a plain string.
        QCOMPARE(kids.column("note")->defaultSql, QStringLiteral("'a -- b; c'"));
        // An array column is handled as JSON, while pgType keeps "_text", the name PostgreSQL uses
        // for the type text[].
        QCOMPARE(kids.column("tags")->kind, ColumnKind::Json);
        QCOMPARE(kids.column("tags")->pgType, QStringLiteral("_text"));
        // The boolean default true is rewritten to 1, just as gen_random_uuid() and now() are
        // replaced by the catalog's own expressions.
        QCOMPARE(kids.column("done")->defaultSql, QStringLiteral("1"));
        QCOMPARE(kids.column("at")->defaultSql, TableCatalog::nowDefaultSql());
        QCOMPARE(kids.foreignKeys.size(), 1);
        // The SQL names neither constraint. The parser builds the names the way PostgreSQL does:
        // table, columns, then _fkey or _key.
        QCOMPARE(kids.foreignKeys.first().name, QStringLiteral("kids_parent_id_fkey"));
        QCOMPARE(kids.foreignKeys.first().onDelete, QStringLiteral("CASCADE"));
        QCOMPARE(kids.uniques.first().name, QStringLiteral("kids_parent_id_note_key"));
        // "owner via: parent_id" is resolved through that column's foreign key, which gives the
        // table parents and its key id.
        QCOMPARE(kids.owner.viaTable, QStringLiteral("parents"));
        QCOMPARE(kids.owner.viaKey, QStringLiteral("id"));
        QCOMPARE(kids.indexSql, QStringList{"CREATE INDEX IF NOT EXISTS kids_at_idx ON kids (parent_id, at)"});
    }

    // Each row breaks one rule of the dialect and lists a part of the error that points to the
    // culprit, such as the table, the column or the unexpected word.
    void schemaDialectErrorsNameTheProblem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown type") << "CREATE TABLE t (id varchar(5) PRIMARY KEY);" << "table t column id has the unknown type";
        QTest::newRow("no key") << "CREATE TABLE t (id text);" << "table t has no primary key";
        // A reference may only point to a table that comes earlier in the text, so the order of
        // the CREATE TABLE statements matters.
        QTest::newRow("reference ahead") << "CREATE TABLE t (id text PRIMARY KEY, u text REFERENCES later (id));"
                                         << "references later (id), which is not a table defined above";
        QTest::newRow("unknown clause") << "CREATE TABLE t (id text PRIMARY KEY CHECK (id <> ''));" << "\"CHECK\"";
        QTest::newRow("unknown owner column") << "-- exposed; owner: who\nCREATE TABLE t (id text PRIMARY KEY);"
                                              << "owned by the unknown column who";
        // The column exists but has no REFERENCES clause, so there is no table through which an
        // owner could be found.
        QTest::newRow("owned via nothing") << "-- exposed; owner via: id\nCREATE TABLE t (id text PRIMARY KEY);"
                                           << "owned via id, which references nothing";
        QTest::newRow("index on nothing") << "CREATE INDEX IF NOT EXISTS i ON nowhere (a);" << "unknown table";
        QTest::newRow("other statement") << "DROP TABLE t;" << "not part of the dialect";
    }

    void schemaDialectErrorsNameTheProblem()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QString error;
        // One bad statement makes the whole parse fail: the result is empty and the reason is in
        // error.
        QVERIFY(!parseSchemaSql(sql, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

// Runs without a display. These tests call the sandbox's classes directly and need neither its
// program nor the TARVEXA_SANDBOX_BIN variable.
QTEST_GUILESS_MAIN(TestSandboxCore)
#include "tst_sandbox_core.moc"
