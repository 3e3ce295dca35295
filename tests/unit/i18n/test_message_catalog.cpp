/*
 * Checks how a catalog picks its starting language, finds a text by its dotted key, falls back to
 * English and fills placeholders. The set-up step writes two small JSON tables into a temporary
 * directory, and each test builds its own catalog over their paths, over an altered copy of that
 * map or over the built-in tables, so no loaded text is shared between tests. Functions ending in
 * _data supply the rows that QtTest feeds one by one to the function of the same name. The program
 * sets its own language variables before the application object exists, because one test reads the
 * system locale.
 */
#include "i18n/catalog_table.h"
#include "i18n/message_catalog.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;

// Locale choice, lookup order and filling, against small tables written per test and against
// the compiled-in ones.
class TestMessageCatalog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Locale code to file path, filled once in initTestCase(). Tests that need another file for a
    // language change a copy, so the rows after them still find these two.
    MessageCatalog::TableFiles m_small;

    // Gives back the full path, ready to go into a TableFiles map. A short write ends the whole
    // run through qFatal, since a test macro cannot leave a function that returns a value.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        // The QFile is destroyed on return, which flushes and closes it, so the caller can have
        // the table read at once.
        return path;
    }

    // Reads the table straight from its file, past the catalog's own choice of language and
    // fallback. Expected texts thus follow the real wording and need no change here when a
    // translator edits it.
    static QString builtIn(const QString &locale, const QString &key)
    {
        QString error;
        return readCatalogTable(MessageCatalog::builtInTables().value(locale), &error).value(key).toString();
    }

private slots:
    void initTestCase()
    {
        // Must come before the first write(). When initTestCase() fails, QtTest runs none of the
        // test functions, so none of them meets a missing table.
        QVERIFY(m_dir.isValid());
        // Plain literals: moc miscounts braces inside multi-line raw strings.
        const QByteArray en = "{\"common\": {\"save\": \"Save\", \"onlyEnglish\": \"Only here\"},"
                              " \"inbox\": {\"progress\": \"Processing {current} of {total} emails\","
                              " \"broken\": \"Step {current of {total}\"},"
                              " \"chat\": {\"loading\": {\"read_email\": [\"Reading...\", \"Opening {name}...\"]}}}";
        // Swedish leaves out common.onlyEnglish and inbox.broken on purpose: asking for them under
        // sv has to reach the English table.
        const QByteArray sv = "{\"common\": {\"save\": \"Spara\"},"
                              " \"inbox\": {\"progress\": \"Bearbetar {current} av {total} mejl\"},"
                              " \"chat\": {\"loading\": {\"read_email\": [\"Läser...\", \"Öppnar {name}...\"]}}}";
        // There is no entry for de or fr, which is what the rows with those codes rely on.
        m_small = {{QStringLiteral("en"), write(QStringLiteral("en.json"), en)},
                   {QStringLiteral("sv"), write(QStringLiteral("sv.json"), sv)}};
    }

    void initialLocale_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("saveText");

        // The region is dropped: sv-FI selects sv, and the fi-FI after it plays no part.
        QTest::newRow("Swedish in Finland") << QStringList{"sv-FI", "fi-FI"} << "sv" << "Spara";
        QTest::newRow("Swedish in Sweden") << QStringList{"sv-SE"} << "sv" << "Spara";
        QTest::newRow("bare code") << QStringList{"sv"} << "sv" << "Spara";
        QTest::newRow("underscore form") << QStringList{"sv_SE"} << "sv" << "Spara";
        QTest::newRow("upper case") << QStringList{"SV-SE"} << "sv" << "Spara";
        QTest::newRow("only the first counts") << QStringList{"en-US", "sv-SE"} << "en" << "Save";
        // The locale stays de although no table exists for it, and the texts come from English.
        // The sv-SE in second place is not tried, even though its table is there.
        QTest::newRow("German reads English") << QStringList{"de-DE", "sv-SE"} << "de" << "Save";
        // With no usable tag, be it an empty list, a null string or the C locale, the catalog
        // starts in en.
        QTest::newRow("none") << QStringList() << "en" << "Save";
        QTest::newRow("empty tag") << QStringList{QString()} << "en" << "Save";
        QTest::newRow("POSIX C") << QStringList{"C"} << "en" << "Save";
    }

    void initialLocale()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, locale);
        QFETCH(QString, saveText);
        MessageCatalog catalog(tags, m_small);
        QCOMPARE(catalog.locale(), locale);
        QCOMPARE(catalog.t(QStringLiteral("common.save")), saveText);
    }

    // main() below makes the system's language Swedish as used in Finland.
    void systemLanguageChoosesTheStart()
    {
        // Confirms the precondition first: if the variables set in runTests() had no effect on
        // this platform, the failure shows here and not as a wrong catalog locale.
        QCOMPARE(QLocale::system().uiLanguages().value(0), QStringLiteral("sv-FI"));
        // Without arguments the catalog takes the system's languages and the built-in tables,
        // hence the comparison with builtIn().
        MessageCatalog catalog;
        QCOMPARE(catalog.locale(), QStringLiteral("sv"));
        QCOMPARE(catalog.t(QStringLiteral("common.cancel")), builtIn(QStringLiteral("sv"), QStringLiteral("common.cancel")));
    }

    // A change is accepted only for a code that has a table, and only an actual change is
    // announced. The last column counts the localeChanged signals.
    void setLocale_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("notifications");

        QTest::newRow("en to sv") << "en" << "sv" << "sv" << 1;
        QTest::newRow("sv to en") << "sv" << "en" << "en" << 1;
        QTest::newRow("French ignored") << "en" << "fr" << "en" << 0;
        QTest::newRow("French ignored under sv") << "sv" << "fr" << "sv" << 0;
        // Unlike the tags given at construction, a code passed to setLocale() is not shortened:
        // sv-SE matches no key of the map and leaves en in place.
        QTest::newRow("region tag ignored") << "en" << "sv-SE" << "en" << 0;
        QTest::newRow("empty ignored") << "sv" << "" << "sv" << 0;
        QTest::newRow("same code is quiet") << "sv" << "sv" << "sv" << 0;
        QTest::newRow("from German to sv") << "de" << "sv" << "sv" << 1;
        // A catalog may start as de, as the row above does, but cannot be switched to it, because
        // de has no table.
        QTest::newRow("German cannot be chosen later") << "en" << "de" << "en" << 0;
    }

    void setLocale()
    {
        QFETCH(QString, start);
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QFETCH(int, notifications);
        MessageCatalog catalog({start}, m_small);
        // Attached after construction, so the count covers the setLocale() call alone.
        QSignalSpy spy(&catalog, &MessageCatalog::localeChanged);
        catalog.setLocale(code);
        QCOMPARE(catalog.locale(), locale);
        QCOMPARE(spy.count(), notifications);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");

        // Given as integers, so the filled rows also cover turning numbers into text.
        const QVariantMap progress{{QStringLiteral("current"), 3}, {QStringLiteral("total"), 10}};
        QTest::newRow("en filled") << "en" << "inbox.progress" << progress << "Processing 3 of 10 emails";
        QTest::newRow("sv filled") << "sv" << "inbox.progress" << progress << "Bearbetar 3 av 10 mejl";
        // An empty map leaves the placeholders standing as they are written in the table.
        QTest::newRow("unfilled without values") << "sv" << "inbox.progress" << QVariantMap()
                                                 << "Bearbetar {current} av {total} mejl";
        QTest::newRow("text filled as string")
            << "en" << "inbox.progress"
            << QVariantMap{{QStringLiteral("current"), QStringLiteral("three")}, {QStringLiteral("total"), 1.5}}
            << "Processing three of 1.5 emails";
        QTest::newRow("English-only key under sv") << "sv" << "common.onlyEnglish" << QVariantMap() << "Only here";
        // German has no table here, so even a key that Swedish also holds is answered in English.
        QTest::newRow("English-only key under de") << "de" << "common.save" << QVariantMap() << "Save";
        // Two rules in one row: a value goes in unchanged, without escaping, and a placeholder
        // with no value, here {total}, stays visible.
        QTest::newRow("markup stays text")
            << "en" << "inbox.progress" << QVariantMap{{QStringLiteral("current"), QStringLiteral("<b>3</b>")}}
            << "Processing <b>3</b> of {total} emails";
    }

    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        MessageCatalog catalog({locale}, m_small);
        // Both ways of asking must agree: translate() wraps the text in a QVariant, which can also
        // carry a phrase list, while t() gives a plain string.
        QCOMPARE(catalog.translate(key, values).toString(), expected);
        QCOMPARE(catalog.t(key, values), expected);
    }

    void builtInProgress_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("sv") << "sv";
    }

    // The real text of either language, with 3 and 10 where its placeholders stand.
    void builtInProgress()
    {
        QFETCH(QString, locale);
        const QString key = QStringLiteral("inbox.aiTaggingProgress");
        const QString text = builtIn(locale, key);
        // Without this check a table that had lost a placeholder would still pass, since the
        // replacement below would change nothing in the expected text either.
        QVERIFY(text.contains(QStringLiteral("{current}")) && text.contains(QStringLiteral("{total}")));
        MessageCatalog catalog({locale}, MessageCatalog::builtInTables());
        QString expected = text;
        expected.replace(QStringLiteral("{current}"), QStringLiteral("3")).replace(QStringLiteral("{total}"), QStringLiteral("10"));
        QCOMPARE(catalog.t(key, {{QStringLiteral("current"), 3}, {QStringLiteral("total"), 10}}), expected);
        // A brace left over would mean that the text has a further placeholder for which this test
        // passes no value.
        QVERIFY(!expected.contains(u'{'));
    }

    void missingKeyShowsItselfAndWarnsOnce()
    {
        MessageCatalog catalog({QStringLiteral("sv")}, m_small);
        const QString key = QStringLiteral("inbox.neverWritten");
        // QtTest fails the test if this exact warning does not arrive, so the first lookup is held
        // to giving it.
        QTest::ignoreMessage(QtWarningMsg, "Missing text for key inbox.neverWritten");
        QCOMPARE(catalog.t(key), key);
        // Set only after the first lookup. From here to the end of the function a matching warning
        // is a failure, which covers t() and translate() alike.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Missing text")));
        QCOMPARE(catalog.t(key), key);
        QCOMPARE(catalog.translate(key).toString(), key);
        // Showing the key in place of a text does not make it count as present.
        QVERIFY(!catalog.contains(key));
    }

    void emptyKeyIsNoTextAndNoWarning()
    {
        MessageCatalog catalog({QStringLiteral("sv")}, m_small);
        // The pattern matches a warning with any character in it, so this test allows no warning
        // at all, not just none about missing texts.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(catalog.t(QString()), QString());
        QCOMPARE(catalog.translate(QString()).toString(), QString());
        QVERIFY(!catalog.contains(QString()));
    }

    // A default passed by the caller replaces both the key as the shown text and the warning about
    // it.
    void callerDefaultStandsInQuietly()
    {
        MessageCatalog catalog({QStringLiteral("en")}, m_small);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(catalog.translate(QStringLiteral("common.moveTo"), {}, QStringLiteral("Move to…")).toString(),
                 QStringLiteral("Move to…"));
        // A key that exists wins over the default.
        QCOMPARE(catalog.translate(QStringLiteral("common.save"), {}, QStringLiteral("x")).toString(),
                 QStringLiteral("Save"));
    }

    // The first brace is not closed before the next one opens. The text is then shown whole as
    // written: {total} stays too, although a value of 10 was passed for it.
    void faultyPlaceholderShownUnfilled()
    {
        MessageCatalog catalog({QStringLiteral("sv")}, m_small);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Faulty placeholder in inbox\\.broken")));
        QCOMPARE(catalog.t(QStringLiteral("inbox.broken"), {{QStringLiteral("total"), 10}}),
                 QStringLiteral("Step {current of {total}"));
    }

    // An empty second column asks in the active language. A named one overrides it for that call,
    // and de goes to English, not to the active Swedish.
    void phraseLists_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("active sv") << "sv" << "" << QStringList{"Läser...", "Öppnar {name}..."};
        QTest::newRow("agent en under sv") << "sv" << "en" << QStringList{"Reading...", "Opening {name}..."};
        QTest::newRow("agent sv under en") << "en" << "sv" << QStringList{"Läser...", "Öppnar {name}..."};
        QTest::newRow("agent de falls back") << "sv" << "de" << QStringList{"Reading...", "Opening {name}..."};
    }

    void phraseLists()
    {
        QFETCH(QString, active);
        QFETCH(QString, asked);
        QFETCH(QStringList, expected);
        MessageCatalog catalog({active}, m_small);
        const QString key = QStringLiteral("chat.loading.read_email");
        QCOMPARE(catalog.phrases(key, asked), expected);
        QVERIFY(catalog.contains(key, asked));
        QVERIFY(!catalog.contains(QStringLiteral("chat.loading.unknown_tool"), asked));
        // A missing list comes back empty, not as a list holding the key, so a caller can test for
        // it.
        QVERIFY(catalog.phrases(QStringLiteral("chat.loading.unknown_tool"), asked).isEmpty());
    }

    void phraseListFilledAsAWhole()
    {
        MessageCatalog catalog({QStringLiteral("en")}, m_small);
        // Each entry of the list is filled with the same values. "Reading..." has no placeholder
        // and passes through unchanged.
        QCOMPARE(catalog.translate(QStringLiteral("chat.loading.read_email"), {{QStringLiteral("name"), QStringLiteral("a.pdf")}}),
                 QVariant(QStringList{"Reading...", "Opening a.pdf..."}));
    }

    // Two ways to fail: a path at which no file was written, and JSON that breaks off in the
    // middle of an object.
    void unreadableTableLeavesTheFallback_data()
    {
        QTest::addColumn<QString>("svFile");
        QTest::newRow("absent") << m_dir.filePath(QStringLiteral("absent.json"));
        QTest::newRow("damaged") << write(QStringLiteral("damaged.json"), "{\"common\": {\"save\": ");
    }

    void unreadableTableLeavesTheFallback()
    {
        QFETCH(QString, svFile);
        MessageCatalog::TableFiles tables = m_small;
        tables.insert(QStringLiteral("sv"), svFile);
        MessageCatalog catalog({QStringLiteral("en")}, tables);
        catalog.setLocale(QStringLiteral("sv"));
        // The switch succeeds although the file cannot be read, because having an entry in the map
        // is enough.
        QCOMPARE(catalog.locale(), QStringLiteral("sv"));
        // Placed after setLocale() on purpose: the warning has to come from the first lookup, and
        // one given during the switch would leave this expectation unmet.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load the sv texts")));
        QCOMPARE(catalog.t(QStringLiteral("common.save")), QStringLiteral("Save"));
        // Read once: no second warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Cannot load")));
        QCOMPARE(catalog.t(QStringLiteral("common.onlyEnglish")), QStringLiteral("Only here"));
    }

    // Loaded on first use: a table is not read while its locale is not asked for.
    void tablesLoadLazily()
    {
        // No file exists at this path yet. An attempt to read it before write() below would fail
        // and leave the English "Save" as the answer, so "Spara sent" shows that reading waited.
        const QString path = m_dir.filePath(QStringLiteral("late.json"));
        MessageCatalog::TableFiles tables = m_small;
        tables.insert(QStringLiteral("sv"), path);
        MessageCatalog catalog({QStringLiteral("en")}, tables);
        QCOMPARE(catalog.t(QStringLiteral("common.save")), QStringLiteral("Save"));
        write(QStringLiteral("late.json"), "{\"common\": {\"save\": \"Spara sent\"}}");
        catalog.setLocale(QStringLiteral("sv"));
        QCOMPARE(catalog.t(QStringLiteral("common.save")), QStringLiteral("Spara sent"));
    }

    void builtInTablesSwitchEveryText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("cancel") << "common.cancel";
        QTest::newRow("new email") << "inbox.newEmail";
        QTest::newRow("just now") << "time.justNow";
    }

    void builtInTablesSwitchEveryText()
    {
        QFETCH(QString, key);
        // en-GB selects the built-in English table, so the switch below goes from en to sv.
        MessageCatalog catalog({QStringLiteral("en-GB")}, MessageCatalog::builtInTables());
        QCOMPARE(catalog.t(key), builtIn(QStringLiteral("en"), key));
        catalog.setLocale(QStringLiteral("sv"));
        QCOMPARE(catalog.t(key), builtIn(QStringLiteral("sv"), key));
        // Makes sure that the two languages differ for this key. If they were equal, the
        // comparisons above would pass without any switch.
        QVERIFY(builtIn(QStringLiteral("sv"), key) != builtIn(QStringLiteral("en"), key));
    }
};

// Stands in for the usual QtTest main, which would leave no place to set the variables before the
// application starts.
static int runTests(int argc, char **argv)
{
    // Read by the system locale once, when it is first asked for.
    qputenv("LANGUAGE", "sv_FI:fi_FI");
    // Both variables are overwritten, so the language set on the machine that runs the test has no
    // influence on the result.
    qputenv("LC_ALL", "sv_FI.UTF-8");
    QCoreApplication app(argc, argv);
    TestMessageCatalog test;
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runTests)
#include "test_message_catalog.moc"
