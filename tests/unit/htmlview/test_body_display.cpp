/*
 * Covers how a mail's html, text and snippet become what the reader sees. hasMeaningfulBody()
 * judges whether html has markup worth showing, and bodyForDisplay() and isHtmlBody() choose
 * between the sources and have to agree, since one gives the content and the other says how to
 * read it. truncateLines() and firstTextPart() shorten plain text and report whether they cut,
 * while preformattedDocument() shows text whole as escaped html. All but the last two tests run
 * row by row from a data function, and the last one measures time.
 */
#include "htmlview/body_display.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tarvexa;

namespace {

// What bodyForDisplay() is expected to put around html, even html that brings a body element of
// its own. The comparison is exact, so a change to the wrapper's style has to be repeated here.
const QString wrapOpen = QStringLiteral(
    "<html><head><style>body { background: #ffffff; color: #333333; }</style></head><body>");
const QString wrapClose = QStringLiteral("</body></html>");

// Joins without a closing line feed: lines(30) has 29 line feeds and counts as exactly 30 lines.
QString lines(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(u'\n');
}

} // namespace

class TestBodyDisplay : public QObject
{
    Q_OBJECT
private slots:
    void meaningfulBody_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("expected");

        QTest::newRow("empty") << QString() << false;
        // Without a body element there is nothing to look inside, and html that is not empty
        // counts as meaningful, even the plain words of the next row.
        QTest::newRow("fragment without body") << "<p>Hello</p>" << true;
        QTest::newRow("plain text without body") << "Hello there" << true;
        QTest::newRow("opening body only") << "<body><p>Hi</p>" << true;
        QTest::newRow("body with markup") << "<html><body><p>Hi</p></body></html>" << true;
        // Inside a body element, text alone is not enough; it takes at least one opening tag.
        QTest::newRow("body with plain text") << "<html><body>Just words</body></html>" << false;
        QTest::newRow("empty body") << "<html><body></body></html>" << false;
        QTest::newRow("whitespace body") << "<body> \n\t </body>" << false;
        QTest::newRow("upper-case tags") << "<HTML><BODY><DIV>x</DIV></BODY></HTML>" << true;
        QTest::newRow("upper-case tags, text only") << "<BODY>words</BODY>" << false;
        QTest::newRow("mixed-case tags") << "<Body><b>x</b></bOdY>" << true;
        QTest::newRow("body attributes") << "<body style=\"margin:0\" class=\"a\"><table></table></body>" << true;
        QTest::newRow("body attributes, text only") << "<body bgcolor=\"#fff\">hi</body>" << false;
        QTest::newRow("body across lines") << "<body\nclass=\"x\">\n<br>\n</body>" << true;
        QTest::newRow("closing tags only") << "<body></p></div></body>" << false;
        // Only an opening body tag starts a body element, so this is judged like a fragment.
        QTest::newRow("closing body tag alone") << "text</body>" << true;
        // A tag is recognised by the character after the angle bracket: a letter, digit or
        // underscore counts, while a space, "=", "/" or "!" in the neighbouring rows does not.
        QTest::newRow("digit after angle") << "<body><1></body>" << true;
        QTest::newRow("underscore after angle") << "<body><_x></body>" << true;
        QTest::newRow("comparison is no tag") << "<body>a < b and c <= d</body>" << false;
        QTest::newRow("comment is no tag") << "<body><!-- nothing --></body>" << false;
        // The search ends at the first closing body tag, so the paragraph in the second body is
        // not seen.
        QTest::newRow("first body element decides")
            << "<body>text</body><body><p>later</p></body>" << false;
        // The tag name must end after "body"; here it goes on, so the html counts as having no
        // body element.
        QTest::newRow("not a body tag") << "<bodyguard>hi</bodyguard>" << true;
    }
    void meaningfulBody()
    {
        QFETCH(QString, html);
        QFETCH(bool, expected);
        QCOMPARE(hasMeaningfulBody(html), expected);
    }

    void display_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isHtml");

        const QString rich = QStringLiteral("<body><p>Rich</p></body>");
        const QString bare = QStringLiteral("<body>Only text</body>");
        QTest::newRow("meaningful html wins over text")
            << rich << "Text" << "Snip" << wrapOpen + rich + wrapClose << true;
        QTest::newRow("fragment html") << "<b>Hi</b>" << QString() << QString()
                                       << wrapOpen + "<b>Hi</b>" + wrapClose << true;
        // Html without markup loses to the text, but as the next row shows it still beats the
        // snippet when there is no text.
        QTest::newRow("bare html gives way to text") << bare << "Text" << "Snip" << "Text" << false;
        QTest::newRow("bare html without text is html")
            << bare << QString() << "Snip" << wrapOpen + bare + wrapClose << true;
        QTest::newRow("empty body html without text is html")
            << "<body></body>" << QString() << QString() << wrapOpen + "<body></body>" + wrapClose << true;
        QTest::newRow("text only") << QString() << "Text" << "Snip" << "Text" << false;
        QTest::newRow("snippet only") << QString() << QString() << "Snip" << "Snip" << false;
        QTest::newRow("nothing") << QString() << QString() << QString() << QString() << false;
    }
    void display()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, snippet);
        QFETCH(QString, expected);
        QFETCH(bool, isHtml);
        QCOMPARE(bodyForDisplay(html, text, snippet), expected);
        // isHtmlBody() is not given the snippet: with html and text both empty it answers false,
        // whether or not a snippet is shown.
        QCOMPARE(isHtmlBody(html, text), isHtml);
    }

    void truncate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cut");

        QTest::newRow("empty") << QString() << collapsedTextLines << QString() << false;
        QTest::newRow("one line") << "one" << collapsedTextLines << "one" << false;
        QTest::newRow("exactly 30 lines") << lines(30) << collapsedTextLines << lines(30) << false;
        QTest::newRow("31 lines") << lines(31) << collapsedTextLines << lines(30) << true;
        QTest::newRow("100 lines") << lines(100) << collapsedTextLines << lines(30) << true;
        // The 30th line feed opens a 31st line, which is empty but over the limit. The cut removes
        // that line feed as well, leaving exactly lines(30).
        QTest::newRow("trailing line feed counts as a line")
            << lines(30) + "\n" << collapsedTextLines << lines(30) << true;
        // Lines are split at the line feed alone, so the carriage return before the cut stays at
        // the end of the result.
        QTest::newRow("carriage returns kept") << "a\r\nb\r\nc" << 2 << "a\r\nb\r" << true;
        // Three line feeds make four empty lines; the first two, joined again, are a single line
        // feed.
        QTest::newRow("empty lines count") << "\n\n\n" << 2 << "\n" << true;
    }
    void truncate()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        const TruncatedText result = truncateLines(text, limit);
        QCOMPARE(result.text, expected);
        QCOMPARE(result.cut, cut);
    }

    // A text item is only ever given what it lays out within a frame; the cut falls after a
    // line end near the limit, else at the limit, never inside a character.
    void firstPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cut");

        QTest::newRow("short whole") << "short\ntext" << 20 << "short\ntext" << false;
        QTest::newRow("exactly the limit") << QString(20, u'x') << 20 << QString(20, u'x') << false;
        // The line feed at index 13 is near enough to the limit of 20, so the cut falls there and
        // the line feed itself is dropped.
        QTest::newRow("after the last line end") << "0123456789abc\n0123456789" << 20 << "0123456789abc" << true;
        // Cutting at index 2 would give up nearly the whole part, so the limit decides: three
        // characters up to the line feed plus 17 make 20.
        QTest::newRow("line end too early: at the limit")
            << "ab\n" + QString(30, u'x') << 20 << "ab\n" + QString(17, u'x') << true;
        QTest::newRow("one unbroken line") << QString(50, u'y') << 20 << QString(20, u'y') << true;
        // The emoji fills indexes 19 and 20, so a cut at 20 would split it; the part ends one unit
        // short, at 19.
        QTest::newRow("not inside a surrogate pair")
            << QString(19, u'z') + QStringLiteral("\U0001F600") + "tail" << 20 << QString(19, u'z') << true;
    }
    void firstPart()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        const TruncatedText result = firstTextPart(text, limit);
        QCOMPARE(result.text, expected);
        QCOMPARE(result.cut, cut);
    }

    void wholeTextIsNeverMarkup()
    {
        // The input mixes tags, an ampersand, a line feed and two leading spaces. The markup must
        // come out escaped and the white space unchanged, which pre-wrap then keeps visible while
        // long lines can still wrap.
        const QString document = preformattedDocument(QStringLiteral("<b>x</b> & <script>y</script>\n  z"));
        QVERIFY(document.startsWith(QStringLiteral("<pre ")));
        QVERIFY(document.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &lt;script&gt;y&lt;/script&gt;\n  z")));
        QVERIFY(!document.contains(QStringLiteral("<b>")));
        QVERIFY(document.contains(QStringLiteral("white-space: pre-wrap")));
    }

    // Megabytes of text are cut in well under a frame: only the kept lines are walked.
    void cuttingAHugeTextIsQuick()
    {
        // Twenty characters a line make 20 million in all. The text is built before the timer
        // starts, so only the two cuts are measured.
        const QString huge = QString(QStringLiteral("a line of mail text\n")).repeated(1'000'000);
        QElapsedTimer timer;
        timer.start();
        const TruncatedText lines = truncateLines(huge, collapsedTextLines);
        // Called without a limit, to test the default: the part may hold at most textPartChars.
        const TruncatedText part = firstTextPart(huge);
        QVERIFY(lines.cut && part.cut);
        QVERIFY(part.text.size() <= textPartChars);
        // The 50 milliseconds cover both cuts together; on failure the message gives the time they
        // took.
        QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestBodyDisplay)
#include "test_body_display.moc"
