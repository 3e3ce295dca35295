/*
 * Checks the rules behind the boards settings by calling them directly, with no window. Each
 * private slot is one test; where a slot of the same name ending in _data exists, Qt Test runs
 * that first and then the test once for each row it added. A helper builds the boards that the
 * rules are given, and the tests share no state. The last test drives a single form through a
 * series of edits, so its checks depend on the order of the steps.
 */
#include "settings/boards/board_rules.h"
#include "settings/boards/shared_board_form.h"

#include <QJsonArray>
#include <QTest>

using namespace tarvexa;

namespace {

// The id is derived from the slug, so "spam" gets "spam-id", and the name equals the slug. The
// description is left alone, which is why systemDescription() sets it itself.
data::Board boardAt(const QString &slug, qint64 order)
{
    data::Board board;
    board.id = slug + QStringLiteral("-id");
    board.slug = slug;
    board.name = slug;
    board.displayOrder = order;
    return board;
}

} // namespace

// The board settings' own rules: where a new board goes, what its slug becomes, which boards
// the page lists, and the bodies of the shared-board forms.
class TestBoardRules : public QObject
{
    Q_OBJECT

private slots:
    // The expected answer is the lowest number from 1 up that no board holds: 1 and 3 leave 2, and
    // an unbroken run gives the number after it.
    void freeDisplayOrder_data()
    {
        QTest::addColumn<QList<qint64>>("orders");
        QTest::addColumn<qint64>("next");
        // The explicit qint64 matters: Qt Test wants a value's type to be exactly its column's,
        // and a bare 1 would be an int.
        QTest::newRow("none") << QList<qint64>{} << qint64(1);
        QTest::newRow("1 and 3") << QList<qint64>{1, 3} << qint64(2);
        QTest::newRow("1, 2 and 4") << QList<qint64>{1, 2, 4} << qint64(3);
        QTest::newRow("system boards at 0 and below do not count") << QList<qint64>{0, 0, -1, 1} << qint64(2);
        // Given out of order, so the result may not depend on a sorted list.
        QTest::newRow("a run") << QList<qint64>{3, 1, 2} << qint64(4);
    }
    void freeDisplayOrder()
    {
        QFETCH(QList<qint64>, orders);
        QFETCH(qint64, next);
        QList<data::Board> boards;
        // size() is read before append() runs, so the slugs become b0, b1 and so on, distinct even
        // where two orders are equal.
        for (qint64 order : orders)
            boards.append(boardAt(QStringLiteral("b%1").arg(boards.size()), order));
        QCOMPARE(board_rules::freeDisplayOrder(boards), next);
    }

    // Together the rows fix a sequence: the name becomes lower-case words joined by single
    // hyphens, an empty outcome becomes "board", a reserved slug gets "my-" in front, and a taken
    // one gets the first free number from 2 up.
    void slugFor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("slug");
        QTest::newRow("punctuation goes") << "My Clients!" << QStringList{} << "my-clients";
        QTest::newRow("spaces around and between") << "  Team   Leads  " << QStringList{} << "team-leads";
        QTest::newRow("signs at the ends") << "- Leads -" << QStringList{} << "leads";
        QTest::newRow("no latin letters") << "Клиенты" << QStringList{} << "board";
        QTest::newRow("only signs, twice") << "!!!" << QStringList{"board"} << "board-2";
        QTest::newRow("system slug") << "Inbox" << QStringList{} << "my-inbox";
        QTest::newRow("another system slug") << "Pre-process" << QStringList{} << "my-pre-process";
        QTest::newRow("shared prefix") << "Shared Support" << QStringList{} << "my-shared-support";
        QTest::newRow("taken") << "Clients" << QStringList{"clients"} << "clients-2";
        QTest::newRow("taken twice") << "Clients" << QStringList{"clients", "clients-2"} << "clients-3";
        // The prefix comes before the check for taken slugs: Spam turns into my-spam, which is
        // taken, so the number is added to the prefixed form.
        QTest::newRow("reserved and taken") << "Spam" << QStringList{"my-spam"} << "my-spam-2";
    }
    void slugFor()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, slug);
        QCOMPARE(board_rules::slugFor(name, QSet<QString>(taken.cbegin(), taken.cend())), slug);
    }

    void listedBoards()
    {
        QVERIFY(board_rules::isCustom(boardAt(QStringLiteral("clients"), 1)));
        QVERIFY(!board_rules::isCustom(boardAt(QStringLiteral("inbox"), 0)));
        QVERIFY(board_rules::isListedSystem(boardAt(QStringLiteral("spam"), 0)));
        QVERIFY(!board_rules::isListedSystem(boardAt(QStringLiteral("pre-process"), -1)));
        QVERIFY(!board_rules::isListedSystem(boardAt(QStringLiteral("clients"), 2)));
    }

    void inboxBoard()
    {
        // "new" stands first here, so taking the first match in list order would fail; a board
        // with the slug inbox wins wherever it stands.
        const QList<data::Board> withInbox{boardAt(QStringLiteral("new"), 0), boardAt(QStringLiteral("inbox"), 0)};
        QCOMPARE(board_rules::inboxBoard(withInbox)->slug, QStringLiteral("inbox"));
        // Without an inbox the "new" board takes its place, and with neither the result is empty.
        const QList<data::Board> without{boardAt(QStringLiteral("clients"), 1), boardAt(QStringLiteral("new"), 0)};
        QCOMPARE(board_rules::inboxBoard(without)->slug, QStringLiteral("new"));
        QVERIFY(!board_rules::inboxBoard({boardAt(QStringLiteral("clients"), 1)}));
    }

    void systemDescription_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QString>("text");
        QTest::newRow("inbox") << "inbox" << qint64(0) << "Default inbox for new emails";
        QTest::newRow("new") << "new" << qint64(0) << "Default inbox for new emails";
        QTest::newRow("spam at order 0") << "spam" << qint64(0) << "Spam and unwanted emails";
        QTest::newRow("trash") << "trash" << qint64(0) << "Deleted emails";
        QTest::newRow("complete") << "complete" << qint64(0) << "Completed/archived emails";
        QTest::newRow("drafts") << "drafts" << qint64(0) << "Your draft emails";
        QTest::newRow("sent") << "sent" << qint64(0) << "Sent emails";
        QTest::newRow("other, own text") << "archive" << qint64(-2) << "own text";
    }
    void systemDescription()
    {
        QFETCH(QString, slug);
        QFETCH(qint64, order);
        QFETCH(QString, text);
        data::Board board = boardAt(slug, order);
        // Set for every row, so the rows with a fixed text also show that it wins over the board's
        // own description.
        board.description = QStringLiteral("own text");
        QCOMPARE(board_rules::systemDescription(board), text);
    }

    void sharedBoardBodies()
    {
        SharedBoardForm form;
        form.setTeamId(QStringLiteral("t1"));
        form.setName(QStringLiteral("  Support "));
        // An untouched description and a member list that does not apply are left out of the body
        // altogether.
        QCOMPARE(form.createBody().contains(QStringLiteral("description")), false);
        QCOMPARE(form.createBody().contains(QStringLiteral("member_user_ids")), false);
        form.setAccessType(QStringLiteral("members"));
        QCOMPARE(form.createBody().value(QStringLiteral("member_user_ids")).toArray(), QJsonArray());
        QCOMPARE(form.createBody().value(QStringLiteral("name")).toString(), QStringLiteral("Support"));
        // A description emptied in the edit form is sent empty, so that the board loses it.
        form.setDescription(QStringLiteral("   "));
        // The key is checked on its own because value() on a missing key would read as an empty
        // string too, and the next check could not tell the two apart.
        QVERIFY(form.updateBody().contains(QStringLiteral("description")));
        QCOMPARE(form.updateBody().value(QStringLiteral("description")).toString(), QString());
        form.setName(QStringLiteral(" "));
        QVERIFY(!form.canSubmit());
    }
};

QTEST_GUILESS_MAIN(TestBoardRules)
#include "test_board_rules.moc"
