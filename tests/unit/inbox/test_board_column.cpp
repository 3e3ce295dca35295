#include "board/card_context.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestBoardColumn : public QObject
{
    Q_OBJECT

    static constexpr qreal kRow = BoardColumn::kCardHeight + BoardColumn::kCardGap;

    static QList<data::Email> cards(int count)
    {
        QList<data::Email> list;
        for (int i = 0; i < count; ++i) {
            data::Email email;
            email.id = QStringLiteral("e%1").arg(i);
            email.threadId = QStringLiteral("t%1").arg(i);
            list.append(email);
        }
        return list;
    }

private slots:
    // Marked cards wholly above or below the card area are counted for the badges.
    void markedCounts_data()
    {
        QTest::addColumn<QList<int>>("marked");      // card indexes
        QTest::addColumn<bool>("markingMode");
        QTest::addColumn<qreal>("top");              // scroll offset in rows
        QTest::addColumn<int>("above");
        QTest::addColumn<int>("below");

        // 30 cards, a view 5 rows high.
        QTest::newRow("three scrolled out above") << QList<int>{0, 1, 2} << true << qreal(10) << 3 << 0;
        QTest::newRow("below only") << QList<int>{20, 29} << true << qreal(0) << 0 << 2;
        QTest::newRow("both sides") << QList<int>{1, 12, 25} << true << qreal(10) << 1 << 1;
        QTest::newRow("visible ones do not count") << QList<int>{10, 11, 14} << true << qreal(10) << 0 << 0;
        QTest::newRow("partly visible above does not count") << QList<int>{9} << true << qreal(9.5) << 0 << 0;
        QTest::newRow("marking off") << QList<int>{0, 29} << false << qreal(10) << 0 << 0;
    }

    void markedCounts()
    {
        QFETCH(QList<int>, marked);
        QFETCH(bool, markingMode);
        QFETCH(qreal, top);
        QFETCH(int, above);
        QFETCH(int, below);

        CardContext context;
        data::Board board;
        board.id = QStringLiteral("b");
        board.slug = QStringLiteral("clients");
        BoardColumn column(board, &context);
        column.cards()->setEmails(cards(30));
        context.markingMode = markingMode;
        for (int i : marked)
            context.markedEmailIds.insert(QStringLiteral("e%1").arg(i));
        column.viewportChanged(top * kRow, 5 * kRow, 30 * kRow);
        QCOMPARE(column.markedAbove(), above);
        QCOMPARE(column.markedBelow(), below);
    }

    // The next page is asked for within 100 px of the bottom, once per state that allows it.
    void pagingTrigger_data()
    {
        QTest::addColumn<qreal>("distance");         // to the bottom after the scroll
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("loadingMore");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<bool>("asked");

        QTest::newRow("near the bottom") << qreal(99) << true << false << 0 << true;
        QTest::newRow("at 100 px") << qreal(100) << true << false << 0 << false;
        QTest::newRow("far") << qreal(400) << true << false << 0 << false;
        QTest::newRow("nothing more") << qreal(10) << false << false << 0 << false;
        QTest::newRow("already reading") << qreal(10) << true << true << 0 << false;
        QTest::newRow("never shown") << qreal(10) << true << false << -1 << false;
    }

    void pagingTrigger()
    {
        QFETCH(qreal, distance);
        QFETCH(bool, hasMore);
        QFETCH(bool, loadingMore);
        QFETCH(int, pageIndex);
        QFETCH(bool, asked);

        CardContext context;
        data::Board board;
        board.id = QStringLiteral("b");
        BoardColumn column(board, &context);
        column.setPaging(hasMore, pageIndex);
        column.setLoadingMore(loadingMore);
        QSignalSpy spy(&column, &BoardColumn::nearEnd);
        const qreal content = 3000;
        const qreal view = 600;
        column.viewportChanged(content - view - distance, view, content);
        QCOMPARE(spy.count(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(spy.first().first().toString(), QStringLiteral("b"));
    }

    // Before its view is laid out a list reports no height and a content height of -1: that is
    // no view at its end, and no reason to read the next page while the board starts.
    void pagingWaitsForLayout()
    {
        CardContext context;
        data::Board board;
        board.id = QStringLiteral("b");
        BoardColumn column(board, &context);
        column.setPaging(true, 0);
        QSignalSpy spy(&column, &BoardColumn::nearEnd);
        column.viewportChanged(0, -38, -1);
        column.viewportChanged(0, 0, 12000);
        column.viewportChanged(0, 600, 12000);
        QCOMPARE(spy.count(), 0);
        column.viewportChanged(12000 - 600, 600, 12000);
        QCOMPARE(spy.count(), 1);
    }

    // A card is brought to the middle of the card area, held within the scrollable range; an
    // unknown card or a column never laid out asks for nothing.
    void scrollCardToMiddle_data()
    {
        QTest::addColumn<QString>("emailId");
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<qreal>("offset"); // -1: no request

        // 30 cards, a view 5 rows high.
        QTest::newRow("middle") << "e10" << true << qreal(10 * kRow + BoardColumn::kCardHeight / 2 - 2.5 * kRow);
        QTest::newRow("near the top") << "e1" << true << qreal(0);
        QTest::newRow("near the bottom") << "e29" << true << qreal(25 * kRow);
        QTest::newRow("not in the column") << "x1" << true << qreal(-1);
        QTest::newRow("not laid out") << "e10" << false << qreal(-1);
    }

    void scrollCardToMiddle()
    {
        QFETCH(QString, emailId);
        QFETCH(bool, laidOut);
        QFETCH(qreal, offset);

        CardContext context;
        data::Board board;
        board.id = QStringLiteral("b");
        BoardColumn column(board, &context);
        column.cards()->setEmails(cards(30));
        if (laidOut)
            column.viewportChanged(0, 5 * kRow, 30 * kRow);
        QSignalSpy spy(&column, &BoardColumn::scrollToRequested);
        QCOMPARE(column.scrollCardToMiddle(emailId), offset >= 0);
        QCOMPARE(spy.count(), offset >= 0 ? 1 : 0);
        if (offset >= 0)
            QCOMPARE(spy.first().first().toReal(), offset);
    }
};

QTEST_GUILESS_MAIN(TestBoardColumn)
#include "test_board_column.moc"
