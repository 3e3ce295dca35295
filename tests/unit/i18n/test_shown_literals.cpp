// No view writes out a text of its own that the catalog holds in Swedish: such a literal shows
// English under the Swedish interface. Every QML file of the program is read; a string literal
// that reads like a text (not an identifier, path or object name) and matches an English
// catalog text with a different Swedish one, ignoring case, blanks and punctuation ("Logout"
// for "Log out", "From:" for "From"), is reported with its file, line and key.
#include "i18n/catalog_table.h"
#include "i18n/message_catalog.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

using namespace tarvexa;

namespace {

QString normalised(const QString &text)
{
    QString letters;
    for (const QChar c : text)
        if (c.isLetter())
            letters += c.toLower();
    return letters;
}

// English catalog text (normalised) → its key, for the texts whose Swedish differs.
using EnglishTexts = QHash<QString, QString>;

EnglishTexts englishWithSwedish()
{
    QString error;
    const CatalogTable en = readCatalogTable(MessageCatalog::builtInTables().value(QStringLiteral("en")), &error);
    const CatalogTable sv = readCatalogTable(MessageCatalog::builtInTables().value(QStringLiteral("sv")), &error);
    EnglishTexts texts;
    for (auto it = en.cbegin(); it != en.cend(); ++it) {
        if (it.value().userType() != QMetaType::QString || sv.value(it.key()) == it.value())
            continue;
        const QString key = normalised(it.value().toString());
        // The same English under several keys: the first in order names it, the same every run.
        if (!key.isEmpty() && (!texts.contains(key) || it.key() < texts.value(key)))
            texts.insert(key, it.key());
    }
    return texts;
}

// Identifiers, object names, paths, property names and enum-like values: not shown as they are.
bool looksLikeText(const QString &literal)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z/.#][A-Za-z0-9_:/.#-]*$"));
    return !literal.isEmpty() && !identifier.match(literal).hasMatch();
}

// "file:line: literal -> key" for each shown literal in `source` that the catalog translates.
QStringList findEnglishLiterals(const QString &source, const QString &name, const EnglishTexts &english)
{
    QStringList found;
    int line = 1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && i + 1 < source.size() && source.at(i + 1) == u'/') {
            while (i + 1 < source.size() && source.at(i + 1) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < source.size() && source.at(i + 1) == u'*') {
            for (i += 2; i + 1 < source.size() && !(source.at(i) == u'*' && source.at(i + 1) == u'/'); ++i)
                line += source.at(i) == u'\n';
            ++i;
        } else if (c == u'"' || c == u'\'') {
            QString literal;
            for (++i; i < source.size() && source.at(i) != c && source.at(i) != u'\n'; ++i) {
                if (source.at(i) == u'\\' && i + 1 < source.size())
                    ++i;
                literal += source.at(i);
            }
            const auto hit = english.constFind(normalised(literal));
            if (looksLikeText(literal) && hit != english.constEnd())
                found << QStringLiteral("%1:%2: \"%3\" is %4").arg(name).arg(line).arg(literal, hit.value());
        }
    }
    return found;
}

QString sourceRoot()
{
    // This file lives in tests/unit/i18n of the source tree.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../../src"));
}

} // namespace

class TestShownLiterals : public QObject
{
    Q_OBJECT

    EnglishTexts m_english;

private slots:
    void initTestCase()
    {
        m_english = englishWithSwedish();
        QVERIFY(m_english.size() > 400);
    }

    // The reader itself, on small views: what it must report and what it must let pass.
    void readsViews_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("written out") << "Label { text: \"Move to trash\" }" << QStringList{"inbox.moveToTrash"};
        QTest::newRow("other spelling") << "NavButton { label: \"Logout\" }" << QStringList{"auth.logout"};
        QTest::newRow("with a colon") << "Label { text: 'From:' }" << QStringList{"inbox.from"};
        QTest::newRow("one of two") << "text: busy ? \"Saving...\" : tr.t(\"compose.saveDraft\")"
                                    << QStringList{"common.saving"};
        QTest::newRow("through the catalog") << "Label { text: tr.t(\"inbox.moveToTrash\") }" << QStringList();
        QTest::newRow("object name") << "Item { objectName: \"logout\" }" << QStringList();
        QTest::newRow("in a comment") << "// Shown with \"Try again\" when set.\nItem {}" << QStringList();
        QTest::newRow("in a block comment") << "/* \"Try again\" */ Item {}" << QStringList();
        QTest::newRow("no swedish of its own") << "Label { text: \"TARVEXA\" }" << QStringList();
    }

    void readsViews()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        const QStringList found = findEnglishLiterals(source, QStringLiteral("View.qml"), m_english);
        QStringList foundKeys;
        for (const QString &line : found)
            foundKeys << line.section(u' ', -1);
        QCOMPARE(foundKeys, keys);
    }

    void everyViewTakesItsTextsFromTheCatalog()
    {
        QStringList found;
        int files = 0;
        QDirIterator it(sourceRoot(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            found << findEnglishLiterals(QString::fromUtf8(file.readAll()),
                                         QDir(sourceRoot()).relativeFilePath(path), m_english);
        }
        QVERIFY2(files > 50, qPrintable(sourceRoot()));
        QVERIFY2(found.isEmpty(), qPrintable(u'\n' + found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestShownLiterals)
#include "test_shown_literals.moc"
