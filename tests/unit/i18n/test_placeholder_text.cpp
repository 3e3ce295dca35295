/*
 * Checks the three functions that work on {name} placeholders in a text: the syntax check, the
 * filling and the listing of names. Each row of fill_data is given to both placeholderSyntax and
 * fillPlaceholders, which ties them together: a text judged faulty must come back from filling
 * unchanged. A placeholder without a value is no fault and simply stays.
 */
#include "i18n/placeholder_text.h"

#include <QTest>

using namespace tarvexa;

class TestPlaceholderText : public QObject
{
    Q_OBJECT
private slots:
    void fill_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("valid");

        const QVariantMap progress{{QStringLiteral("current"), 3}, {QStringLiteral("total"), 10}};
        QTest::newRow("two numbers") << "Processing {current} of {total} emails" << progress
                                     << "Processing 3 of 10 emails" << true;
        QTest::newRow("at both ends") << "{current}/{total}" << progress << "3/10" << true;
        QTest::newRow("repeated") << "{total}, {total}" << progress << "10, 10" << true;
        // 3 and 10 are joined with nothing between them, giving "310".
        QTest::newRow("adjacent") << "{current}{total}" << progress << "310" << true;
        // {minutes} is not in the map, so it stays while {total} becomes 10, and the text still
        // counts as valid.
        QTest::newRow("no value keeps it") << "{minutes} of {total}" << progress
                                           << "{minutes} of 10" << true;
        QTest::newRow("no placeholders") << "Just now" << progress << "Just now" << true;
        // The inserted value looks like a placeholder itself. Filling goes over the text once, so
        // the value is not taken up again.
        QTest::newRow("value with braces is not re-read")
            << "for {name} tools" << QVariantMap{{QStringLiteral("name"), QStringLiteral("{name}")}}
            << "for {name} tools" << true;
        QTest::newRow("underscore and digits")
            << "{a_1}!" << QVariantMap{{QStringLiteral("a_1"), QStringLiteral("x")}} << "x!" << true;
        QTest::newRow("non-ascii letters")
            << "{år}" << QVariantMap{{QStringLiteral("år"), 2026}} << "2026" << true;
        // {total} is well formed and has a value, but the unclosed brace before it keeps the whole
        // text unfilled.
        QTest::newRow("unclosed") << "Processing {current of {total}" << progress
                                  << "Processing {current of {total}" << false;
        QTest::newRow("lone closing") << "3} of {total}" << progress << "3} of {total}" << false;
        QTest::newRow("empty name") << "{} of {total}" << progress << "{} of {total}" << false;
        // Blanks are not trimmed from a name; they make the placeholder faulty.
        QTest::newRow("blank inside") << "{ current } of {total}" << progress
                                      << "{ current } of {total}" << false;
        QTest::newRow("open at end") << "{total} {" << progress << "{total} {" << false;
        // Doubled braces are no escape for a literal brace: the text is faulty although {total}
        // inside it is complete.
        QTest::newRow("nested") << "{{total}}" << progress << "{{total}}" << false;
    }

    void fill()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        QFETCH(bool, valid);
        QCOMPARE(placeholderSyntax(text),
                 valid ? PlaceholderSyntax::Valid : PlaceholderSyntax::Faulty);
        QCOMPARE(fillPlaceholders(text, values), expected);
    }

    void names_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << "Saving..." << QStringList();
        QTest::newRow("two") << "Processing {current} of {total} emails"
                             << QStringList{"current", "total"};
        // Names come in the order of the text and repeats are kept, so the result is a list of
        // uses, not a set of names.
        QTest::newRow("order and repeats") << "{b} {a} {b}" << QStringList{"b", "a", "b"};
    }

    void names()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(placeholderNames(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlaceholderText)
#include "test_placeholder_text.moc"
