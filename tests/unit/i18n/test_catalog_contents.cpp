/*
 * Reads the compiled-in English and Swedish tables once and checks them against each other,
 * against the list in promised_keys.h and against a few fixed wordings. initTestCase fills the two
 * tables that the tests then only read. The checks lean on each other: stray keys are looked for
 * in English alone, because another test already demands equal keys in both languages. A value is
 * either a single text or a list of phrases, and textsOf turns both into a list so that the same
 * checks apply.
 */
#include "i18n/catalog_table.h"
#include "i18n/message_catalog.h"
#include "i18n/placeholder_text.h"
#include "promised_keys.h"

#include <QSet>
#include <QStringList>
#include <QTest>

using namespace tarvexa;

// The compiled-in tables themselves: complete, in step with each other, well-formed.
class TestCatalogContents : public QObject
{
    Q_OBJECT

    CatalogTable m_en;
    CatalogTable m_sv;

    // The closing dot limits the match to names inside the group, such as
    // "chat.loading.processing"; the "chat.completed" texts are single ones.
    static bool isPhraseList(const QString &key) { return key.startsWith(QStringLiteral("chat.loading.")); }

    // A read error is only logged here. It is the check for empty tables in initTestCase that
    // stops the run, since Qt Test skips the other tests when that one fails.
    static CatalogTable load(const QString &locale)
    {
        QString error;
        const CatalogTable table = readCatalogTable(MessageCatalog::builtInTables().value(locale), &error);
        if (!error.isEmpty())
            qWarning() << locale << error;
        return table;
    }

    static QStringList textsOf(const QVariant &value)
    {
        return value.userType() == QMetaType::QStringList ? value.toStringList()
                                                          : QStringList{value.toString()};
    }

    static QSet<QString> keySet(const CatalogTable &table)
    {
        const QList<QString> keys = table.keys();
        return {keys.cbegin(), keys.cend()};
    }

private slots:
    void initTestCase()
    {
        m_en = load(QStringLiteral("en"));
        m_sv = load(QStringLiteral("sv"));
        QVERIFY(!m_en.isEmpty());
        QVERIFY(!m_sv.isEmpty());
    }

    // A text added in one language only shows up here, named.
    void bothTablesHoldTheSameKeys()
    {
        const QSet<QString> en = keySet(m_en);
        const QSet<QString> sv = keySet(m_sv);
        // subtract changes the set it is called on, so it works on a copy; en is needed unchanged
        // for the opposite comparison.
        QStringList onlyEn = QSet<QString>(en).subtract(sv).values();
        QStringList onlySv = QSet<QString>(sv).subtract(en).values();
        // A QSet has no fixed order, so sorting keeps the failure message the same from run to
        // run.
        onlyEn.sort();
        onlySv.sort();
        QCOMPARE(onlyEn, QStringList());
        QCOMPARE(onlySv, QStringList());
    }

    // Nothing beyond what the screens ask for: a stray key is most likely a misspelt one.
    void noKeyBeyondThePromisedOnes()
    {
        QSet<QString> promised;
        for (const PromisedGroup &group : kPromisedKeys)
            for (const QString &name : QString::fromLatin1(group.names).split(u' '))
                promised.insert(QString::fromLatin1(group.group) + u'.' + name);
        // What remains after the subtraction are keys in the table that are not in the list. The
        // opposite case, a listed key without a text, is caught by promisedKey.
        QStringList extra = keySet(m_en).subtract(promised).values();
        extra.sort();
        QCOMPARE(extra, QStringList());
    }

    void promisedKey_data()
    {
        QTest::addColumn<QString>("key");
        for (const PromisedGroup &group : kPromisedKeys)
            for (const QString &name : QString::fromLatin1(group.names).split(u' ')) {
                const QString key = QString::fromLatin1(group.group) + u'.' + name;
                // The key doubles as the row's name, so a failure says which text is at fault.
                QTest::newRow(qPrintable(key)) << key;
            }
    }

    // Present in both languages, of the right kind, with usable placeholders and the same ones.
    void promisedKey()
    {
        QFETCH(QString, key);
        QVERIFY(m_en.contains(key));
        QVERIFY(m_sv.contains(key));
        const QVariant en = m_en.value(key);
        const QVariant sv = m_sv.value(key);
        const bool list = isPhraseList(key);
        // Compares two booleans, so it fails both for a phrase key with a single text and for an
        // ordinary key with a list.
        QCOMPARE(en.userType() == QMetaType::QStringList, list);
        QCOMPARE(sv.userType() == QMetaType::QStringList, list);

        const QStringList enTexts = textsOf(en);
        const QStringList svTexts = textsOf(sv);
        if (list) {
            QCOMPARE(enTexts.size(), 10);
            QCOMPARE(svTexts.size(), 10);
            // Turning the list into a set drops duplicates, so a size of 10 means that no phrase
            // is repeated.
            QCOMPARE(QSet<QString>(enTexts.cbegin(), enTexts.cend()).size(), 10);
            QCOMPARE(QSet<QString>(svTexts.cbegin(), svTexts.cend()).size(), 10);
        }
        for (const QStringList &texts : {enTexts, svTexts})
            for (const QString &text : texts) {
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(key));
                QCOMPARE(placeholderSyntax(text), PlaceholderSyntax::Valid);
            }
        // Sorted before comparing because a translation may put its placeholders in another order:
        // "Processing {current} of {total} emails" needs current and total in Swedish too,
        // wherever they stand.
        QStringList enNames = placeholderNames(enTexts.join(u' '));
        QStringList svNames = placeholderNames(svTexts.join(u' '));
        enNames.sort();
        svNames.sort();
        QCOMPARE(svNames, enNames);
    }

    // Texts the screens quote word for word.
    void englishWording_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("loading") << "common.loading" << "Loading...";
        QTest::newRow("no results") << "common.noResults" << "No results found";
        QTest::newRow("generic error") << "errors.generic" << "Something went wrong";
        QTest::newRow("network error") << "errors.network" << "Network error. Please check your connection.";
        QTest::newRow("discard changes") << "confirm.discardChanges"
                                         << "You have unsaved changes. Do you want to save them?";
        QTest::newRow("no subject") << "inbox.noSubject" << "(No Subject)";
        QTest::newRow("progress") << "inbox.aiTaggingProgress" << "Processing {current} of {total} emails";
        QTest::newRow("minutes ago") << "time.minutesAgo" << "{minutes} minutes ago";
        QTest::newRow("for tools") << "settings.forTools" << "for {name} tools";
        QTest::newRow("trailing space kept") << "inbox.syncInfo"
            << "This might take a couple of minutes. Go grab a coffee. You might see more emails than "
               "you chose to sync, the number you chose are the minimum. We determine the optimal "
               "number of emails to sync based on inbox, trash and spam sizes. ";
        QTest::newRow("arrow kept") << "smtp.passwordHintYahoo"
            << "Yahoo requires an App Password. Generate one at: Account Security → Generate app password";
        // The review screen's own wording, its slips included: the screen quotes it as it is.
        QTest::newRow("review instructions") << "inbox.reviewInstructions"
            << "Alright, lets get you started. These are your latest emails from the inbox. Scroll through "
               "them, and mark those were you feel you still need to take some form of action. Respond "
               "someone, check something, wait for someone etc. Dont worry all your emails will be one "
               "click away always, this is just to get you started.";
        QTest::newRow("new email button") << "inbox.newEmail" << "New email";
        QTest::newRow("new email title") << "compose.newEmail" << "New Email";
    }

    void englishWording()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        // An exact comparison, so case, closing blanks and punctuation all count.
        QCOMPARE(m_en.value(key).toString(), text);
    }

    void genericPhrasesInOrder()
    {
        // Lists are compared element by element, so reordering the phrases fails as well as
        // rewording them.
        QCOMPARE(m_en.value(QStringLiteral("chat.loading.processing")).toStringList(),
                 (QStringList{"Thinking...", "Processing...", "Working...", "Analyzing...",
                              "Computing...", "Figuring it out...", "Almost there...",
                              "Crunching data...", "One moment...", "Hold on..."}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogContents)
#include "test_catalog_contents.moc"
