/*
 * Checks how planColumnLoads decides, for every board, whether its column is deferred or read at
 * once, and with which options. One table runs the boards through both values of forReview, and
 * "complete" is the board whose expected plan differs between them. The second test checks order
 * alone. Both feed in the same fixed list from mailbox.
 */
#include "inbox/column_load_plan.h"

#include <QTest>

using namespace tarvexa;

class TestColumnLoadPlan : public QObject
{
    Q_OBJECT

    static QList<data::Board> mailbox()
    {
        QList<data::Board> boards;
        for (const char *slug : {"new", "inbox", "complete", "sent", "drafts", "spam", "trash",
                                 "pre-process", "clients"}) {
            data::Board board;
            board.slug = QString::fromLatin1(slug);
            // The id differs from the slug, "new" having "new-id", so a plan that mixed up the two
            // would be noticed.
            board.id = board.slug + QStringLiteral("-id");
            boards.append(board);
        }
        return boards;
    }

private slots:
    void plan_data()
    {
        QTest::addColumn<bool>("forReview");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("deferred");
        QTest::addColumn<bool>("chronological");
        QTest::addColumn<bool>("initialLoad");
        QTest::addColumn<bool>("loadAll");
        QTest::addColumn<int>("loadLimit");      // -1: none

        // These boards are expected to load alike in both modes. The tag keeps the row names
        // apart, as in "page inbox" and "review inbox".
        for (const bool review : {false, true}) {
            const QByteArray tag = review ? "review " : "page ";
            QTest::newRow(tag + "new") << review << "new" << false << true << false << true << -1;
            QTest::newRow(tag + "inbox") << review << "inbox" << false << false << true << false << -1;
            // A custom board and "pre-process" get the same options as the inbox.
            QTest::newRow(tag + "custom") << review << "clients" << false << false << true << false << -1;
            QTest::newRow(tag + "pre-process") << review << "pre-process" << false << false << true << false << -1;
            for (const char *slug : {"sent", "drafts", "spam", "trash"})
                QTest::newRow(tag + slug) << review << slug << true << false << false << false << -1;
        }
        // On the page "complete" is deferred, while in review it is read at once, chronologically
        // and with a limit of 50, so it needs two rows outside the loop.
        QTest::newRow("page complete") << false << "complete" << true << false << false << false << -1;
        QTest::newRow("review complete") << true << "complete" << false << true << false << false << 50;
    }

    void plan()
    {
        QFETCH(bool, forReview);
        QFETCH(QString, slug);
        QFETCH(bool, deferred);
        QFETCH(bool, chronological);
        QFETCH(bool, initialLoad);
        QFETCH(bool, loadAll);
        QFETCH(int, loadLimit);

        const QList<data::Board> boards = mailbox();
        const QList<ColumnLoad> plan = planColumnLoads(boards, forReview);
        // Deferred boards stay in the plan as entries of their own, so the sizes must match.
        QCOMPARE(plan.size(), boards.size());
        const auto it = std::find_if(plan.cbegin(), plan.cend(), [&](const ColumnLoad &l) { return l.board.slug == slug; });
        // Ends the test before the lines below could dereference the end iterator.
        QVERIFY(it != plan.cend());
        QCOMPARE(it->board.id, slug + QStringLiteral("-id"));
        QCOMPARE(it->deferred, deferred);
        // Options are not compared for a deferred column, so the remaining values in those rows
        // have no effect.
        if (deferred)
            return;
        QCOMPARE(it->options.chronological, chronological);
        QCOMPARE(it->options.initialLoad, initialLoad);
        QCOMPARE(it->options.loadAll, loadAll);
        // The "sent" and "drafts" rows are all deferred and have returned by now, so these two
        // flags are checked on other boards only.
        QCOMPARE(it->options.isSentBoard, false);
        QCOMPARE(it->options.isDraftsBoard, false);
        // An absent limit is mapped to -1 to match the plain int in the table.
        QCOMPARE(it->options.loadLimit.value_or(-1), loadLimit);
    }

    // The plan keeps the boards' order, which is the order the columns' reads start in.
    void keepsBoardOrder()
    {
        const QList<data::Board> boards = mailbox();
        const QList<ColumnLoad> plan = planColumnLoads(boards, false);
        QStringList order;
        for (const ColumnLoad &load : plan)
            order.append(load.board.id);
        QStringList expected;
        for (const data::Board &board : boards)
            expected.append(board.id);
        QCOMPARE(order, expected);
    }
};

QTEST_GUILESS_MAIN(TestColumnLoadPlan)
#include "test_column_load_plan.moc"
