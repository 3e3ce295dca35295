/*
 * Checks how a link's visible text is held against the address it opens. hostShownBy() reads a
 * host from the text, or gives an empty string if the text is not an address, and
 * misleadingLinks() reports the links whose text shows one host while the target leads to another.
 * A link that shows no host is not reported, wherever it goes.
 */
#include "htmlview/link_texts.h"

#include <QTest>

using namespace tarvexa;

class TestLinkTexts : public QObject
{
    Q_OBJECT

private slots:
    void shownHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");

        QTest::newRow("address") << "https://www.YourBank.example/login" << "www.yourbank.example";
        QTest::newRow("bare host") << "yourbank.example" << "yourbank.example";
        QTest::newRow("host with a path") << "yourbank.example/account?id=1" << "yourbank.example";
        QTest::newRow("spaces around") << "  yourbank.example  " << "yourbank.example";
        QTest::newRow("words") << "Log in to your account" << QString();
        // Apart from spaces around it, the whole text must be the address; a host within a
        // sentence does not count.
        QTest::newRow("a sentence with a host in it") << "Visit yourbank.example today" << QString();
        // Dots alone do not make a host, as this row and the next one show.
        QTest::newRow("abbreviation") << "e.g." << QString();
        QTest::newRow("version number") << "1.2.3" << QString();
    }
    void shownHost()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QCOMPARE(hostShownBy(text), host);
    }

    void misleading_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("targets");

        QTest::newRow("another host") << "<a href=\"https://evil.example/login\">www.yourbank.example</a>"
                                      << QStringList{"https://evil.example/login"};
        // Tag and attribute names match in any case, the &amp; in the target is decoded, and the
        // text is joined across the inner tags to yourbank.example before it is compared.
        QTest::newRow("markup in the text, single quotes")
            << "<p><A class=x HREF='http://evil.example/?a=1&amp;b=2'><b>yourbank</b>.example</A></p>"
            << QStringList{"http://evil.example/?a=1&b=2"};
        QTest::newRow("unquoted") << "<a href=http://evil.example/x>https://yourbank.example/</a>"
                                  << QStringList{"http://evil.example/x"};
        QTest::newRow("same host") << "<a href=\"https://www.yourbank.example/a\">yourbank.example</a>" << QStringList();
        // A target below the shown host belongs to it; the reverse is not covered by these rows.
        QTest::newRow("a subdomain of the shown one")
            << "<a href=\"https://mail.yourbank.example/a\">yourbank.example</a>" << QStringList();
        // The target ends in the same letters but has no dot before them, so comparing endings
        // alone would wrongly accept it as a subdomain.
        QTest::newRow("a look-alike ending") << "<a href=\"https://notyourbank.example/\">yourbank.example</a>"
                                             << QStringList{"https://notyourbank.example/"};
        QTest::newRow("words are no host") << "<a href=\"https://evil.example/\">Log in</a>" << QStringList();
        QTest::newRow("two links, one misleading")
            << "<a href=\"https://a.example/\">a.example</a> <a href=\"https://evil.example/\">b.example</a>"
            << QStringList{"https://evil.example/"};
    }
    void misleading()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, targets);
        QStringList found;
        for (const MisleadingLink &link : misleadingLinks(html))
            found << link.target.toString();
        // Compares whole lists, so an extra report fails the row just as a missing one does.
        QCOMPARE(found, targets);
    }
};

QTEST_GUILESS_MAIN(TestLinkTexts)
#include "test_link_texts.moc"
