/*
 * Checks how the chat's place is chosen from a narrow flag, a column count and the width those
 * columns take. Each row of the table feeds follow() on a fresh ChatPlacement and reads back the
 * kind and the width, which must come out as it went in. A second test counts the signals that
 * repeated follow() calls send.
 */
#include "chat/chat_placement.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestChatPlacement : public QObject
{
    Q_OBJECT

private slots:
    void followsTheBoard_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qreal>("columnsWidth");
        QTest::newRow("no columns") << false << 0 << "column" << 0.0;
        QTest::newRow("four columns leave room") << false << 4 << "column" << 1150.5;
        QTest::newRow("five go under it") << false << 5 << "fixed" << 1500.0;
        QTest::newRow("narrow is a sheet") << true << 1 << "sheet" << 420.0;
        // Narrow is decided before the count: five columns give a sheet here but "fixed" in the
        // wide row above.
        QTest::newRow("narrow with many") << true << 5 << "sheet" << 2100.0;
    }
    void followsTheBoard()
    {
        QFETCH(bool, narrow);
        QFETCH(int, count);
        QFETCH(QString, kind);
        QFETCH(qreal, columnsWidth);
        ChatPlacement placement;
        placement.follow(narrow, count, columnsWidth);
        QCOMPARE(placement.kind(), kind);
        QCOMPARE(placement.columnsWidth(), columnsWidth);
    }

    // Views bind to it through the layout animation: one change, one signal; no change, none.
    void reportsOnlyChanges()
    {
        ChatPlacement placement;
        QSignalSpy changed(&placement, &ChatPlacement::changed);
        placement.follow(false, 2, 600);
        QCOMPARE(changed.size(), 1);
        placement.follow(false, 2, 600);
        QCOMPARE(changed.size(), 1);
        placement.follow(true, 2, 600);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(placement.kind(), QStringLiteral("sheet"));
    }
};

QTEST_GUILESS_MAIN(TestChatPlacement)
#include "test_chat_placement.moc"
