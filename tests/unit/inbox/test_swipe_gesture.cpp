/*
 * Checks how a touch on a card becomes a tap, a trash, a move or nothing, and how far the card
 * follows the finger. Each touch goes through begin, update and end or cancel with explicit
 * positions and times, so no event loop or real waiting is involved. The direction decided first
 * holds for the rest of the touch.
 */
#include "inbox/swipe/swipe_gesture.h"

#include <QTest>

using tarvexa::SwipeGesture;
using Outcome = SwipeGesture::Outcome;

// The data table stores its values through Qt's meta-type system, where this makes Outcome known.
Q_DECLARE_METATYPE(Outcome)

class TestSwipeGesture : public QObject
{
    Q_OBJECT

private slots:
    // One touch from (100, 100): the finger ends at `end` after `ms`.
    void outcome_data()
    {
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("tap") << QPointF(103, 102) << qint64(120) << Outcome::Tap;
        QTest::newRow("tap at 300 ms") << QPointF(100, 100) << qint64(300) << Outcome::Tap;
        QTest::newRow("held 400 ms") << QPointF(100, 100) << qint64(400) << Outcome::None;
        // Speed can stand in for distance: 60 px in 100 ms is 0.6 px per ms and counts, while 79
        // px in 500 ms is about 0.16 and does not.
        QTest::newRow("fast short swipe right") << QPointF(160, 100) << qint64(100) << Outcome::Trash;
        QTest::newRow("slow 79 px") << QPointF(179, 100) << qint64(500) << Outcome::None;
        QTest::newRow("slow 80 px") << QPointF(180, 100) << qint64(2000) << Outcome::Trash;
        QTest::newRow("swipe left") << QPointF(10, 104) << qint64(600) << Outcome::Move;
        QTest::newRow("down is scrolling") << QPointF(105, 109) << qint64(50) << Outcome::None;
        QTest::newRow("long way down") << QPointF(200, 400) << qint64(100) << Outcome::None;
    }

    void outcome()
    {
        QFETCH(QPointF, end);
        QFETCH(qint64, ms);
        QFETCH(Outcome, outcome);
        SwipeGesture swipe;
        swipe.begin({100, 100}, 0);
        // Half the way at half the time keeps the finger's speed even, so the table's end point
        // and duration describe the whole touch.
        swipe.update((QPointF(100, 100) + end) / 2, ms / 2);
        QCOMPARE(swipe.end(end, ms), outcome);
        QCOMPARE(swipe.offset(), 0.0);
        QVERIFY(!swipe.tracking());
    }

    // Once a touch went up or down first, a later sideways move does not swipe.
    void verticalDecisionHolds()
    {
        SwipeGesture swipe;
        swipe.begin({100, 100}, 0);
        swipe.update({105, 109}, 20);
        QVERIFY(!swipe.horizontal());
        swipe.update({260, 112}, 60);
        QCOMPARE(swipe.offset(), 0.0);
        // The finger ends 160 px to the right, twice the distance that trashes a card, yet nothing
        // happens.
        QCOMPARE(swipe.end({260, 112}, 80), Outcome::None);
    }

    void cardFollowsWithinLimits()
    {
        SwipeGesture swipe;
        swipe.begin({100, 100}, 0);
        swipe.update({104, 100}, 10);
        QCOMPARE(swipe.offset(), 0.0);    // undecided
        swipe.update({140, 102}, 20);
        QVERIFY(swipe.horizontal());
        QCOMPARE(swipe.offset(), 40.0);
        // Opacity grows with the offset up to 80 px, so 40 px gives 0.5.
        QCOMPARE(swipe.trashOpacity(), 0.5);
        QCOMPARE(swipe.moveOpacity(), 0.0);
        swipe.update({400, 102}, 30);
        // The finger is 300 px away, but the card stops at 120 on either side.
        QCOMPARE(swipe.offset(), 120.0);
        QCOMPARE(swipe.trashOpacity(), 1.0);
        // A horizontal touch may change sides midway, and the opacities swap with it.
        swipe.update({-100, 102}, 40);
        QCOMPARE(swipe.offset(), -120.0);
        QCOMPARE(swipe.moveOpacity(), 1.0);
        QCOMPARE(swipe.trashOpacity(), 0.0);
        swipe.cancel();
        QCOMPARE(swipe.offset(), 0.0);
    }
};

QTEST_APPLESS_MAIN(TestSwipeGesture)
#include "test_swipe_gesture.moc"
