/*
 * Checks which column a search result is opened in: its own if that is shown, otherwise the first
 * shown column that holds the e-mail, otherwise the first shown column.
 */
#include "search/result_column.h"

#include <QTest>

using namespace tarvexa;

class TestResultColumn : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("resultBoard");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("holding");   // columns whose loaded cards hold the e-mail
        QTest::addColumn<QString>("expected");
        QTest::newRow("its own column") << "b2" << QStringList{"b1", "b2"} << QStringList{} << "b2";
        QTest::newRow("its column hidden") << "spam" << QStringList{"b1", "b2"} << QStringList{} << "b1";
        QTest::newRow("no board, loaded in Action") << "" << QStringList{"b1", "action"} << QStringList{"action"} << "action";
        // The order of the shown columns decides, not that of the holders: b3 is listed first as a
        // holder, but b2 comes earlier on screen.
        QTest::newRow("no board, first holder") << "" << QStringList{"b1", "b2", "b3"} << QStringList{"b3", "b2"} << "b2";
        QTest::newRow("no board, held by a hidden column") << "" << QStringList{"b1"} << QStringList{"trash"} << "b1";
        QTest::newRow("no board, nowhere") << "" << QStringList{"b1", "b2"} << QStringList{} << "b1";
        // With no column shown the result is empty, even though b1 is both the e-mail's board and
        // a holder.
        QTest::newRow("nothing shown") << "b1" << QStringList{} << QStringList{"b1"} << "";
    }

    void choice()
    {
        QFETCH(QString, resultBoard);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, holding);
        QFETCH(QString, expected);
        QStringList loaded = shown;
        // "trash" is loaded without being shown, so a holder outside the shown columns can be
        // tried.
        loaded << "trash";
        const auto holds = [&](const QString &board, const QString &email) {
            // Asking about another e-mail id gives false, so the id has to be passed through
            // unchanged for a holder to be found.
            return email == QLatin1String("e1") && holding.contains(board);
        };
        QCOMPARE(resultColumn(resultBoard, "e1", shown, loaded, holds), expected);
    }
};

QTEST_GUILESS_MAIN(TestResultColumn)
#include "test_result_column.moc"
