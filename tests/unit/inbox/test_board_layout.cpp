/*
 * Checks layoutBoard() against tables of expected results for different row widths, column sets
 * and open panels. Each test slot runs once per row of the table built by its _data() partner. It
 * fills a new BoardSituation, turns a short string into column slots, and compares the layout with
 * the expected values, so rows share no state.
 */
#include "inbox/board_layout.h"

#include <QTest>

using namespace tarvexa;

// Qt Test finds the tests among the private slots and pairs them by name, X with X_data, so the
// two must be renamed together. slotsFrom() stays outside that section and is not run as a test.
class TestBoardLayout : public QObject
{
    Q_OBJECT

    // "." a plain column, "A" the active one, "S" the shown system column.
    static QList<ColumnSlot> slotsFrom(const QString &spec)
    {
        QList<ColumnSlot> slotList;
        for (const QChar c : spec) {
            ColumnSlot slot;
            // Any character other than "A" or "S" leaves both flags false, so it counts as a plain
            // column.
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
        // Five columns at 384 need 1920, so four take 1536 and the last 64 show part of the fifth.
        QTest::newRow("fifth peeks in") << "....." << false << false << "384,384,384,384,384|0,0";
        QTest::newRow("system column narrows all") << "S...." << false << false << "320,320,320,320,320|0,0";
        QTest::newRow("chat narrows all") << "...." << false << true << "320,320,320,320|0,320";
        // The six columns alone take 1920, more than the row, so the padding extends the content
        // instead of fitting inside 1600.
        QTest::newRow("chat with many columns pads") << "......" << false << true << "320,320,320,320,320,320|0,332";
        QTest::newRow("open collapses others") << ".A.." << true << false << "0,400,0,0|1200,0";
        QTest::newRow("open with system column") << "S.A." << true << false << "320,0,320,0|960,0";
        // The chat at the row's end takes its fifth from the pane instead of covering it.
        QTest::newRow("open with chat") << ".A.." << true << true << "0,240,0,0|1040,320";
        // All parts add up to the row: 320 + 240 + 720 + 320 = 1600.
        QTest::newRow("open with chat and system") << "SA.." << true << true << "320,240,0,0|720,320";
        // The pane is open but no column is active, so every column folds and the pane takes the
        // full 1600.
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
        // Derived from the same string as the slots, so the situation and the slot flags cannot
        // disagree.
        situation.systemShown = columns.contains(u'S');
        const BoardLayout layout = layoutBoard(situation, slotsFrom(columns));
        QStringList widths;
        for (qsizetype i = 0; i < layout.widths.size(); ++i) {
            widths.append(QString::number(layout.widths.at(i)));
            // A column counts as minimised exactly when the pane is open and its width is 0.
            QCOMPARE(layout.minimised.at(i), detailOpen && layout.widths.at(i) == 0);
        }
        const QString shown = widths.join(u',') + u'|' + QString::number(layout.detailWidth) + u','
                              + QString::number(layout.rightPadding);
        QCOMPARE(shown, expected);
    }

    // A quarter of 640 would be 160, so the expected 200 is a lower limit; a quarter of 1200 is
    // 300 and stands. In still narrower rows the active column may fold to 0, as
    // everyWidthFits_data() shows.
    void activeKeepsMinimumWidth_data()
    {
        QTest::addColumn<qreal>("rowWidth");
        QTest::addColumn<bool>("chatOpen");
        QTest::addColumn<qreal>("activeWidth");
        // The values need the explicit qreal because Qt Test requires the streamed type to match
        // the column's type.
        QTest::newRow("narrow row") << qreal(640) << false << qreal(200);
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
        // The active column comes first so that widths.first() reads it.
        const BoardLayout layout = layoutBoard(situation, slotsFrom(QStringLiteral("A.")));
        QCOMPARE(layout.widths.first(), activeWidth);
    }

    // Whatever the row's width, the columns and the pane fit beside the chat, the pane keeps
    // room for its controls, and the chat goes to the bottom sheet where no side can hold it.
    void everyWidthFits_data()
    {
        QTest::addColumn<qreal>("rowWidth");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("chatOpen");
        QTest::addColumn<QString>("expected");   // widths | detail | placement, chat width, padding

        QTest::newRow("800 open") << qreal(784) << ".A.." << false << "0,200,0,0|584|column,280,0";
        QTest::newRow("800 open, chat folds the column") << qreal(784) << ".A.." << true << "0,0,0,0|504|column,280,280";
        QTest::newRow("800 open, system folds first") << qreal(784) << "S.A." << false << "0,0,200,0|584|column,280,0";
        // The chat's 280 leaves 504 of 784, which is 126 for each of four columns.
        QTest::newRow("800 chat, columns shrink") << qreal(784) << "...." << true << "126,126,126,126|0|column,280,280";
        QTest::newRow("800 many columns, chat over") << qreal(784) << "......" << true << "156.8,156.8,156.8,156.8,156.8,156.8|0|fixed,320,332";
        // Keeping the column at 200 would leave the pane only 384, so the column folds and the
        // pane gets all 584.
        QTest::newRow("600 open folds the column") << qreal(584) << ".A.." << false << "0,0,0,0|584|sheet,0,0";
        QTest::newRow("600 chat is a sheet") << qreal(584) << ".A.." << true << "0,0,0,0|584|sheet,0,0";
        QTest::newRow("1400 open, chat beside") << qreal(1384) << ".A.." << true << "0,200,0,0|904|column,280,280";
    }

    void everyWidthFits()
    {
        QFETCH(qreal, rowWidth);
        QFETCH(QString, columns);
        QFETCH(bool, chatOpen);
        QFETCH(QString, expected);
        BoardSituation situation;
        situation.rowWidth = rowWidth;
        // Here an open pane always comes with an active column, unlike in widths(), where the two
        // are set separately.
        situation.detailOpen = columns.contains(u'A');
        situation.chatOpen = chatOpen;
        situation.systemShown = columns.contains(u'S');
        const BoardLayout layout = layoutBoard(situation, slotsFrom(columns));
        QStringList widths;
        // The chat's width is left out because the right padding already reserves its room; with
        // 504 + 280 = 784, adding it would count 280 twice.
        qreal used = layout.detailWidth + layout.rightPadding;
        for (const qreal width : layout.widths) {
            widths.append(QString::number(width));
            used += width;
        }
        // Indexed by the numeric value of ChatPlacement, so the order must follow the enum and a
        // new placement needs an entry here.
        const char *placements[] = {"column", "fixed", "sheet"};
        const QString shown = widths.join(u',') + u'|' + QString::number(layout.detailWidth) + u'|'
                              + QLatin1String(placements[int(layout.chatPlacement)]) + u',' + QString::number(layout.chatWidth)
                              + u',' + QString::number(layout.rightPadding);
        // A mismatch returns from the function here, so the sum below is checked only for layouts
        // that match their row.
        QCOMPARE(shown, expected);
        // Only the many columns beside a floating chat run past the row, which then scrolls.
        if (layout.chatPlacement != ChatPlacement::Fixed)
            QVERIFY2(used <= rowWidth + 0.01, qPrintable(QString::number(used)));
    }
};

QTEST_GUILESS_MAIN(TestBoardLayout)
#include "test_board_layout.moc"
