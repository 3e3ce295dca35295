/*
 * Checks how a shared board's record and its e-mail rows turn into a column and its cards. Rows
 * are built as JSON by one helper, go through normalizeSharedBoardEmails, and come back as a list
 * of e-mails in card order plus a map from e-mail id to owner. The data rows cover which e-mail
 * stands for a conversation and how the cards are sorted; a separate test covers positions and
 * owners. The tests share no state, so they can run in any order.
 */
#include "board/column_kind.h"
#include "board/shared_column.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace tarvexa;

namespace {

// An undefined date or position leaves its key out of the row. A default QJsonValue() is a JSON
// null, not undefined, so rows made with it carry the key with a null value.
QJsonObject sharedRow(const QString &id, const QString &thread, QJsonValue internalDate, QJsonValue position,
                      const QString &owner = {}, const QString &userId = {})
{
    // The board id differs from the "b1" handed to the normalizer, so the later boardId check
    // passes just when the id has been replaced.
    QJsonObject row{{"id", id}, {"thread_id", thread}, {"subject", id}, {"board_id", "owners-own-board"}};
    if (!internalDate.isUndefined())
        row.insert("internal_date", internalDate);
    if (!position.isUndefined())
        row.insert("shared_board_position", position);
    if (!owner.isEmpty())
        row.insert("email_owner", owner);
    if (!userId.isEmpty())
        row.insert("user_id", userId);
    return row;
}

QStringList idsOf(const QList<data::Email> &emails)
{
    QStringList ids;
    for (const data::Email &email : emails)
        ids.append(email.id);
    return ids;
}

} // namespace

// A shared board as a column: its record, and its e-mails shaped into one card per
// conversation in the share's order, with the owner of every e-mail read.
class TestSharedColumn : public QObject
{
    Q_OBJECT

private slots:
    void columnRecord()
    {
        // The order 2 comes out as 102 and the slug "support" as "shared-support", so both differ
        // from the record's own values. The permission has no field checked here and is read back
        // from raw.
        const data::Board column = shared_column::columnOf(
            {{"id", "b1"}, {"name", "Support"}, {"slug", "support"}, {"display_order", 2}, {"color", "#F97316"},
             {"permission", "write"}, {"description", "Customers"}});
        QCOMPARE(column.id, QStringLiteral("b1"));
        QCOMPARE(column.slug, QStringLiteral("shared-support"));
        QCOMPARE(column.displayOrder, qint64(102));
        QCOMPARE(column.color, QStringLiteral("#F97316"));
        QVERIFY(column.userId.isEmpty());
        QVERIFY(!column.isHidden && !column.isDefault && !column.isPreprocessing);
        QVERIFY(column_kind::isShared(column));
        QCOMPARE(column.raw.value("permission").toString(), QStringLiteral("write"));
    }

    void normalize_data()
    {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("one card per thread, the later date")
            << QJsonArray{sharedRow("a1", "t1", 100, 0), sharedRow("a2", "t1", 300, 1000), sharedRow("b1", "t2", 200, 2000)}
            << QStringList{"a2", "b1"};
        // Compared as text, "900" would sort above "1000" and a1 would win; as numbers 1000 is
        // later, so a2 is the card.
        QTest::newRow("dates as text count as numbers")
            << QJsonArray{sharedRow("a1", "t1", "900", 0), sharedRow("a2", "t1", "1000", 0)} << QStringList{"a2"};
        QTest::newRow("equal dates: the first read stays")
            << QJsonArray{sharedRow("a1", "t1", 500, 0), sharedRow("a2", "t1", 500, 0)} << QStringList{"a1"};
        QTest::newRow("no date counts as 0")
            << QJsonArray{sharedRow("a1", "t1", QJsonValue(), 0), sharedRow("a2", "t1", 1, 0)} << QStringList{"a2"};
        // Both thread ids are empty, and grouping by that value would merge them into one card.
        // Two cards remain, and a2 at position 0 goes before a1 at 1000.
        QTest::newRow("without a thread, each is its own")
            << QJsonArray{sharedRow("a1", "", 1, 1000), sharedRow("a2", "", 1, 0)} << QStringList{"a2", "a1"};
        QTest::newRow("ascending position, absent is 0")
            << QJsonArray{sharedRow("x", "t1", 1, 3000), sharedRow("y", "t2", 1, QJsonValue()), sharedRow("z", "t3", 1, 1000)}
            << QStringList{"y", "z", "x"};
    }
    void normalize()
    {
        QFETCH(QJsonArray, rows);
        QFETCH(QStringList, cards);
        const shared_column::Cards shaped = shared_column::normalizeSharedBoardEmails(rows, QStringLiteral("b1"));
        QCOMPARE(idsOf(shaped.emails), cards);
        for (const data::Email &email : shaped.emails)
            QCOMPARE(email.boardId, QStringLiteral("b1"));
    }

    void positionsAndOwners()
    {
        // a1 and a2 share a conversation, and a1 is its card because date 1 is later than 0. c1
        // has a null position, counted as 0, so it comes first and the t1 card at 2000 comes last.
        const shared_column::Cards shaped = shared_column::normalizeSharedBoardEmails(
            {sharedRow("a1", "t1", 1, 2000, "ann@example.org", "ann@example.org"),
             sharedRow("a2", "t1", 0, 2000, "", "bob@example.org"), sharedRow("c1", "t3", 1, QJsonValue())},
            QStringLiteral("b1"));
        QCOMPARE(shaped.emails.first().boardPosition, qint64(0));
        QCOMPARE(shaped.emails.last().boardPosition, qint64(2000));
        // Every e-mail read gives its owner, the one not shown as a card too; without an owner
        // address the user id is the owner.
        QCOMPARE(shaped.owners.value("a1"), QStringLiteral("ann@example.org"));
        QCOMPARE(shaped.owners.value("a2"), QStringLiteral("bob@example.org"));
        // c1 has neither an owner address nor a user id, so it gets no entry at all rather than an
        // empty one.
        QVERIFY(!shaped.owners.contains("c1"));
    }
};

QTEST_GUILESS_MAIN(TestSharedColumn)
#include "test_shared_column.moc"
