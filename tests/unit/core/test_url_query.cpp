/*
 * Checks that buildUrl and encodeSegment percent-encode reserved characters, so values reach the
 * server as they were given.
 */
#include "net/url_query.h"

#include <QTest>

class TestUrlQuery : public QObject
{
    Q_OBJECT
private slots:
    void encodesValuesSoTheServerReadsThemBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        // Servers commonly read a bare + in a query as a space, so it must go out as %2B.
        QTest::newRow("plus") << "a+b@example.com" << "a%2Bb%40example.com";
        QTest::newRow("timestamp") << "2024-01-01T00:00:00+00:00" << "2024-01-01T00%3A00%3A00%2B00%3A00";
        QTest::newRow("space") << "two words" << "two%20words";
        QTest::newRow("ampersand and equals") << "a&b=c" << "a%26b%3Dc";
        QTest::newRow("empty") << "" << "";
    }

    void encodesValuesSoTheServerReadsThemBack()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        const QUrl url = tarvexa::net::buildUrl("http://127.0.0.1:1", "/p", {{"q", value}, {"limit", "5"}});
        // FullyEncoded stops toString from decoding escapes for display. An empty value still
        // leaves "q=" in place.
        QCOMPARE(url.toString(QUrl::FullyEncoded), "http://127.0.0.1:1/p?q=" + encoded + "&limit=5");
    }

    void encodesPathSegments()
    {
        QCOMPARE(tarvexa::net::encodeSegment("anna+test@example.com"), QStringLiteral("anna%2Btest%40example.com"));
    }
};

QTEST_GUILESS_MAIN(TestUrlQuery)
#include "test_url_query.moc"
