/*
 * Runs readCatalogTable on JSON written to temporary files and checks the flat table it returns,
 * in which nested object names are joined with dots to form the key. Every row of read_data passes
 * through write() to a file of its own, and read() compares the outcome with the expected map. A
 * refusal is total: an empty table together with a non-empty error text.
 */
#include "i18n/catalog_table.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;

class TestCatalogTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray &content)
    {
        // Static, so the number runs on over all rows and no row finds the content of an earlier
        // one.
        static int counter = 0;
        const QString path = m_dir.filePath(QStringLiteral("table%1.json").arg(++counter));
        QFile file(path);
        // A short write is caught as well as a failed one. The QTest check macros return without a
        // value, which a function returning QString does not allow, hence qFatal.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("expected"); // empty: refused

        QTest::newRow("groups of texts")
            << QByteArray(R"({"common": {"save": "Save", "cancel": "Cancel"}, "time": {"justNow": "Just now"}})")
            << QVariantMap{{"common.save", "Save"}, {"common.cancel", "Cancel"}, {"time.justNow", "Just now"}};
        QTest::newRow("sub-groups and phrase lists")
            << QByteArray(R"({"chat": {"title": "Chat", "loading": {"read_email": ["A", "B"]}, "completed": {"read_email": "Read"}}})")
            << QVariantMap{{"chat.title", "Chat"},
                           {"chat.loading.read_email", QStringList{"A", "B"}},
                           {"chat.completed.read_email", "Read"}};
        QTest::newRow("text as written")
            << QByteArray(R"({"a": {"b": "<b>{name}</b> \u00e5 \n"}})")
            << QVariantMap{{"a.b", QStringLiteral("<b>{name}</b> å \n")}};
        QTest::newRow("broken json") << QByteArray(R"({"common": {"save": "Save",})") << QVariantMap();
        QTest::newRow("array at the top") << QByteArray(R"(["Save"])") << QVariantMap();
        QTest::newRow("text outside a group") << QByteArray(R"({"save": "Save"})") << QVariantMap();
        // The valid "save" beside the number is lost too: one wrong value refuses the whole table.
        QTest::newRow("number as text")
            << QByteArray(R"({"common": {"save": "Save", "count": 3}})") << QVariantMap();
        QTest::newRow("number in a list")
            << QByteArray(R"({"chat": {"loading": {"x": ["A", 1]}}})") << QVariantMap();
        QTest::newRow("null text") << QByteArray(R"({"common": {"save": null}})") << QVariantMap();
    }

    void read()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, expected);
        // Filled beforehand, so a successful read has to clear the string and not merely leave it
        // alone.
        QString error = QStringLiteral("untouched");
        const CatalogTable table = readCatalogTable(write(json), &error);
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
        // With the sizes equal, finding each expected key below also rules out extra ones.
        QCOMPARE(table.size(), expected.size());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QCOMPARE(table.value(it.key()), it.value());
    }

    void missingFileIsAnError()
    {
        QString error;
        QVERIFY(readCatalogTable(m_dir.filePath(QStringLiteral("absent.json")), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogTable)
#include "test_catalog_table.moc"
