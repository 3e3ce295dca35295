#include "inbox/drag/drag_geometry.h"

#include <QTest>

using namespace tarvexa::drag_geometry;

namespace {

ColumnArea column(const QString &id, qreal left, int count, bool accepts = true)
{
    ColumnArea area;
    area.boardId = id;
    area.area = QRectF(left, 100, 280, 600);
    area.count = count;
    area.acceptsDrops = accepts;
    return area;
}

// A card-sized rectangle whose top-left is at the given point.
QRectF cardAt(qreal x, qreal y)
{
    return QRectF(x, y, 280, kCardHeight);
}

} // namespace

class TestDragGeometry : public QObject
{
    Q_OBJECT

private slots:
    void autoScroll_data()
    {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("speed");
        // 1600 px wide: the zones are the outer 200 px.
        QTest::newRow("left edge") << 0.0 << -12.0;
        QTest::newRow("past left edge") << -30.0 << -12.0;
        QTest::newRow("middle of left zone") << 100.0 << -7.0;
        QTest::newRow("one eighth from left") << 199.999 << -2.0;
        QTest::newRow("just outside left zone") << 200.0 << 0.0;
        QTest::newRow("centre") << 800.0 << 0.0;
        QTest::newRow("just outside right zone") << 1400.0 << 0.0;
        QTest::newRow("one eighth from right") << 1400.001 << 2.0;
        QTest::newRow("right edge") << 1600.0 << 12.0;
    }

    void autoScroll()
    {
        QFETCH(qreal, x);
        QFETCH(qreal, speed);
        QVERIFY2(qAbs(autoScrollSpeed(x, 1600) - speed) < 0.001,
                 qPrintable(QString::number(autoScrollSpeed(x, 1600))));
    }

    void clickSlop()
    {
        QVERIFY(!leftClickSlop({10, 10}, {14, 10}));
        QVERIFY(!leftClickSlop({10, 10}, {15, 5}));
        QVERIFY(leftClickSlop({10, 10}, {16, 10}));
        QVERIFY(leftClickSlop({10, 10}, {10, 3.5}));
    }

    // Within its column a card takes the slot it covers most once that reaches 40 %.
    void sortWithinColumn_data()
    {
        QTest::addColumn<qreal>("top");
        QTest::addColumn<int>("index");   // -1: stays
        // Column top at 100, slots every 120 px; the card sits at index 0.
        QTest::newRow("own slot") << 100.0 << -1;
        QTest::newRow("a third over the next") << 100.0 + 40 << -1;
        QTest::newRow("more over the next") << 100.0 + 70 << 1;
        QTest::newRow("squarely on 3") << 100.0 + 360 << 3;
        QTest::newRow("past the last card") << 100.0 + 5 * 120 + 200 << -1;
    }

    void sortWithinColumn()
    {
        QFETCH(qreal, top);
        QFETCH(int, index);
        const auto next = sortTarget(cardAt(10, top), DropSlot{"a", 0}, {column("a", 10, 5), column("b", 310, 3)});
        if (index < 0)
            QVERIFY(!next);
        else
            QCOMPARE(next, std::optional(DropSlot{"a", index}));
    }

    // Another column takes the card when it covers that column's area by 40 %: at the card it
    // covers most, at the end when it covers none, at 0 when the column is empty; never a
    // column that refuses drops.
    void sortAcrossColumns()
    {
        const QList<ColumnArea> columns{column("a", 10, 5), column("b", 310, 3), column("empty", 610, 0),
                                        column("sent", 910, 4, false)};
        QCOMPARE(sortTarget(cardAt(310, 100 + 130), DropSlot{"a", 0}, columns), std::optional(DropSlot{"b", 1}));
        QCOMPARE(sortTarget(cardAt(310, 100 + 450), DropSlot{"a", 0}, columns), std::optional(DropSlot{"b", 3}));
        QCOMPARE(sortTarget(cardAt(600, 140), DropSlot{"a", 0}, columns), std::optional(DropSlot{"empty", 0}));
        // Less than 40 % over "b": the card stays in its own column.
        QVERIFY(!sortTarget(cardAt(120, 100), DropSlot{"a", 0}, columns));
        QVERIFY(!sortTarget(cardAt(910, 100), DropSlot{"a", 0}, columns));
    }

    void scrolledColumn()
    {
        ColumnArea area = column("a", 10, 50);
        area.scroll = 1200;   // index 10 at the top of the area
        QCOMPARE(sortTarget(cardAt(10, 100 + 125), DropSlot{"a", 0}, {area}), std::optional(DropSlot{"a", 11}));
    }

    void pacer()
    {
        SortPacer pacer;
        pacer.start({0, 0}, 1000);
        QVERIFY(!pacer.due({30, 0}, 1040));          // too soon
        QVERIFY(!pacer.due({8, 0}, 1060));           // not far enough
        QVERIFY(pacer.due({30, 0}, 1060));
        QVERIFY(!pacer.due({60, 0}, 1090));          // 30 ms after that check

        // Going back to the slot just left needs a turn of more than a radian.
        pacer.start({0, 0}, 0);
        QVERIFY(pacer.due({0, 20}, 100));            // moving down
        pacer.moved(DropSlot{"a", 0});
        QVERIFY(pacer.allows(DropSlot{"a", 1}, DropSlot{"a", 2}));
        QVERIFY(pacer.due({5, 40}, 200));            // still mostly down
        QVERIFY(!pacer.allows(DropSlot{"a", 1}, DropSlot{"a", 0}));
        QVERIFY(pacer.due({5, 20}, 300));            // now up: turned by π
        QVERIFY(pacer.allows(DropSlot{"a", 1}, DropSlot{"a", 0}));
    }

    void overlapIsRelativeToTheSmaller()
    {
        QCOMPARE(overlapScore(QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100)), 1.0);
        QCOMPARE(overlapScore(QRectF(0, 0, 100, 100), QRectF(50, 0, 100, 100)), 0.5);
        QCOMPARE(overlapScore(QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 100)), 1.0);
        QCOMPARE(overlapScore(QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10)), 0.0);
    }
};

QTEST_APPLESS_MAIN(TestDragGeometry)
#include "test_drag_geometry.moc"
