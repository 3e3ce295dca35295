/*
 * Checks the PKCE helpers in two ways. The challenge is a fixed function of the verifier, so it is
 * compared with known pairs; verifier and state are random, so only their alphabet, length and
 * distinctness are tested.
 */
#include "services/auth/pkce.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tarvexa;

class TestPkce : public QObject
{
    Q_OBJECT
private slots:
    void challengeMatchesKnownVectors_data()
    {
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QString>("challenge");
        // RFC 7636, appendix B.
        QTest::newRow("rfc7636") << QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")
                                 << QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
        // SHA-256 of 43 "a", base64url without padding (computed independently).
        QTest::newRow("minimum-length") << QString(43, u'a')
                                        << QStringLiteral("ZtNPunH49FD35FWYhT5Tv8I7vRKQJ8uxMaL0_9eHjNA");
    }
    void challengeMatchesKnownVectors()
    {
        QFETCH(QString, verifier);
        QFETCH(QString, challenge);
        // SHA-256 yields 32 bytes, which base64 writes as 44 characters including one "=". Without
        // the padding 43 remain, the length of both expected challenges.
        QCOMPARE(pkce::challengeS256(verifier), challenge);
    }

    void generatedValuesAreUnreservedAndUnique_data()
    {
        QTest::addColumn<bool>("isVerifier");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<int>("maxLength");
        // 43 and 128 are the limits RFC 7636 sets for a verifier.
        QTest::newRow("verifier") << true << 43 << 128;
        QTest::newRow("state") << false << 32 << 128;
    }
    void generatedValuesAreUnreservedAndUnique()
    {
        QFETCH(bool, isVerifier);
        QFETCH(int, minLength);
        QFETCH(int, maxLength);
        static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~-]+$"));
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString value = isVerifier ? pkce::generateVerifier() : pkce::generateState();
            QVERIFY2(unreserved.match(value).hasMatch(), qPrintable(value));
            QVERIFY(value.size() >= minLength && value.size() <= maxLength);
            // The set drops duplicates, so its size reaches 50 only if all values in the loop
            // differ; one repeat would leave 49.
            seen.insert(value);
        }
        QCOMPARE(seen.size(), 50);
    }
};

QTEST_GUILESS_MAIN(TestPkce)
#include "tst_pkce.moc"
