/*
 * Pins down how message rows are condensed into a message count and a replied flag per thread.
 * Each data row hands thread ids and a JSON array to shapeThreadSummary() and compares both
 * resulting hashes in full, so a surplus or absent thread fails just like a wrong value. A thread
 * counts as replied once one of its rows was sent or created internally.
 */
#include "inbox/live/thread_info.h"

#include <QJsonObject>
#include <QTest>

using namespace tarvexa;

using Counts = QHash<QString, int>;
using Replied = QHash<QString, bool>;

namespace {

QJsonObject message(const QString &thread, bool createdInternal, bool sent)
{
    return {{"thread_id", thread}, {"created_internal", createdInternal}, {"is_sent", sent}};
}

} // namespace

class TestThreadSummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shape_data();
    void shape();
};

void TestThreadSummary::shape_data()
{
    QTest::addColumn<QStringList>("threads");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<Replied>("replied");

    QTest::newRow("four messages, one sent")
        << QStringList{"t1"}
        << QJsonArray{message("t1", false, false), message("t1", false, false), message("t1", false, true),
                      message("t1", false, false)}
        << Counts{{"t1", 4}} << Replied{{"t1", true}};
    QTest::newRow("written here counts as replied")
        << QStringList{"t1", "t2"} << QJsonArray{message("t1", true, false), message("t2", false, false)}
        << Counts{{"t1", 1}, {"t2", 1}} << Replied{{"t1", true}, {"t2", false}};
    // t9 has no rows, yet it must appear with 0 and false instead of being absent from the hashes.
    QTest::newRow("a thread without rows")
        << QStringList{"t1", "t9"} << QJsonArray{message("t1", false, false)}
        << Counts{{"t1", 1}, {"t9", 0}} << Replied{{"t1", false}, {"t9", false}};
    // The foreign row is a sent one: it must neither add a key nor turn t1 into a replied thread.
    QTest::newRow("rows of threads not asked for are ignored")
        << QStringList{"t1"} << QJsonArray{message("t1", false, false), message("other", false, true)}
        << Counts{{"t1", 1}} << Replied{{"t1", false}};
}

void TestThreadSummary::shape()
{
    QFETCH(QStringList, threads);
    QFETCH(QJsonArray, rows);
    // QFETCH is a macro, and the comma inside QHash<QString, int> would split its arguments, hence
    // the alias.
    QFETCH(Counts, counts);
    QFETCH(Replied, replied);

    const ThreadSummary summary = shapeThreadSummary(threads, rows);
    QCOMPARE(summary.counts, counts);
    QCOMPARE(summary.replied, replied);
}

QTEST_GUILESS_MAIN(TestThreadSummary)
#include "test_thread_summary.moc"
