/*
 * Checks the phrases shown while the agent works: which list is chosen, how it rotates and what
 * remains when a tool ends. The tests fix the start index, so the expected phrase can be looked up
 * in the same catalog the object uses. Rotation is tested against the real timer, so that test
 * lasts about one rotation period.
 */
#include "chat/loading_phrase.h"

#include "i18n/message_catalog.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestLoadingPhrase : public QObject
{
    Q_OBJECT

    // The interface speaks English throughout; only the agent language picks the phrases.
    MessageCatalog m_catalog{QStringList{QStringLiteral("en")}, MessageCatalog::builtInTables()};

private slots:
    void listFollowsToolAndAgentLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("listKey");
        QTest::addColumn<QString>("listLocale");
        QTest::newRow("turn, English") << "en" << QString() << "chat.loading.processing" << "en";
        QTest::newRow("turn, Swedish") << "sv" << QString() << "chat.loading.processing" << "sv";
        QTest::newRow("tool, Swedish") << "sv" << "search_emails" << "chat.loading.search_emails" << "sv";
        QTest::newRow("tool, English") << "en" << "gcal_create_event" << "chat.loading.gcal_create_event" << "en";
        // A tool without a list of its own falls back to the general processing list.
        QTest::newRow("tool without phrases") << "en" << "not_a_listed_tool" << "chat.loading.processing" << "en";
    }
    void listFollowsToolAndAgentLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, tool);
        QFETCH(QString, listKey);
        QFETCH(QString, listLocale);

        LoadingPhrase phrase(&m_catalog);
        phrase.setLanguage(language);
        // Index 7 is the eighth phrase; a fixed start makes the text predictable.
        phrase.setStartIndex([] { return 7; });
        phrase.startTurn();
        if (!tool.isEmpty())
            phrase.startTool(tool);
        const QStringList list = m_catalog.phrases(listKey, listLocale);
        QCOMPARE(list.size(), LoadingPhrase::kPhrases);
        QCOMPARE(phrase.text(), list.at(7));
        QVERIFY(phrase.rotating());
    }

    // Every few seconds the next phrase, wrapping after the tenth; when the tool call ends the
    // generic list stays where the index got to, and no longer moves.
    void rotatesAndHoldsAfterTool()
    {
        LoadingPhrase phrase(&m_catalog);
        // Starts on the last of the ten phrases, so a single step has to wrap from 9 to 0.
        phrase.setStartIndex([] { return 9; });
        phrase.startTool(QStringLiteral("read_email"));
        // Created after startTool, so the text change of the start itself is not recorded. The
        // extra second in the wait leaves room for a late timer.
        QSignalSpy moved(&phrase, &LoadingPhrase::textChanged);
        QVERIFY(moved.wait(LoadingPhrase::kRotationMs + 1000));
        QCOMPARE(phrase.index(), 0);
        QCOMPARE(phrase.text(), m_catalog.phrases(QStringLiteral("chat.loading.read_email"), QStringLiteral("en")).at(0));
        phrase.stopTool();
        QVERIFY(!phrase.rotating());
        QCOMPARE(phrase.text(), QStringLiteral("Thinking..."));
    }

    // A null catalog is allowed: the text is then a fixed English word.
    void withoutCatalogSaysProcessing()
    {
        LoadingPhrase phrase(nullptr);
        phrase.startTurn();
        QCOMPARE(phrase.text(), QStringLiteral("Processing..."));
    }
};

QTEST_GUILESS_MAIN(TestLoadingPhrase)
#include "test_loading_phrase.moc"
