/*
 * Exercises the email, board and tag services, and the table client they share a mailbox with,
 * against a running sandbox service, checking both what a call returns and which rows the service
 * holds afterwards. One sandbox is started for the whole run, while a signed-in mailbox is created
 * before a test row and dropped after it. A typical test creates boards, inserts rows built by
 * message(), awaits a service call and compares the outcome with the ids insertEmails returned,
 * which relies on those ids coming back in insertion order. Failed calls surface as DataError
 * exceptions thrown out of awaitTask.
 */
#include "signed_in_mailbox.h"
#include "scripted_tokens.h"
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/data/data_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::data;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::SignedInMailbox;
using tarvexa::testing::awaitTask;

namespace {

// Empty thread and provider ids become JSON null instead of an empty string, and the tests expect
// rows without a thread to be shown and moved one by one, not as a shared conversation. The board
// id is passed on as given, so callers that leave it out send the rows through onBoard before
// inserting them.
QJsonObject message(const QString &thread, qint64 internalDate, qint64 position, bool draft = false,
                    const QString &providerId = {}, const QString &boardId = {})
{
    return {{"thread_id", thread.isEmpty() ? QJsonValue() : QJsonValue(thread)},
            {"provider_message_id", providerId.isEmpty() ? QJsonValue() : QJsonValue(providerId)},
            {"subject", "Quarterly numbers"},
            {"internal_date", internalDate},
            {"board_position", position},
            {"is_draft", draft},
            {"board_id", boardId}};
}

// Takes the array by value, so the caller's rows stay as they were, and replaces whatever board_id
// a row already carries.
QJsonArray onBoard(QJsonArray rows, const QString &boardId)
{
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // toObject() returns a copy, so the changed object has to be assigned back through the
        // iterator or the new board_id is lost.
        QJsonObject o = it->toObject();
        o.insert("board_id", boardId);
        *it = o;
    }
    return rows;
}

QStringList idsOf(const QList<Email> &emails)
{
    QStringList ids;
    for (const Email &e : emails)
        ids.append(e.id);
    return ids;
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data: the test body runs once per row
// added there and picks up that row's values with QFETCH. init() and cleanup() run around every
// such row, so rows do not see each other's mailbox.
class TestMailTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void threadShownOnce_data();
    void threadShownOnce();
    void draftsOnlyInDrafts_data();
    void draftsOnlyInDrafts();
    void pagesOfOrderedColumn_data();
    void pagesOfOrderedColumn();
    void moveEmailToBoardMovesThread_data();
    void moveEmailToBoardMovesThread();
    void threadMoveLeavesDraftsInDrafts_data();
    void threadMoveLeavesDraftsInDrafts();
    void updateEmailPositionsWritesSparse_data();
    void updateEmailPositionsWritesSparse();
    void threadWithoutRepeats_data();
    void threadWithoutRepeats();
    void sentListAcrossBoards_data();
    void sentListAcrossBoards();
    void exactCountWithoutRows_data();
    void exactCountWithoutRows();
    void upsertMergesOnKey();
    void addTagTwice();
    void tagsForNoEmailsMakesNoRequest();
    void fetchBoardsWithoutSession();
    void fetchBoardsHidesNegativeOrder_data();
    void fetchBoardsHidesNegativeOrder();
    void singleRowReads_data();
    void singleRowReads();
    void expiredTokenRenewedOnce_data();
    void expiredTokenRenewedOnce();
    void databaseErrorsCarryCodes_data();
    void databaseErrorsCarryCodes();
    void filterValuesStayData_data();
    void filterValuesStayData();

private:
    // Members are destroyed in reverse order of declaration, so the mailbox goes before the
    // sandbox it was created from. Keep the two in this order.
    SandboxInstance m_sandbox;
    std::unique_ptr<SignedInMailbox> m_box;
};

void TestMailTables::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, so a sandbox that cannot start
    // gives one clear error instead of a failure per test.
    QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
}

void TestMailTables::init()
{
    QString error;
    m_box = SignedInMailbox::create(m_sandbox, &error);
    QVERIFY2(m_box, qPrintable(error));
}

void TestMailTables::cleanup()
{
    // The row cap lives in the shared sandbox, not in the mailbox, so it would outlast the row
    // that set it. Setting it to 0 (no cap) here covers rows that failed halfway too, since
    // cleanup() still runs after a failure.
    m_sandbox.setSwitch(QStringLiteral("max_rows"), 0);
    m_box.reset();
}

void TestMailTables::threadShownOnce_data()
{
    // expectedIndex points into the ids in insertion order. The earliest message (index 1) has
    // position 1000 and not the lowest one, so an ordered column that picked a thread's card by
    // position would show index 0 and fail.
    QTest::addColumn<bool>("chronological");
    QTest::addColumn<int>("expectedIndex");
    // Inserted: middle (t=200, pos 0), earliest (t=100, pos 1000), latest (t=300, pos 2000).
    QTest::newRow("ordered column shows the earliest") << false << 1;
    QTest::newRow("date-ordered column shows the latest") << true << 2;
}

void TestMailTables::threadShownOnce()
{
    QFETCH(bool, chronological);
    QFETCH(int, expectedIndex);
    const QString board = m_box->createBoard(QStringLiteral("Projects"));
    const QStringList ids = m_box->insertEmails(onBoard(
        {message("t1", 200, 0), message("t1", 100, 1000), message("t1", 300, 2000), message("", 50, 3000)}, board));
    QCOMPARE(ids.size(), 4);

    ColumnOptions options;
    options.chronological = chronological;
    // The two options are opposites here: the ordered column is read as an initial load, the
    // date-ordered one is not.
    options.initialLoad = !chronological;
    const ColumnPage page = awaitTask(m_box->emails.fetchEmailsByBoard(board, 0, options));
    const QStringList shown = idsOf(page.emails);
    // Four rows give two cards: one for the three messages of t1 and one for the message without a
    // thread. rowCount below still counts rows before they are folded into cards, hence 4.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.count(ids[expectedIndex]), 1);
    QVERIFY(shown.contains(ids[3]));
    QCOMPARE(page.rowCount, 4);
    QCOMPARE(page.hasMore, false);
}

void TestMailTables::draftsOnlyInDrafts_data()
{
    QTest::addColumn<bool>("draftsBoard");
    QTest::addColumn<int>("expectedCount");
    // Both messages lack a thread, so folding threads cannot change the count. With the flag set
    // the draft and the message are shown (2); without it just the message is (1).
    QTest::newRow("drafts column keeps the draft") << true << 2;
    QTest::newRow("other column drops it") << false << 1;
}

void TestMailTables::draftsOnlyInDrafts()
{
    QFETCH(bool, draftsBoard);
    QFETCH(int, expectedCount);
    const QString board = m_box->createBoard(QStringLiteral("Mixed"));
    const QStringList ids = m_box->insertEmails(onBoard({message("", 10, 0, true), message("", 20, 1000)}, board));

    ColumnOptions options;
    options.chronological = true;
    // The flag in the options decides whether drafts are kept; the board itself is an ordinary
    // one, the same in both cases.
    options.isDraftsBoard = draftsBoard;
    const ColumnPage page = awaitTask(m_box->emails.fetchEmailsByBoard(board, 0, options));
    QCOMPARE(page.emails.size(), expectedCount);
    QCOMPARE(idsOf(page.emails).contains(ids[0]), draftsBoard);
}

void TestMailTables::pagesOfOrderedColumn_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<int>("maxRows");     // rows the service answers at most (0: all)
    QTest::addColumn<int>("reads");
    // With 230 rows the first page holds 100 and later ones 50, so page n from 1 on starts at 100
    // + (n - 1) * 50: page 3 starts at 200 and has the remaining 30 rows.
    QTest::newRow("first page") << 0 << 0 << 100 << true << 0 << 1;
    QTest::newRow("page 1 starts at row 100") << 1 << 100 << 50 << true << 0 << 1;
    QTest::newRow("page 2 starts at row 150") << 2 << 150 << 50 << true << 0 << 1;
    QTest::newRow("page 3 is the rest") << 3 << 200 << 30 << false << 0 << 1;
    // A hosted service caps its answers: the column is read whole in ranges, in order.
    QTest::newRow("capped, first page") << 0 << 0 << 100 << true << 40 << 6;
    // A cap of 40 takes six reads for 230 rows: five full answers make 200 and the sixth brings
    // the last 30. The count is the same for page 0 and page 3, because the column is read whole
    // before a page is cut from it.
    QTest::newRow("capped, the rest") << 3 << 200 << 30 << false << 40 << 6;
    // An answer that is exactly as long as the cap but already holds the full column must not
    // trigger a further read.
    QTest::newRow("cap as large as the column") << 3 << 200 << 30 << false << 230 << 1;
}

void TestMailTables::pagesOfOrderedColumn()
{
    QFETCH(int, page);
    QFETCH(int, firstRow);
    QFETCH(int, count);
    QFETCH(bool, hasMore);
    QFETCH(int, maxRows);
    QFETCH(int, reads);

    const QString board = m_box->createBoard(QStringLiteral("Long"));
    QJsonArray rows;
    // Inserted in reverse so that only the position order can produce the expected page.
    for (int i = 229; i >= 0; --i)
        rows.append(message(QStringLiteral("thread-%1").arg(i), 1000 + i, qint64(i) * 10, false, {}, board));
    QStringList ids = m_box->insertEmails(rows);
    // Undoes the reversed insertion, so that ids[k] belongs to thread-k at position k * 10 and a
    // page can be compared with a plain slice of the list. Each row has its own thread, so no rows
    // are folded together.
    std::reverse(ids.begin(), ids.end());

    QVERIFY(m_sandbox.setSwitch(QStringLiteral("max_rows"), maxRows));
    // Asks the sandbox how many GET requests it has counted for the emails table. The count is
    // taken before and after the fetch and subtracted, so earlier reads do not matter.
    auto emailReads = [this] {
        return m_sandbox.request("GET", QStringLiteral("/__sandbox/requests")).value("emails").toObject().value("GET").toInteger();
    };
    const qint64 readsBefore = emailReads();

    ColumnOptions options;
    options.initialLoad = page == 0;
    const ColumnPage result = awaitTask(m_box->emails.fetchEmailsByBoard(board, page, options));
    QCOMPARE(emailReads() - readsBefore, reads);
    QCOMPARE(result.rowCount, 230);
    QCOMPARE(result.emails.size(), count);
    QCOMPARE(idsOf(result.emails), ids.mid(firstRow, count));
    QCOMPARE(result.hasMore, hasMore);
}

void TestMailTables::moveEmailToBoardMovesThread_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<int>("moved");
    // Four messages are inserted and the second is grabbed. With a shared thread three of them
    // move and one stays; without a thread one moves and three stay, which shows that null threads
    // are not treated as a common thread.
    QTest::newRow("whole thread") << true << 3;
    QTest::newRow("message without thread") << false << 1;
}

void TestMailTables::moveEmailToBoardMovesThread()
{
    QFETCH(bool, threaded);
    QFETCH(int, moved);
    const QString from = m_box->createBoard(QStringLiteral("From"));
    const QString to = m_box->createBoard(QStringLiteral("To"));
    // An empty string here becomes a null thread_id in message().
    const QString thread = threaded ? QStringLiteral("t-move") : QString();
    const QStringList ids = m_box->insertEmails(
        onBoard({message(thread, 1, 0), message(threaded ? thread : "", 2, 1000),
                 message(threaded ? thread : "", 3, 2000), message("other", 4, 3000)}, from));

    const QStringList result = awaitTask(m_box->emails.moveEmailToBoard(ids[1], to, 7));
    QCOMPARE(result.size(), moved);
    QVERIFY(result.contains(ids[1]));

    const QJsonArray arrived = m_box->rowsOfBoard(to, QStringLiteral("id,board_position"));
    QCOMPARE(arrived.size(), moved);
    // The moved messages all receive the requested position 7, whatever they had before (0, 1000
    // and 2000); no spacing is kept between them.
    for (const QJsonValue &row : arrived)
        QCOMPARE(row.toObject().value("board_position").toInteger(), 7);
    QCOMPARE(m_box->rowsOfBoard(from, QStringLiteral("id")).size(), 4 - moved);
}

void TestMailTables::threadMoveLeavesDraftsInDrafts_data()
{
    // Which call moves the conversation: a drag of one of its cards (by row), or compose's move
    // of the user's thread.
    QTest::addColumn<int>("grabbed");
    QTest::newRow("drag of a message") << 0;
    QTest::newRow("drag of the draft's card") << 2;
    QTest::newRow("user's thread move") << -1;
}

void TestMailTables::threadMoveLeavesDraftsInDrafts()
{
    QFETCH(int, grabbed);
    const QString from = m_box->createBoard(QStringLiteral("From"));
    const QString to = m_box->createBoard(QStringLiteral("To"));
    // The drafts board is not created by the test: it comes with the mailbox and is found by its
    // slug, so its id has to be read from the table first.
    TableQuery draftsBoard(QStringLiteral("boards"));
    draftsBoard.select(QStringLiteral("id")).eq(QStringLiteral("slug"), QStringLiteral("drafts"));
    const QString drafts = awaitTask(m_box->client.select(std::move(draftsBoard))).first().toObject().value("id").toString();
    QVERIFY(!drafts.isEmpty());
    const QString thread = QStringLiteral("t-with-draft");
    const QStringList ids = m_box->insertEmails({message(thread, 1, 0, false, {}, from),
                                                 message(thread, 2, 1000, false, {}, from),
                                                 message(thread, 3, 0, true, {}, drafts)});

    QStringList moved = grabbed < 0 ? awaitTask(m_box->emails.moveUserThreadToBoard(thread, m_box->email, to))
                                    : awaitTask(m_box->emails.moveEmailToBoard(ids[grabbed], to, 0));
    // Both lists are sorted before comparing, since which messages moved matters here and the
    // order in which they are reported does not. The draft must be absent from the returned ids as
    // well as from the target board.
    moved.sort();
    QStringList messages = ids.mid(0, 2);
    messages.sort();
    QCOMPARE(moved, messages);

    QStringList arrived;
    for (const QJsonValue &row : m_box->rowsOfBoard(to, QStringLiteral("id")))
        arrived.append(row.toObject().value("id").toString());
    arrived.sort();
    QCOMPARE(arrived, messages);
    const QJsonArray stillInDrafts = m_box->rowsOfBoard(drafts, QStringLiteral("id,is_draft"));
    QCOMPARE(stillInDrafts.size(), 1);
    QCOMPARE(stillInDrafts.first().toObject().value("id").toString(), ids[2]);
    QVERIFY(stillInDrafts.first().toObject().value("is_draft").toBool());
}

void TestMailTables::updateEmailPositionsWritesSparse_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("three") << 3;
    QTest::newRow("three batches") << 120;
}

void TestMailTables::updateEmailPositionsWritesSparse()
{
    QFETCH(int, count);
    const QString board = m_box->createBoard(QStringLiteral("Sorted"));
    const QString elsewhere = m_box->createBoard(QStringLiteral("Elsewhere"));
    QJsonArray rows;
    // The rows start on another board with the same position 5, so the final state can be reached
    // only if the call writes both the board and the position.
    for (int i = 0; i < count; ++i)
        rows.append(message("", i, 5, false, {}, elsewhere));
    QStringList ids = m_box->insertEmails(rows);
    // Reversing the list makes the wanted order differ from the insertion order; leaving the rows
    // in the order they were inserted would fail.
    std::reverse(ids.begin(), ids.end());

    awaitTask(m_box->emails.updateEmailPositions(board, ids));

    const QJsonArray written = m_box->rowsOfBoard(board, QStringLiteral("id,board_position"));
    QCOMPARE(written.size(), count);
    for (const QJsonValue &row : written) {
        const QJsonObject o = row.toObject();
        // A row's position is its index in the passed list times 1000. With three ids the last
        // inserted gets 0, the middle one 1000 and the first 2000; with 120 the first inserted
        // ends at 119000. An id outside the list would have index -1 and fail the comparison.
        QCOMPARE(o.value("board_position").toInteger(), qint64(ids.indexOf(o.value("id").toString())) * 1000);
    }
}

void TestMailTables::threadWithoutRepeats_data()
{
    QTest::addColumn<QStringList>("providerIds");
    QTest::addColumn<int>("expected");
    // Repeats are recognised by an equal provider id. A pending id and a confirmed one differ as
    // strings, so both rows stay although they end in the same number.
    QTest::newRow("pending and confirmed both kept") << QStringList{"pending-42", "m-42"} << 2;
    QTest::newRow("same confirmed id once") << QStringList{"m-1", "m-1"} << 1;
}

void TestMailTables::threadWithoutRepeats()
{
    QFETCH(QStringList, providerIds);
    QFETCH(int, expected);
    const QString board = m_box->createBoard(QStringLiteral("Thread"));
    QJsonArray rows;
    for (qsizetype i = 0; i < providerIds.size(); ++i)
        rows.append(message("t-dup", 100 + i, 0, false, providerIds[i], board));
    m_box->insertEmails(rows);

    const QList<Email> thread = awaitTask(m_box->emails.fetchEmailThread(QStringLiteral("t-dup")));
    QCOMPARE(thread.size(), expected);
    // Newest first, with equal times allowed. When one message is left the loop has nothing to
    // compare.
    for (qsizetype i = 1; i < thread.size(); ++i)
        QVERIFY(thread[i - 1].time >= thread[i].time);
}

void TestMailTables::sentListAcrossBoards_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hasMore");
    // A page holds 20 conversations, not 20 messages: 25 conversations give 20 on page 0 and 5 on
    // page 1, though 50 sent rows lie behind them.
    QTest::newRow("page 0") << 0 << 20 << true;
    QTest::newRow("page 1 is the rest") << 1 << 5 << false;
}

void TestMailTables::sentListAcrossBoards()
{
    QFETCH(int, page);
    QFETCH(int, count);
    QFETCH(bool, hasMore);
    const QString a = m_box->createBoard(QStringLiteral("Sent A"));
    const QString b = m_box->createBoard(QStringLiteral("Sent B"));
    QJsonArray rows;
    // 25 conversations of two sent messages each, split over two boards, plus unsent mail.
    for (int i = 0; i < 25; ++i) {
        for (int k = 0; k < 2; ++k) {
            // The older message of a pair (k = 0) goes to board a and the newer (k = 1) to board
            // b, so a conversation has to be put together across boards to show the right card.
            QJsonObject row = message(QStringLiteral("s-%1").arg(i), 1000 * i + k, 0, false, {}, k ? b : a);
            row.insert("is_sent", true);
            rows.append(row);
        }
        // Unsent mail is dated 500 after its conversation's first sent message and so is newer
        // than both sent ones. If it were not filtered out it would take places at the top of the
        // list.
        QJsonObject unsent = message(QStringLiteral("u-%1").arg(i), 1000 * i + 500, 0, false, {}, a);
        unsent.insert("is_sent", false);
        rows.append(unsent);
    }
    m_box->insertEmails(rows);

    ColumnOptions options;
    options.isSentBoard = true;
    options.chronological = true;
    // The board id is left empty because the sent list is not tied to one board; isSentBoard
    // selects the rows instead.
    const ColumnPage result = awaitTask(m_box->emails.fetchEmailsByBoard(QString(), page, options));
    QCOMPARE(result.emails.size(), count);
    QCOMPARE(result.hasMore, hasMore);
    for (qsizetype i = 0; i < result.emails.size(); ++i) {
        const Email &e = result.emails[i];
        QVERIFY(e.isSent);
        // newest message of each conversation, newest conversation first
        const int conversation = 24 - page * 20 - int(i);
        // Worked through: on page 0 the first card is 24 - 0 - 0 = 24 with time 24001, the k = 1
        // message. On page 1 the last card is 24 - 20 - 4 = 0 with time 1.
        QCOMPARE(e.threadId, QStringLiteral("s-%1").arg(conversation));
        QCOMPARE(e.time, qint64(1000 * conversation + 1));
    }
}

void TestMailTables::exactCountWithoutRows_data()
{
    QTest::addColumn<bool>("drafts");
    QTest::addColumn<int>("expected");
    QTest::newRow("drafts") << true << 3;
    QTest::newRow("not drafts") << false << 4;
}

void TestMailTables::exactCountWithoutRows()
{
    QFETCH(bool, drafts);
    QFETCH(int, expected);
    const QString board = m_box->createBoard(QStringLiteral("Counted"));
    QJsonArray rows;
    for (int i = 0; i < 7; ++i)
        rows.append(message("", i, 0, i < 3, {}, board));
    m_box->insertEmails(rows);
    TableQuery query(QStringLiteral("emails"));
    query.select(QStringLiteral("id"))
        .eq(QStringLiteral("board_id"), board)
        .is(QStringLiteral("is_draft"), drafts ? TableQuery::IsValue::True : TableQuery::IsValue::False);
    QCOMPARE(awaitTask(m_box->client.count(query)), qint64(expected));
}

void TestMailTables::upsertMergesOnKey()
{
    const QString tag = m_box->createTag(QStringLiteral("before"));
    TableQuery target(QStringLiteral("tags"));
    // Names id as the conflict key, so a row with an existing id updates that tag instead of being
    // refused as a duplicate.
    target.onConflict({QStringLiteral("id")});
    const QJsonObject changed{{"id", tag}, {"user_id", m_box->email}, {"name", "after"}};
    const QJsonArray rows = awaitTask(m_box->client.upsert(target, changed));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().toObject().value("name").toString(), QStringLiteral("after"));
    const QList<Tag> tags = awaitTask(m_box->tags.fetchTags(m_box->email));
    // Gathers the names of every tag with this id rather than the first match, so a leftover
    // "before" or a second copy would show up in the comparison.
    QStringList names;
    for (const Tag &t : tags) {
        if (t.id == tag)
            names.append(t.name);
    }
    QCOMPARE(names, QStringList{QStringLiteral("after")});
    // Sorted by name as the service collates it (case does not come first).
    for (qsizetype i = 1; i < tags.size(); ++i)
        QVERIFY(tags[i - 1].name.compare(tags[i].name, Qt::CaseInsensitive) <= 0);
}

void TestMailTables::addTagTwice()
{
    const QString board = m_box->createBoard(QStringLiteral("Tagged"));
    const QString email = m_box->insertEmails(onBoard({message("", 1, 0)}, board)).first();
    const QString tag = m_box->createTag(QStringLiteral("work"));

    awaitTask(m_box->tags.addTagToEmail(email, tag));
    // The second call must neither throw nor add a link: the email is still expected to have one
    // tag afterwards.
    awaitTask(m_box->tags.addTagToEmail(email, tag));

    const QStringList linked{email};
    const auto tagsByEmail = awaitTask(m_box->tags.fetchTagsForEmails(linked));
    QCOMPARE(tagsByEmail.value(email).size(), 1);
    QCOMPARE(tagsByEmail.value(email).first().id, tag);

    awaitTask(m_box->tags.removeTagFromEmail(email, tag));
    // With its last tag removed, the email disappears from the result map altogether; it is not
    // kept as a key with an empty list.
    QVERIFY(awaitTask(m_box->tags.fetchTagsForEmails(linked)).isEmpty());
}

void TestMailTables::tagsForNoEmailsMakesNoRequest()
{
    // Counts completed replies on the mailbox's own network manager, which is how the test can
    // tell an empty answer given locally from one fetched from the service.
    QSignalSpy finished(&m_box->network, &QNetworkAccessManager::finished);
    const QStringList none;
    const auto tagsByEmail = awaitTask(m_box->tags.fetchTagsForEmails(none));
    QVERIFY(tagsByEmail.isEmpty());
    QCOMPARE(finished.count(), 0);
    // The spy does see requests: one real read is counted.
    awaitTask(m_box->tags.fetchTags(m_box->email));
    QCOMPARE(finished.count(), 1);
}

void TestMailTables::fetchBoardsWithoutSession()
{
    QString error;
    // A second mailbox is created without signing in; the one from init() has a session and stays
    // out of this test. The spy is attached afterwards, so requests made while setting up are not
    // counted.
    auto signedOut = SignedInMailbox::create(m_sandbox, &error, false);
    QVERIFY2(signedOut, qPrintable(error));
    QSignalSpy finished(&signedOut->network, &QNetworkAccessManager::finished);
    // Has to be registered before the call. Qt Test also fails the test if the announced message
    // does not appear, so the warning itself is being checked.
    QTest::ignoreMessage(QtWarningMsg, "fetchBoards: No active session - RLS will block query");
    try {
        awaitTask(signedOut->boards.fetchBoards());
        QFAIL("fetchBoards succeeded without a session");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), QStringLiteral("Not authenticated - please log in again"));
    }
    // No reply at all means the call gave up before sending anything, rather than being turned
    // down by the service.
    QCOMPARE(finished.count(), 0);
}

void TestMailTables::fetchBoardsHidesNegativeOrder_data()
{
    QTest::addColumn<bool>("includeHidden");
    QTest::newRow("normal list") << false;
    QTest::newRow("with hidden") << true;
}

void TestMailTables::fetchBoardsHidesNegativeOrder()
{
    QFETCH(bool, includeHidden);
    // The negative display order (-5) is what marks the board as hidden; it has no separate flag
    // here.
    const QString hidden = m_box->createBoard(QStringLiteral("Hidden"), -5);
    const QList<Board> boards = awaitTask(m_box->boards.fetchBoards(includeHidden));
    QVERIFY(!boards.isEmpty());
    bool sawHidden = false;
    for (qsizetype i = 0; i < boards.size(); ++i) {
        sawHidden = sawHidden || boards[i].id == hidden;
        if (i > 0)
            QVERIFY(boards[i - 1].displayOrder <= boards[i].displayOrder);
        QCOMPARE(boards[i].userId, m_box->email);
    }
    // Checks both directions: the board must be present when hidden ones are asked for and absent
    // otherwise. The order check in the loop then also covers the negative value.
    QCOMPARE(sawHidden, includeHidden);
}

void TestMailTables::singleRowReads_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("present") << true;
    QTest::newRow("absent gives PGRST116") << false;
}

void TestMailTables::singleRowReads()
{
    QFETCH(bool, exists);
    const QString board = m_box->createBoard(QStringLiteral("Single"));
    const QString real = m_box->insertEmails(onBoard({message("", 1, 0)}, board)).first();
    // A well-formed id that matches no row, so the query itself is valid and the failure comes
    // from finding nothing.
    const QString id = exists ? real : QStringLiteral("00000000-0000-4000-8000-000000000000");

    TableQuery query(QStringLiteral("emails"));
    query.select(QStringLiteral("id")).eq(QStringLiteral("id"), id);
    // The same lookup is made in three ways, which treat an absent row differently: selectSingle
    // throws a DataError with status 406, selectMaybeSingle returns an empty optional, and
    // fetchEmailById logs an error and returns an empty optional.
    try {
        const QJsonObject row = awaitTask(m_box->client.selectSingle(query));
        // Reached when no exception was thrown, so it fails the absent case if selectSingle
        // returns quietly. The check in the handler does the reverse for the present case.
        QVERIFY(exists);
        QCOMPARE(row.value("id").toString(), id);
    } catch (const DataError &e) {
        QVERIFY2(!exists, qPrintable(e.message()));
        QVERIFY(e.isNoRows());
        QCOMPARE(e.status(), 406);
    }
    QCOMPARE(awaitTask(m_box->client.selectMaybeSingle(query)).has_value(), exists);

    // Announced just for the absent id, because an expected message that does not appear would
    // fail the present case.
    if (!exists)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error fetching email by ID:"));
    const std::optional<Email> byId = awaitTask(m_box->emails.fetchEmailById(id));
    QCOMPARE(byId.has_value(), exists);
}

void TestMailTables::expiredTokenRenewedOnce_data()
{
    QTest::addColumn<bool>("renewed");
    QTest::newRow("renewed token is retried once") << true;
    QTest::newRow("unchanged token is not retried") << false;
}

void TestMailTables::expiredTokenRenewedOnce()
{
    QFETCH(bool, renewed);
    const QString email = SandboxInstance::uniqueEmail(QStringLiteral("stale"));
    QVERIFY(!m_sandbox.createUser(email, QStringLiteral("secret-pass-1"), QStringLiteral("empty")).isEmpty());
    const QJsonObject stale = m_sandbox.expiredSession(email, QStringLiteral("secret-pass-1"));
    QVERIFY2(!stale.isEmpty(), qPrintable(m_sandbox.errorString()));
    const QJsonObject fresh = m_sandbox.signIn(email, QStringLiteral("secret-pass-1"));

    // The script starts with the expired token. With the fresh one added, the client can get a
    // different token after the refusal and try again; with the stale one alone there is nothing
    // new to send.
    QStringList tokens{stale.value("access_token").toString()};
    if (renewed)
        tokens.append(fresh.value("access_token").toString());
    testing::ScriptedTokens session(m_sandbox.authUrl(), m_sandbox.anonKey(), tokens);
    // A separate network manager and client keep the mailbox's own traffic out of the count. Both
    // session and network are declared before the client that uses them, so they outlive it.
    QNetworkAccessManager network;
    TableClient client(session, network);
    QSignalSpy finished(&network, &QNetworkAccessManager::finished);
    TableQuery query(QStringLiteral("boards"));
    query.select(QStringLiteral("id,user_id"));
    try {
        const QJsonArray rows = awaitTask(client.select(query));
        QVERIFY(renewed);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().toObject().value("user_id").toString(), email);
        // Two replies: the refused request and the one repeat with the new token. In the handler
        // below a single reply shows that an unchanged token is not sent again.
        QCOMPARE(finished.count(), 2);
    } catch (const DataError &e) {
        QVERIFY2(!renewed, qPrintable(e.message()));
        QVERIFY(e.isExpiredToken());
        QCOMPARE(finished.count(), 1);
    }
}

void TestMailTables::databaseErrorsCarryCodes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // The codes are PostgreSQL's: 42703 for an undefined column and 22P02 for text that cannot be
    // read as the column's type, here a word where a number is kept. Both arrive with status 400,
    // so the code is what tells them apart.
    QTest::newRow("unknown column") << "no_such_column" << "1" << 400 << "42703";
    QTest::newRow("value of the wrong type") << "internal_date" << "yesterday" << 400 << "22P02";
}

void TestMailTables::databaseErrorsCarryCodes()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(int, status);
    QFETCH(QString, code);
    TableQuery query(QStringLiteral("emails"));
    query.eq(column, value);
    try {
        awaitTask(m_box->client.select(query));
        QFAIL("a bad query succeeded");
    } catch (const DataError &e) {
        QCOMPARE(e.status(), status);
        QCOMPARE(e.code(), code);
        QVERIFY(!e.message().isEmpty());
    }
}

void TestMailTables::filterValuesStayData_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    // Counts refer to the four subjects inserted by the test: the tricky one, "a", "b" and the one
    // with plus and ampersand. Excluding the tricky one leaves 3; the or group matches it and "a",
    // so 2.
    QTest::newRow("in with reserved characters") << "in" << 1;
    QTest::newRow("not in") << "notIn" << 3;
    QTest::newRow("ilike") << "ilike" << 1;
    QTest::newRow("or group") << "or" << 2;
    QTest::newRow("eq with plus and ampersand") << "eq" << 1;
}

void TestMailTables::filterValuesStayData()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    // Commas, parentheses, quotes, colons and dots have a meaning in the filter syntax. If the
    // value were not quoted, its comma would split an in list and the piece "a" could match the
    // row with that subject.
    const QString tricky = QStringLiteral("a,b (c): \"d\".e");
    // Unescaped, the ampersand would end the value and add a second board_id filter, and the plus
    // could be read as a space. Either way the row would not be found.
    const QString plus = QStringLiteral("x+y&board_id=eq.z");
    const QString board = m_box->createBoard(QStringLiteral("Filters"));
    QJsonArray rows;
    for (const QString &subject : {tricky, QStringLiteral("a"), QStringLiteral("b"), plus}) {
        QJsonObject row = message("", 1, 0, false, {}, board);
        row.insert("subject", subject);
        rows.append(row);
    }
    m_box->insertEmails(rows);

    TableQuery query(QStringLiteral("emails"));
    query.select(QStringLiteral("id,subject")).eq(QStringLiteral("board_id"), board);
    if (kind == u"in")
        query.in(QStringLiteral("subject"), {tricky});
    else if (kind == u"notIn")
        query.notIn(QStringLiteral("subject"), {tricky});
    else if (kind == u"ilike")
        query.ilike(QStringLiteral("subject"), QStringLiteral("*B (C*"));
    else if (kind == u"or")
        query.anyOf({{QStringLiteral("subject"), QStringLiteral("eq"), tricky},
                     {QStringLiteral("subject"), QStringLiteral("eq"), QStringLiteral("a")}});
    else
        query.eq(QStringLiteral("subject"), plus);
    QCOMPARE(awaitTask(m_box->client.select(query)).size(), expected);
}

// Uses a QCoreApplication, which gives the network calls an event loop without needing a display.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestMailTables)
#include "tst_mail_tables.moc"
