/*
 * Runs the conversation viewer against a sandbox of the services and checks what it shows, what it
 * stores and how it copes with late or failing answers. One sandbox is started before the first
 * test and shared by them all, while each test builds its own ViewerBoard on it. The tests open
 * e-mails through the board, the page's panels or the conversation itself, then compare the entry
 * model and the compose form with rows read through the board. Faults added to the sandbox delay
 * or fail chosen requests, and network watches tell when the replies are in, so that overlaps
 * happen in a fixed order.
 */
#include "viewer_board.h"

#include "board/column_kind.h"
#include "compose/compose_session.h"
#include "fixtures/network_watch.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "board/board_data.h"
#include "inbox/board_page.h"
#include "viewer/attachment_downloads.h"
#include "viewer/conversation_tags.h"
#include "viewer/open_conversation.h"
#include "viewer/reading_time.h"
#include "viewer/thread_entry_model.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// The subject finds the message of the thread that carries the files. The "Re: " form is what the
// viewer must show once the newest message is open, and it is compared exactly, so both texts have
// to match the sandbox's mail.
const QString kOffsite = QStringLiteral("Spring offsite: venue, budget and brief");
const QString kOffsiteReply = QStringLiteral("Re: Spring offsite: venue, budget and brief");

// Collects the ids from row 0 downwards, so a position in the list is also the row in the model.
// The tests rely on this for the newest-first check and for finding an entry's row with indexOf.
QStringList entryIds(const ThreadEntryModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.data(model.index(row), ThreadEntryModel::IdRole).toString());
    return ids;
}

} // namespace

// Qt Test calls the private slots in the order they are declared and feeds a slot from the one
// with the same name plus "_data". The sandbox lives from initTestCase to cleanupTestCase, so a
// board must not outlive the test that made it.
class TestOpenConversation : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

private slots:
    void initTestCase()
    {
        // The texts checked here are informational; the program writes them only when asked to.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvexa.*.info=true"));
        m_sandbox = std::make_unique<SandboxInstance>();
        // A failure here makes Qt Test skip the test functions, so none of them runs against a
        // sandbox that did not start.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    // Runs after each test and each data row, also when a check has failed. A fault that was armed
    // but not used up would otherwise hit a request of the next test.
    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }

    void cleanupTestCase() { m_sandbox.reset(); }

    // Opening a message of a thread with a saved answer: the thread lists newest first with
    // positions that count the draft, the draft opens in the form, the card and the row turn
    // read, and an attachment downloads to the chosen file.
    void threadWithDraftAndAttachments()
    {
        ViewerBoard board(*m_sandbox);
        // Checks the entry model at every change signal for the rest of the test and reports a
        // broken model rule as a test failure. It is declared after the board, so it is destroyed
        // before the model it watches.
        QAbstractItemModelTester entriesTester(board.conversation().entries(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QJsonObject first = board.row(QStringLiteral("subject"), kOffsite);
        QVERIFY(!first.isEmpty());
        const QString threadId = first.value(QStringLiteral("thread_id")).toString();
        QJsonObject draft;
        QJsonObject newest;
        // Splits the thread into its draft and its newest real message. The draft is set aside
        // before dates are compared, so it cannot become the newest even with the latest date; of
        // two messages with equal dates the earlier row is kept.
        for (const QJsonValue &value : board.rows(QStringLiteral("thread_id"), threadId)) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("is_draft")).toBool())
                draft = row;
            else if (newest.isEmpty() || row.value(QStringLiteral("internal_date")).toDouble()
                                              > newest.value(QStringLiteral("internal_date")).toDouble())
                newest = row;
        }
        QVERIFY(!draft.isEmpty());
        const QString newestId = newest.value(QStringLiteral("id")).toString();
        const QString boardId = newest.value(QStringLiteral("board_id")).toString();

        QVERIFY(board.open(newestId, boardId));
        OpenConversation &conversation = board.conversation();
        QCOMPARE(conversation.subject(), kOffsiteReply);
        QCOMPARE(conversation.entries()->rowCount(), 3);
        // Reads the model afresh on each call, so the same lambda serves again after the
        // conversation is reopened. The thread has three listed messages and one draft, which
        // makes the total 4: row 0 reads (1/4), row 2 reads (3/4), and no row reads (4/4).
        const auto position = [&](int row) {
            return conversation.entries()->data(conversation.entries()->index(row), ThreadEntryModel::PositionRole).toString();
        };
        QCOMPARE(position(0), QStringLiteral("(1/4)"));
        QCOMPARE(position(2), QStringLiteral("(3/4)"));
        QCOMPARE(entryIds(*conversation.entries()).first(), newestId);

        // The saved answer opens with its conversation, as the reply it is (the thread is cc'd).
        QTRY_COMPARE(board.compose().editingDraftId(), draft.value(QStringLiteral("id")).toString());
        QVERIFY(board.compose().shown());
        // The expected mode follows from the draft's own data: a filled cc list means reply-all,
        // an empty one a plain reply.
        const bool hasCc = !draft.value(QStringLiteral("cc_emails")).toArray().isEmpty();
        QCOMPARE(board.compose().mode(), hasCc ? QStringLiteral("reply-all") : QStringLiteral("reply"));
        // Opening the draft in the form must not make it the open e-mail; that stays the message
        // being answered.
        QCOMPARE(conversation.emailId(), newestId);
        // With the draft open the answered message still shows, with its files, among the
        // others; the draft is counted, not listed. The same when the draft opens from Drafts.
        const auto wholeThreadShows = [&] {
            const QStringList ids = entryIds(*conversation.entries());
            if (ids.size() != 3 || ids.first() != newestId)
                return false;
            const QVariantList files =
                conversation.entries()->data(conversation.entries()->index(0), ThreadEntryModel::AttachmentsRole).toList();
            return position(0) == QLatin1String("(1/4)") && position(2) == QLatin1String("(3/4)") && files.size() == 2
                   && files.first().toMap().value(QStringLiteral("filename")).toString() == QLatin1String("main-room.png");
        };
        QVERIFY(wholeThreadShows());
        // Second way in: the draft itself is opened, with the board of the Drafts column. The
        // conversation and the form are both closed first, so the draft id checked afterwards
        // comes from this open and is not left over from the first one.
        const QString draftsId = board.page->columnBySlug(column_kind::kDrafts)->boardId();
        awaitTask(conversation.closeEmail());
        board.compose().closeCompose();
        awaitTask(conversation.openEmail(data::Email::fromJson(draft), draftsId, false));
        QCOMPARE(board.compose().editingDraftId(), draft.value(QStringLiteral("id")).toString());
        QCOMPARE(conversation.emailId(), newestId);
        QVERIFY(wholeThreadShows());

        // The read mark is stored after the open has returned, so the row is fetched again on each
        // try until the flag is set.
        QTRY_VERIFY(board.row(QStringLiteral("id"), newestId).value(QStringLiteral("is_read_internal")).toBool());

        // The oldest message carries the brief (726 bytes) and the budget sheet.
        const QString firstId = first.value(QStringLiteral("id")).toString();
        const QJsonArray attachments = first.value(QStringLiteral("attachments")).toArray();
        QString briefId;
        // The id goes through a QVariant because QJsonValue::toString() gives an empty string for
        // a number; this way an id sent as a number or as text is accepted.
        for (const QJsonValue &value : attachments) {
            if (value.toObject().value(QStringLiteral("filename")).toString() == QLatin1String("offsite-brief.pdf"))
                briefId = value.toObject().value(QStringLiteral("attachment_id")).toVariant().toString();
        }
        QVERIFY(!briefId.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brief.pdf"));
        // The spy has to exist before the download starts, or a signal sent during the wait would
        // be missed.
        QSignalSpy done(&conversation, &OpenConversation::downloadFinished);
        QVERIFY(awaitTask(conversation.downloads().download(firstId, briefId, QUrl::fromLocalFile(path))));
        QCOMPARE(done.count(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), 726);
        // The size alone would also fit 726 bytes of something else; the first five bytes show
        // that the content is a PDF.
        QVERIFY(file.read(5) == "%PDF-");

        // A failed download says why and leaves the file that was there alone.
        QVERIFY(m_sandbox->addFault({{"path", "/emails/*/attachments/*"}, {"status", 500}, {"message", "Storage offline"}, {"times", 1}}) > 0);
        // The fault answers a single request with status 500. The second download aims at the same
        // path as the first, so a download that emptied the target before it had its answer would
        // show in the size check below.
        QSignalSpy failed(&conversation, &OpenConversation::downloadFailed);
        QVERIFY(!awaitTask(conversation.downloads().download(firstId, briefId, QUrl::fromLocalFile(path))));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(QFileInfo(path).size(), 726);
    }

    // Two opens overlap: the first thread's late answer never replaces the second's; the
    // first e-mail's reading time is stored when the second opens.
    void laterOpenWins()
    {
        ViewerBoard board(*m_sandbox);
        QAbstractItemModelTester entriesTester(board.conversation().entries(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        const data::Email *a = board.cardOfNew();
        QVERIFY(a);
        // Both cards are copied, as the pointers lead into the board's lists, which may change
        // once e-mails are opened and closed. The two must belong to different threads for the id
        // checks at the end to mean anything.
        const data::Email first = *a;
        const data::Email *b = board.cardOfNew(first.threadId);
        QVERIFY(b);
        const data::Email second = *b;
        OpenConversation &conversation = board.conversation();
        // Replaces the question whether the window is visible with a fixed yes, so the reading
        // time does not depend on how the test is displayed.
        conversation.readingTime().setWindowVisible([] { return true; });

        QVERIFY(board.open(first.id, first.boardId));
        // Activity followed by two ticks makes two seconds of reading, the "2s" expected in the
        // message below.
        conversation.readingTime().activity();
        conversation.readingTime().tick();
        conversation.readingTime().tick();
        // This is a check as well as a filter: Qt Test fails the test if the announced message
        // never arrives. It has to be set before the close, which triggers the message.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Saved reading time: 2s for email %1").arg(first.id)));

        // Closing stores the time read; opening it again holds its thread read back, and the
        // second open overtakes it.
        board.page->panels()->closeEmail();
        // The close must be complete before the delay is armed, so that the next open starts from
        // a closed viewer.
        QTRY_VERIFY(!conversation.isOpen());
        QNetworkAccessManager &network = board.page->data()->network;
        // Created before the delayed request goes out, so that its reply is among those watched.
        NetworkWatch watch(network);
        // The delay of 1500 ms applies to one read only. Waiting for loadingThread() below lets
        // the first open get to its thread read before the second begins; otherwise the second
        // thread's read could be the one delayed and nothing would overlap.
        QVERIFY(m_sandbox->addFault({{"path", "/rest/v1/emails"}, {"method", "GET"}, {"delay_ms", 1500}, {"times", 1}}) > 0);
        board.page->panels()->openEmail(first.id, first.boardId);
        QTRY_VERIFY(conversation.loadingThread());
        QVERIFY(board.open(second.id, second.boardId));
        // The first thread's held answer comes back, and whatever it could start after it has
        // been answered too: every reply of the page's network has finished.
        QTRY_VERIFY_WITH_TIMEOUT(watch.answered({QStringLiteral("/rest/v1/emails?"), QStringLiteral("thread_id=eq.") + first.threadId}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(watch.idle(), 10000);
        // With every reply in, the viewer must still be on the second e-mail, and its entries must
        // hold that one and not the first.
        QCOMPARE(conversation.emailId(), second.id);
        const QStringList ids = entryIds(*conversation.entries());
        QVERIFY(ids.contains(second.id));
        QVERIFY(!ids.contains(first.id));
    }

    // The board goes away (the window closes, the user signs out) while the viewer waits on
    // the services: when the answer comes, nothing of the gone viewer is touched, and a file
    // it was fetching is not written.
    void boardGoesWhileWaiting_data()
    {
        // "step" picks the action in the test body; "method" and "path" name the request whose
        // answer is held back. Two rows share the step "open" because the board is taken away at
        // two different reads of the same action.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("thread read") << QStringLiteral("open") << QStringLiteral("GET") << QStringLiteral("/rest/v1/emails");
        QTest::newRow("autopilot actions read")
            << QStringLiteral("open") << QStringLiteral("GET") << QStringLiteral("/autopilot/activity");
        QTest::newRow("reading time stored") << QStringLiteral("close") << QStringLiteral("POST") << QStringLiteral("/emails/reading-time");
        QTest::newRow("tag added") << QStringLiteral("tag") << QStringLiteral("POST") << QStringLiteral("/rest/v1/email_tags");
        QTest::newRow("tag removed") << QStringLiteral("untag") << QStringLiteral("DELETE") << QStringLiteral("/rest/v1/email_tags");
        QTest::newRow("attachment saved")
            << QStringLiteral("download") << QStringLiteral("GET") << QStringLiteral("/emails/*/attachments/*");
        QTest::newRow("thread moved to trash") << QStringLiteral("trash") << QStringLiteral("PATCH") << QStringLiteral("/rest/v1/emails");
    }

    void boardGoesWhileWaiting()
    {
        QFETCH(QString, step);
        QFETCH(QString, method);
        QFETCH(QString, path);
        ViewerBoard board(*m_sandbox);
        // This reference must not be used once the page is reset further down, since the viewer
        // goes with it.
        OpenConversation &conversation = board.conversation();
        // The oldest message of the offsite thread carries the brief.
        const QJsonObject first = board.row(QStringLiteral("subject"), kOffsite);
        QVERIFY(!first.isEmpty());
        const QString firstId = first.value(QStringLiteral("id")).toString();
        QString briefId;
        for (const QJsonValue &value : first.value(QStringLiteral("attachments")).toArray()) {
            if (value.toObject().value(QStringLiteral("filename")).toString() == QLatin1String("offsite-brief.pdf"))
                briefId = value.toObject().value(QStringLiteral("attachment_id")).toVariant().toString();
        }
        QVERIFY(!briefId.isEmpty());
        const QString boardId = first.value(QStringLiteral("board_id")).toString();
        QString tagId;
        // Looks for a tag the message does not carry yet, so that adding it is a real change. The
        // loop does not stop at a match, so the last such tag is taken; an e-mail without tags
        // yields an empty list and any tag will do.
        for (const data::Tag &tag : board.page->contents().allTags()) {
            const auto &carried = board.page->contents().context().tagsByEmail.value(firstId);
            if (std::none_of(carried.cbegin(), carried.cend(), [&](const data::Tag &t) { return t.id == tag.id; }))
                tagId = tag.id;
        }
        QVERIFY(!tagId.isEmpty());
        if (step == QLatin1String("close") || step == QLatin1String("trash")) {
            // A card without a saved answer in its conversation, which would open with it and
            // end the reading.
            const data::Email *plain = nullptr;
            for (const data::Email &card : board.page->columnBySlug(column_kind::kNew)->cards()->rows()) {
                if (!card.threadId.isEmpty() && !board.page->contents().context().draftThreads.contains(card.threadId))
                    plain = &card;
            }
            QVERIFY(plain);
            QVERIFY(board.open(plain->id, plain->boardId));
            // One tick of visible reading gives the viewer some time to store, which the "close"
            // row needs: the request it holds is the one that stores it.
            conversation.readingTime().setWindowVisible([] { return true; });
            conversation.readingTime().activity();
            conversation.readingTime().tick();
        } else if (step != QLatin1String("open")) {
            // Tagging, untagging and downloading act on the offsite message, which has to be open
            // first. For "open" the viewer stays closed, as the opening is the action under test.
            QVERIFY(board.open(firstId, boardId));
        }
        // A tag can only be removed once it is there. Adding it is awaited before any answer is
        // held, so the held request is the removal.
        if (step == QLatin1String("untag")) {
            awaitTask(conversation.tags().addTask(tagId, firstId));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("brief.pdf"));
        // The page's network keeps its replies for the watch after the page is gone.
        const std::shared_ptr<BoardData> data = board.page->data();
        // Requests go out on two networks, the one of the page's data and the one of the backend
        // service, so both are watched.
        NetworkWatch tables(data->network);
        NetworkWatch backend(*board.services->backend.network());
        // The requests left from the preparation must be finished before the hold is armed, or one
        // of them could take it in place of the step's own request.
        QTRY_VERIFY(tables.idle() && backend.idle());
        QVERIFY(ViewerBoard::holdNextAnswer(*m_sandbox, method, path));

        // None of these calls is awaited: the request has to be still under way when the page is
        // destroyed. The last branch serves the "trash" row.
        if (step == QLatin1String("open"))
            board.page->panels()->openEmail(firstId, boardId);
        else if (step == QLatin1String("close"))
            board.page->panels()->closeEmail();
        else if (step == QLatin1String("tag"))
            conversation.addTag(tagId, firstId);
        else if (step == QLatin1String("untag"))
            conversation.removeTag(tagId, firstId);
        else if (step == QLatin1String("download"))
            conversation.downloads().download(firstId, briefId, QUrl::fromLocalFile(file));
        else
            conversation.trash();
        QTRY_VERIFY(ViewerBoard::answerHeld(*m_sandbox));
        // Destroyed only after the sandbox confirms that it holds the answer, so the reply is sure
        // to arrive at a viewer that is gone.
        board.page.reset();
        const QString answered = path.section(QLatin1Char('*'), 0, 0);
        // The answer may come on either network, but both must then be idle, so that follow-up
        // requests have ended too before the file is checked.
        QTRY_VERIFY_WITH_TIMEOUT((tables.answered({answered}) || backend.answered({answered})) && tables.idle() && backend.idle(),
                                 10000);
        // This says something for the download row only; in the other rows nothing asks for the
        // file, and the test is that the late answer is handled without a crash.
        QVERIFY(!QFileInfo::exists(file));
    }

    // Trash and complete of the open e-mail move its whole thread and close the viewer.
    void trashAndCompleteCloseTheViewer_data()
    {
        // The slug serves twice: it chooses the action and names the column whose board the
        // messages must end up on.
        QTest::addColumn<QString>("slug");
        QTest::newRow("trash") << QStringLiteral("trash");
        QTest::newRow("complete") << QStringLiteral("complete");
    }

    void trashAndCompleteCloseTheViewer()
    {
        QFETCH(QString, slug);
        ViewerBoard board(*m_sandbox);
        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        // A copy, because the move takes the card out of the column the pointer leads into.
        const data::Email email = *card;
        QVERIFY(board.open(email.id, email.boardId));
        OpenConversation &conversation = board.conversation();
        if (slug == QLatin1String("trash"))
            awaitTask(conversation.trashTask());
        else
            awaitTask(conversation.completeTask());
        QVERIFY(!conversation.isOpen());
        QVERIFY(board.page->panels()->openedEmailId().isEmpty());
        const QString target = board.page->columnBySlug(slug)->boardId();
        // Each stored message of the thread has to be on the target board, not just the opened
        // one. Drafts are left out of the check.
        for (const QJsonValue &row : board.rows(QStringLiteral("thread_id"), email.threadId)) {
            if (!row.toObject().value(QStringLiteral("is_draft")).toBool())
                QCOMPARE(row.toObject().value(QStringLiteral("board_id")).toString(), target);
        }
        QVERIFY(!board.page->contents().findEmail(email.id));
    }

    // A tag added to an entry shows on it and is no longer offered; removing it offers it again.
    void tagsOfAnEntry()
    {
        ViewerBoard board(*m_sandbox);
        QAbstractItemModelTester entriesTester(board.conversation().entries(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        const data::Email email = *card;
        QVERIFY(board.open(email.id, email.boardId));
        OpenConversation &conversation = board.conversation();
        const QList<data::Tag> &all = board.page->contents().allTags();
        QVERIFY(!all.isEmpty());
        QString tagId;
        for (const data::Tag &tag : all) {
            const auto &carried = board.page->contents().context().tagsByEmail.value(email.id);
            if (std::none_of(carried.cbegin(), carried.cend(), [&](const data::Tag &t) { return t.id == tag.id; }))
                tagId = tag.id;
        }
        QVERIFY(!tagId.isEmpty());
        // Asks for the suggestions again on every call, so the same check serves before the tag is
        // added, after it and after the removal.
        const auto offered = [&] {
            for (const QVariant &tag : conversation.tagSuggestions(email.id, {}))
                if (tag.toMap().value(QStringLiteral("id")).toString() == tagId)
                    return true;
            return false;
        };
        QVERIFY(offered());
        awaitTask(conversation.tags().addTask(tagId, email.id));
        QVERIFY(!offered());
        // The id list follows the model's rows, so the index of the e-mail's id is the row whose
        // tags are read.
        const QVariantList shown = conversation.entries()->data(conversation.entries()->index(entryIds(*conversation.entries()).indexOf(email.id)),
                                                                ThreadEntryModel::TagsRole).toList();
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [&](const QVariant &t) { return t.toMap().value("id").toString() == tagId; }));
        awaitTask(conversation.tags().removeTask(tagId, email.id));
        QVERIFY(offered());
    }
};

// Creates the application object that the event loop needs and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOpenConversation)
#include "tst_open_conversation.moc"
