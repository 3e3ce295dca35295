/*
 * Checks that peerTextLine() brings a text down to one short line: it stops at the first line
 * break, and where something was left out the line closes with an ellipsis. Qt Test runs
 * oneShortLine() once for each row of oneShortLine_data().
 */
#include "core/peer_text.h"

#include <QTest>

using namespace tarvexa;

class TestPeerText : public QObject
{
    Q_OBJECT

private slots:
    void oneShortLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short kept") << "Fetching 3 of 10" << 200 << "Fetching 3 of 10";
        QTest::newRow("empty") << QString() << 200 << QString();
        QTest::newRow("first line only") << "Fetching\nmore\nlines" << 200 << "Fetching…";
        QTest::newRow("carriage return") << "one\rtwo" << 200 << "one…";
        QTest::newRow("unicode line separator") << QStringLiteral("one\u2028two") << 200 << "one…";
        QTest::newRow("exactly the limit") << QString(10, u'a') << 10 << QString(10, u'a');
        // The ellipsis counts towards the limit: of eleven characters, nine stay and the ellipsis
        // is the tenth.
        QTest::newRow("cut with an ellipsis") << QString(11, u'a') << 10 << QString(9, u'a') + u'…';
        QTest::newRow("an unbroken megabyte") << QString(1 << 20, u'b') << 200 << QString(199, u'b') + u'…';
        // The emoji takes two UTF-16 units, at indexes 8 and 9. Nine kept units would end on half
        // of it, so only eight stay.
        QTest::newRow("not inside a surrogate pair")
            << QString(8, u'c') + QStringLiteral("\U0001F600tail") << 10 << QString(8, u'c') + u'…';
        QTest::newRow("a line end past the limit") << QString(20, u'd') + "\nx" << 10 << QString(9, u'd') + u'…';
    }
    void oneShortLine()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(peerTextLine(text, limit), expected);
    }
};

QTEST_GUILESS_MAIN(TestPeerText)
#include "test_peer_text.moc"
