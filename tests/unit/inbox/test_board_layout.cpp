/*
 * Checks how layoutBoard divides a row between the inbox columns and an open detail, using tables
 * of situations and expected widths. A column string such as "S.A." becomes the slots through
 * slotsFrom and also sets systemShown, so the two inputs agree. The result is joined back into one
 * string and compared whole, which makes a failure show every width at once. A second table covers
 * rows so narrow that the active column's share alone would be too small.
 */
#include "inbox/board_layout.h"

#include <QTest>

using namespace tarvexa;

class TestBoardLayout : public QObject
{
    Q_OBJECT

    // "." a plain column, "A" the active one, "S" the shown system column.
    static QList<ColumnSlot> slotsFrom(const QString &spec)
    {
        QList<ColumnSlot> slotList;
        for (const QChar c : spec) {
            ColumnSlot slot;
            slot.active = c == u'A';
            slot.shownSystem = c == u'S';
            slotList.append(slot);
        }
        return slotList;
    }

private slots:
    void widths_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("detailOpen");
        QTest::addColumn<bool>("chatOpen");
        QTest::addColumn<QString>("expected");   // widths, then "|" detail width and right padding

        // Row width 1600 throughout.
        QTest::newRow("four columns fill the row") << "...." << false << false << "400,400,400,400|0,0";
        // Each column gets 24 % of 1600, so four take 1536 and the remaining 64 show the edge of
        // the fifth.
        QTest::newRow("fifth peeks in") << "....." << false << false << "384,384,384,384,384|0,0";
        QTest::newRow("system column narrows all") << "S...." << false << false << "320,320,320,320,320|0,0";
        QTest::newRow("chat narrows all") << "...." << false << true << "320,320,320,320|0,0";
        // Six columns of 320 make 1920, more than the row holds, and here right padding is
        // expected. Four columns beside the chat make 1280 and get none.
        QTest::newRow("chat with many columns pads") << "......" << false << true << "320,320,320,320,320,320|0,332";
        // The active column and the detail fill the row exactly, 400 + 1200 = 1600. In the next
        // case the system column keeps its 320 and the detail shrinks to 960.
        QTest::newRow("open collapses others") << ".A.." << true << false << "0,400,0,0|1200,0";
        QTest::newRow("open with system column") << "S.A." << true << false << "320,0,320,0|960,0";
        QTest::newRow("open with chat") << ".A.." << true << true << "0,240,0,0|1360,0";
        QTest::newRow("open with chat and system") << "SA.." << true << true << "320,240,0,0|1040,0";
        // No slot is active here, so the detail takes the whole 1600.
        QTest::newRow("opened from search") << "...." << true << false << "0,0,0,0|1600,0";
    }

    void widths()
    {
        QFETCH(QString, columns);
        QFETCH(bool, detailOpen);
        QFETCH(bool, chatOpen);
        QFETCH(QString, expected);
        BoardSituation situation;
        situation.rowWidth = 1600;
        situation.detailOpen = detailOpen;
        situation.chatOpen = chatOpen;
        situation.systemShown = columns.contains(u'S');
        const BoardLayout layout = layoutBoard(situation, slotsFrom(columns));
        QStringList widths;
        for (qsizetype i = 0; i < layout.widths.size(); ++i) {
            widths.append(QString::number(layout.widths.at(i)));
            // A column counts as minimised only when a detail is open and its width is zero.
            QCOMPARE(layout.minimised.at(i), detailOpen && layout.widths.at(i) == 0);
        }
        const QString shown = widths.join(u',') + u'|' + QString::number(layout.detailWidth) + u','
                              + QString::number(layout.rightPadding);
        QCOMPARE(shown, expected);
    }

    void activeKeepsMinimumWidth_data()
    {
        QTest::addColumn<qreal>("rowWidth");
        QTest::addColumn<bool>("chatOpen");
        QTest::addColumn<qreal>("activeWidth");
        // A quarter of 600 is 150, and with chat 15 % of 900 is 135, so both are raised to 200. A
        // quarter of 1200 is 300 and stands.
        QTest::newRow("narrow row") << qreal(600) << false << qreal(200);
        QTest::newRow("narrow row with chat") << qreal(900) << true << qreal(200);
        QTest::newRow("wide row") << qreal(1200) << false << qreal(300);
    }

    void activeKeepsMinimumWidth()
    {
        QFETCH(qreal, rowWidth);
        QFETCH(bool, chatOpen);
        QFETCH(qreal, activeWidth);
        BoardSituation situation;
        situation.rowWidth = rowWidth;
        situation.detailOpen = true;
        situation.chatOpen = chatOpen;
        const BoardLayout layout = layoutBoard(situation, slotsFrom(QStringLiteral("A.")));
        QCOMPARE(layout.widths.first(), activeWidth);
    }
};

QTEST_GUILESS_MAIN(TestBoardLayout)
#include "test_board_layout.moc"
