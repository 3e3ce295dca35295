/*
 * Takes compose sessions through opening, filling, sending, saving, deleting and restoring against
 * a sandbox mail backend, then checks what the sandbox holds and what the session shows. The tests
 * build a ViewerBoard on the one shared sandbox, pick a card or start a new message, fill the form
 * and await the session's task. They then read the stored rows back through board.row() and
 * board.rows(). Work that has no task to await is followed by polling, since its result arrives
 * through the event loop. One test instead destroys the page while an answer is held back.
 */
#include "viewer_board.h"

#include "board/column_kind.h"
#include "compose/agent_draft.h"
#include "compose/compose_autosave.h"
#include "compose/compose_form.h"
#include "compose/compose_session.h"
#include "board/board_data.h"
#include "fixtures/network_watch.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "viewer/open_conversation.h"
#include "viewer/reading_time.h"

#include <QFile>
#include <QJsonArray>
#include <QHash>
#include <QMap>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <QWindow>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// A row without a board_id gives an empty string, which is how agentDrafts() tells whether the
// answered e-mail is still on a board.
QString boardOf(ViewerBoard &board, const QString &id)
{
    return board.row(QStringLiteral("id"), id).value(QStringLiteral("board_id")).toString();
}

} // namespace

class TestComposeSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

private slots:
    void initTestCase()
    {
        // The autosave writes to a test folder, never to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // Created here and not as a plain member, so that test mode is already on when the sandbox
        // is built and started.
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    // Runs after each data row as well, so a fault that was queued but not used up cannot hit a
    // later send or read.
    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }

    void cleanupTestCase() { m_sandbox.reset(); }

    // A reply goes out into the conversation; Send & Complete also moves the user's messages
    // of the thread to Complete. Either way the form and the viewer close.
    void replyIntoTheThread_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::newRow("send") << false;
        QTest::newRow("send and complete") << true;
    }

    void replyIntoTheThread()
    {
        QFETCH(bool, complete);
        ViewerBoard board(*m_sandbox);
        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        // Copied, because these values are needed again after the send, when the board may have
        // changed the card behind the pointer.
        const data::Email email = *card;
        QVERIFY(board.open(email.id, email.boardId));
        ComposeSession &compose = board.compose();
        compose.openReply(QStringLiteral("reply"));
        QVERIFY(compose.shown());
        QVERIFY(compose.isReplyMode());
        // The answer goes to the sender; when the card is the user's own message, to whoever
        // wrote last before it.
        QString answered = email.fromEmail;
        if (answered.compare(board.services->email, Qt::CaseInsensitive) == 0) {
            // Starts below zero so that a row without a date, which reads as 0, can still be
            // picked.
            double newest = -1;
            // Keeps the sender of the latest message that is no draft, has a sender and is not the
            // user's. With Ana at 100, the user at 200 and Bo at 150, Ana is taken first, the user
            // is passed over and Bo replaces Ana.
            for (const QJsonValue &value : board.rows(QStringLiteral("thread_id"), email.threadId)) {
                const QJsonObject row = value.toObject();
                const QString from = row.value(QStringLiteral("from_email")).toString();
                if (!row.value(QStringLiteral("is_draft")).toBool() && !from.isEmpty()
                    && from.compare(board.services->email, Qt::CaseInsensitive) != 0
                    && row.value(QStringLiteral("internal_date")).toDouble() > newest) {
                    newest = row.value(QStringLiteral("internal_date")).toDouble();
                    answered = from;
                }
            }
        }
        // A conversation only the user wrote goes again to its recipients.
        QStringList to{answered.toLower()};
        // Still the user's address here means the loop found nobody else in the thread. The user
        // is then left out of the recipients too: a message to the user and Ana is answered to Ana
        // alone.
        if (answered.compare(board.services->email, Qt::CaseInsensitive) == 0) {
            to.clear();
            for (const QString &address : email.toEmails) {
                if (address.compare(board.services->email, Qt::CaseInsensitive) != 0)
                    to << address.toLower();
            }
        }
        // The expected addresses were lower-cased above, so the form has to hold them in lower
        // case and in the same order.
        QCOMPARE(compose.form()->to()->addresses(), to);
        QVERIFY(compose.form()->subject().startsWith(QStringLiteral("Re: "), Qt::CaseInsensitive));
        QVERIFY(compose.form()->hasContent());   // the quote is text

        // Once this task ends, the checks below read the state without polling: form, sending flag
        // and conversation must all be settled by then.
        awaitTask(compose.sendEmailTask(complete));
        QVERIFY(compose.sendFailure().isEmpty());
        QVERIFY(!compose.shown());
        QVERIFY(!compose.sending());
        QVERIFY(!board.conversation().isOpen());
        bool sent = false;
        const QString completeId = board.page->columnBySlug(column_kind::kComplete)->boardId();
        for (const QJsonValue &value : board.rows(QStringLiteral("thread_id"), email.threadId)) {
            const QJsonObject row = value.toObject();
            sent = sent || row.value(QStringLiteral("is_sent")).toBool();
            // After Send & Complete, each message of the thread that is not a draft has to be in
            // Complete, the reply just sent included. For a plain send no board is checked.
            if (complete && !row.value(QStringLiteral("is_draft")).toBool())
                QCOMPARE(row.value(QStringLiteral("board_id")).toString(), completeId);
        }
        QVERIFY(sent);
    }

    // A reply quotes the message it answers (the card holds no body, the thread does), and a
    // second reply in the same thread, opened at the user's own message, answers the other
    // side again: what the sandbox stored is checked, not the form.
    void repliesQuoteAndAnswerTheOtherSide_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("reply") << QStringLiteral("reply");
        QTest::newRow("reply all") << QStringLiteral("reply-all");
    }

    void repliesQuoteAndAnswerTheOtherSide()
    {
        QFETCH(QString, mode);
        ViewerBoard board(*m_sandbox);
        const QString me = board.services->email;
        // A conversation someone else wrote last, with a text to quote.
        std::optional<data::Email> found;
        QString answeredText;
        for (const data::Email &card : board.page->columnBySlug(column_kind::kNew)->cards()->rows()) {
            // Leaves out cards with no thread or sender and the user's own messages, which would
            // not show an answer to someone else. A thread with a saved draft is left out too,
            // because the form would open with that draft and not with a fresh reply.
            if (card.threadId.isEmpty() || card.fromEmail.isEmpty() || card.fromEmail.compare(me, Qt::CaseInsensitive) == 0
                || board.page->contents().context().draftThreads.contains(card.threadId))
                continue;
            // The text comes from the stored row. An empty one is passed over because contains()
            // is true for an empty string, so the quote check further down would pass without any
            // quote.
            answeredText = board.row(QStringLiteral("id"), card.id).value(QStringLiteral("body_text")).toString().trimmed();
            if (!answeredText.isEmpty()) {
                found = card;
                break;
            }
        }
        QVERIFY(found);
        const data::Email email = *found;
        // Were the body on the card, a correct quote would not show that the text was read from
        // the thread.
        QVERIFY(email.bodyText.isEmpty());   // a card is read without its body
        ComposeSession &compose = board.compose();
        // Keyed by id, so that two readings of the thread can be compared to find what a send has
        // added.
        const auto sentRows = [&] {
            QHash<QString, QJsonObject> sent;
            for (const QJsonValue &value : board.rows(QStringLiteral("thread_id"), email.threadId)) {
                if (value.toObject().value(QStringLiteral("is_sent")).toBool())
                    sent.insert(value.toObject().value(QStringLiteral("id")).toString(), value.toObject());
            }
            return sent;
        };
        // Sends the form and returns the sent row that was not there before: with rows a and b
        // before and a, b and c after, that is c. The comparison is needed because the thread may
        // already hold sent messages. When nothing was added the result is an empty object, so
        // callers look at sendFailure() first, for the reason, and then at the row.
        const auto sendAndRead = [&] {
            const QHash<QString, QJsonObject> before = sentRows();
            awaitTask(compose.sendEmailTask(false));
            const QHash<QString, QJsonObject> after = sentRows();
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                if (!before.contains(it.key()))
                    return it.value();
            }
            return QJsonObject();
        };
        // The quote is the answered message's text, line by line, after the attribution.
        const auto quotes = [](const QJsonObject &sent, const QString &text) {
            const QString body = sent.value(QStringLiteral("body_text")).toString();
            // Searches from the attribution on, so the same text standing above it does not count
            // as a quote. A missing "wrote:" gives -1 and fails. simplified() turns line breaks
            // and runs of spaces into single spaces on both sides, so a different wrapping does no
            // harm.
            const qsizetype wrote = body.indexOf(QStringLiteral("wrote:"));
            return wrote >= 0 && body.mid(wrote).simplified().contains(text.simplified());
        };

        QVERIFY(board.open(email.id, email.boardId));
        compose.openReply(mode);
        const QJsonObject first = sendAndRead();
        QVERIFY2(compose.sendFailure().isEmpty(), qPrintable(compose.sendFailure()));
        QVERIFY(!first.isEmpty());
        QVERIFY2(quotes(first, answeredText), qPrintable(first.value(QStringLiteral("body_text")).toString()));

        // The thread's newest message is now the user's own: the next answer still goes to the
        // other side, never to the user.
        const QString firstId = first.value(QStringLiteral("id")).toString();
        // Opens the message just sent, with the id and board the sandbox stored for it, so the
        // reply starts from the user's own message.
        QVERIFY(board.open(firstId, first.value(QStringLiteral("board_id")).toString()));
        compose.openReply(mode);
        // Holds for both modes: a reply to all keeps the other recipients in cc, not in to.
        QCOMPARE(compose.form()->to()->addresses(), QStringList{email.fromEmail.toLower()});
        const QJsonObject second = sendAndRead();
        QVERIFY2(compose.sendFailure().isEmpty(), qPrintable(compose.sendFailure()));
        QVERIFY(!second.isEmpty());
        QCOMPARE(second.value(QStringLiteral("to_emails")).toArray(), QJsonArray{email.fromEmail.toLower()});
        const QJsonArray cc = second.value(QStringLiteral("cc_emails")).toArray();
        QVERIFY(!cc.contains(QJsonValue(me)));
        if (mode == QLatin1String("reply-all")) {
            QStringList expected;
            // Builds the cc list in order, first to and then cc, without the user, the sender and
            // repeats. A message from Ana to the user, Bo and Ana with cc to bo and Cy gives bo,
            // cy: the user and Ana are dropped, and the second bo is already in the list.
            for (const QString &address : email.toEmails + email.ccEmails) {
                if (address.compare(me, Qt::CaseInsensitive) != 0 && address.compare(email.fromEmail, Qt::CaseInsensitive) != 0
                    && !expected.contains(address.toLower()))
                    expected << address.toLower();
            }
            QCOMPARE(cc, QJsonArray::fromStringList(expected));
        }
        QVERIFY2(quotes(second, answeredText), qPrintable(second.value(QStringLiteral("body_text")).toString()));
    }

    // A forward carries the forwarded messages' files and texts: the copy the sandbox
    // stored has the files attached (an invitation, when there is one) and the message's text
    // below its header.
    void forwardCarriesTheFiles()
    {
        ViewerBoard board(*m_sandbox);
        QJsonObject source;
        for (const QJsonValue &value : board.rows(QStringLiteral("has_attachments"), QStringLiteral("true"))) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("is_draft")).toBool() || row.value(QStringLiteral("thread_id")).toString().isEmpty()
                || row.value(QStringLiteral("body_text")).toString().trimmed().isEmpty()
                || board.page->contents().context().draftThreads.contains(row.value(QStringLiteral("thread_id")).toString()))
                continue;
            // An invitation when the mailbox holds one (it is random per user), else any file.
            for (const QJsonValue &file : row.value(QStringLiteral("attachments")).toArray()) {
                // Takes the first file of a fitting message while source is empty; after that just
                // an invite.ics can replace it. With a report first, an invitation second and a
                // photo third, the invitation stays.
                if (source.isEmpty() || file.toObject().value(QStringLiteral("filename")).toString() == QLatin1String("invite.ics"))
                    source = row;
            }
        }
        QVERIFY2(!source.isEmpty(), "the demo mailbox holds files");
        const QString threadId = source.value(QStringLiteral("thread_id")).toString();
        // Every file of the forwarded thread goes along, by name and size.
        QMap<QString, qint64> files;
        // Gathers the files from the whole thread and not from the source message alone, leaving
        // out drafts. The map is keyed by name, so a name that occurs twice counts once.
        for (const QJsonValue &value : board.rows(QStringLiteral("thread_id"), threadId)) {
            if (value.toObject().value(QStringLiteral("is_draft")).toBool())
                continue;
            for (const QJsonValue &file : value.toObject().value(QStringLiteral("attachments")).toArray())
                files.insert(file.toObject().value(QStringLiteral("filename")).toString(),
                             qint64(file.toObject().value(QStringLiteral("size")).toDouble()));
        }
        QVERIFY(!files.isEmpty());

        QVERIFY(board.open(source.value(QStringLiteral("id")).toString(), source.value(QStringLiteral("board_id")).toString()));
        ComposeSession &compose = board.compose();
        compose.openForward();
        // Fills in the recipient and nothing else, so the files and the text checked below have to
        // come from the session itself.
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("colleague@example.org")}}});
        awaitTask(compose.sendEmailTask(false));
        QVERIFY2(compose.sendFailure().isEmpty(), qPrintable(compose.sendFailure()));

        QJsonObject sent;
        // The forward is stored in the thread it was made from, which may hold other sent
        // messages, so it is recognised by its recipient.
        for (const QJsonValue &value : board.rows(QStringLiteral("thread_id"), threadId)) {
            if (value.toObject().value(QStringLiteral("is_sent")).toBool()
                && value.toObject().value(QStringLiteral("to_emails")).toArray().contains(QJsonValue("colleague@example.org")))
                sent = value.toObject();
        }
        QVERIFY(!sent.isEmpty());
        QMap<QString, qint64> carried;
        for (const QJsonValue &file : sent.value(QStringLiteral("attachments")).toArray())
            carried.insert(file.toObject().value(QStringLiteral("filename")).toString(),
                           qint64(file.toObject().value(QStringLiteral("size")).toDouble()));
        // Both maps are sorted by name, so the order in which files were attached does not matter;
        // a missing, extra or resized file fails.
        QCOMPARE(carried, files);
        const QString body = sent.value(QStringLiteral("body_text")).toString();
        QVERIFY(body.contains(QStringLiteral("---------- Forwarded message ---------")));
        const QString text = source.value(QStringLiteral("body_text")).toString().trimmed();
        QVERIFY(!text.isEmpty());
        // Compared with line breaks and runs of spaces folded, so a different wrapping of the
        // forwarded text is accepted.
        QVERIFY2(body.simplified().contains(text.simplified()), qPrintable(body));
    }

    // Two users of the sandbox write to each other, with a file attached.
    void newMessageWithAFileReachesAnotherUser()
    {
        ViewerBoard sender(*m_sandbox);
        // Both boards use the same sandbox but sign in as different users, so a message sent from
        // one can arrive at the other.
        ViewerBoard receiver(*m_sandbox);
        ComposeSession &compose = sender.compose();
        compose.openNewCompose(false);
        QVERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        QVERIFY(sender.page->panels()->composingNew());

        // Deletes the folder when it goes out of scope, so it has to live until the send has read
        // the file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("meeting notes\n");
        // Closing writes out what QFile still has in its buffer; before that the form could find
        // an empty file on disk.
        file.close();
        // The receiver's copy is found by subject alone, so the time in milliseconds keeps it
        // apart from other messages.
        const QString subject = QStringLiteral("Notes %1").arg(QDateTime::currentMSecsSinceEpoch());
        compose.form()->populate({{QStringLiteral("to"), QStringList{receiver.services->email}},
                                  {QStringLiteral("subject"), subject},
                                  {QStringLiteral("body"), QStringLiteral("Hi,\nhere are the notes.")}});
        compose.form()->addFiles({QUrl::fromLocalFile(path)});
        awaitTask(compose.sendEmailTask(false));
        QVERIFY2(compose.sendFailure().isEmpty(), qPrintable(compose.sendFailure()));
        QVERIFY(!compose.shown());
        QVERIFY(!sender.page->panels()->composingNew());

        // A new message put aside by opening an e-mail is still there when writing resumes.
        compose.openNewCompose(false);
        compose.form()->populate({{QStringLiteral("subject"), QStringLiteral("Put aside")}});
        const data::Email *card = sender.cardOfNew();
        QVERIFY(card);
        QVERIFY(sender.open(card->id, card->boardId));
        QVERIFY(!compose.shown());
        compose.openNewCompose(false);
        QCOMPARE(compose.form()->subject(), QStringLiteral("Put aside"));

        // Read once, without polling: the message must already be with the other user when the
        // send task ends.
        const QJsonObject arrived = receiver.row(QStringLiteral("subject"), subject);
        QVERIFY(!arrived.isEmpty());
        // The column is looked up on the receiver's page, because the message has to land in that
        // user's New and not in the sender's.
        QCOMPARE(arrived.value(QStringLiteral("board_id")).toString(),
                 receiver.page->columnBySlug(column_kind::kNew)->boardId());
        QVERIFY(arrived.value(QStringLiteral("body_text")).toString().contains(QStringLiteral("Hi,\nhere are the notes.")));
        const QJsonArray files = arrived.value(QStringLiteral("attachments")).toArray();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("notes.txt"));
    }

    // A send the backend refuses leaves the form as it was and says why; sending again works.
    void failedSendKeepsTheForm()
    {
        ViewerBoard board(*m_sandbox);
        ComposeSession &compose = board.compose();
        compose.openNewCompose(false);
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("someone@example.org")}},
                                  {QStringLiteral("subject"), QStringLiteral("Kept")}});
        // Queued for one request, so the retry further down meets no fault.
        QVERIFY(m_sandbox->addFault({{"path", "/emails/send"}, {"status", 503}, {"message", "Mailbox full"}, {"times", 1}}) > 0);
        awaitTask(compose.sendEmailTask(false));
        // The refusal comes back as text on the session, with the backend's message after a fixed
        // opening. It must not come out of awaitTask() as an exception, which would end the test
        // here.
        QCOMPARE(compose.sendFailure(), QStringLiteral("Failed to send email: Mailbox full"));
        // The session does not mark this failure as retryable, yet retrySend() below still has to
        // send the form as it stands.
        QVERIFY(!compose.sendRetryable());
        QVERIFY(compose.shown());
        QVERIFY(!compose.sending());
        QCOMPARE(compose.form()->subject(), QStringLiteral("Kept"));
        QCOMPARE(compose.form()->to()->addresses(), QStringList{QStringLiteral("someone@example.org")});

        // Gives back nothing to await, so the closing of the form is polled for.
        compose.retrySend();
        QTRY_VERIFY(!compose.shown());
        QVERIFY(compose.sendFailure().isEmpty());
    }

    // A draft is stored, shows in Drafts, opens again as it was, and is deleted.
    void draftRoundTrip()
    {
        ViewerBoard board(*m_sandbox);
        ComposeSession &compose = board.compose();
        compose.openNewCompose(false);
        // The draft is looked up by subject, so the time in milliseconds keeps it apart from
        // others.
        const QString subject = QStringLiteral("Draft %1").arg(QDateTime::currentMSecsSinceEpoch());
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("later@example.org")}},
                                  {QStringLiteral("subject"), subject},
                                  {QStringLiteral("body"), QStringLiteral("first line\nsecond line")}});
        awaitTask(compose.saveDraftTask());
        QVERIFY(!compose.shown());
        const QJsonObject stored = board.row(QStringLiteral("subject"), subject);
        QVERIFY(stored.value(QStringLiteral("is_draft")).toBool());
        QCOMPARE(stored.value(QStringLiteral("body_text")).toString(), QStringLiteral("first line\nsecond line"));
        const QString draftId = stored.value(QStringLiteral("id")).toString();
        BoardColumn *drafts = board.page->columnBySlug(column_kind::kDrafts);
        // The save task may end before the column has taken in the new card, so the row is polled
        // for. It is -1 while the card is not there.
        QTRY_VERIFY_WITH_TIMEOUT(drafts->cards()->rowOf(draftId) >= 0, 5000);

        // The dereference relies on the wait above: had the card not shown up, the test would
        // already have returned.
        const data::Email draft = *board.page->contents().findEmail(draftId);
        // A draft is opened through the conversation like any other e-mail, and the compose
        // session then takes it over. That can happen after this task has ended, hence the wait on
        // shown().
        awaitTask(board.conversation().openEmail(draft, drafts->boardId(), false));
        QTRY_VERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        // The form has to remember which stored draft it is editing, not just carry its text.
        QCOMPARE(compose.editingDraftId(), draftId);
        QVERIFY(board.page->panels()->composingDraft());
        QCOMPARE(compose.form()->subject(), subject);
        QCOMPARE(compose.form()->formData().bodyText, QStringLiteral("first line\nsecond line"));

        awaitTask(compose.deleteDraftTask(draftId));
        QVERIFY(!compose.shown());
        // The draft must be gone from the sandbox and from the column as soon as the task ends;
        // neither check waits.
        QVERIFY(board.rows(QStringLiteral("id"), draftId).isEmpty());
        QCOMPARE(drafts->cards()->rowOf(draftId), -1);
    }

    // The agent's draft: with no form shown it opens a new message filled with it; with a
    // form shown it only fills that form; a reply opens the e-mail it answers.
    void agentDrafts()
    {
        ViewerBoard board(*m_sandbox);
        ComposeSession &compose = board.compose();
        compose::AgentDraft draft;
        draft.to = {QStringLiteral("ana@example.org")};
        draft.subject = QStringLiteral("From the agent");
        // The angle brackets show that the body is taken as plain text: read as HTML, <two> would
        // be dropped as an unknown tag.
        draft.body = QStringLiteral("Line one\nLine <two>");
        compose.setPendingComposeContent(draft);
        // The content is handed over first and the flag raised after it, in this order for each
        // draft below. The form opens later through the event loop, so the test waits for it.
        compose.setShouldOpenCompose(true);
        QTRY_VERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        QCOMPARE(compose.form()->to()->addresses(), draft.to);
        QCOMPARE(compose.form()->formData().bodyText, draft.body);

        compose::AgentDraft update;
        update.subject = QStringLiteral("Better subject");
        compose.setPendingComposeContent(update);
        compose.setShouldOpenCompose(true);
        // Waits on the subject and not on shown(), which is already true from the first draft and
        // would let the checks run too early.
        QTRY_COMPARE(compose.form()->subject(), update.subject);
        QCOMPARE(compose.form()->formData().bodyText, draft.body);   // an empty body leaves the text
        // The form is closed so that the reply starts with none shown; otherwise it would just
        // fill the open one.
        compose.closeCompose();

        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        // The id is copied because the card pointer may not hold once the conversation opens.
        const QString answered = card->id;
        compose::AgentDraft reply;
        reply.isReply = true;
        reply.replyToEmailId = answered;
        reply.to = {card->fromEmail};
        reply.body = QStringLiteral("Thanks!");
        compose.setPendingComposeContent(reply);
        compose.setShouldOpenCompose(true);
        // The conversation has to open before the form can answer in it, so it is waited for
        // first. The test opens nothing itself: replyToEmailId alone leads there.
        QTRY_COMPARE(board.conversation().emailId(), answered);
        QTRY_VERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("reply"));
        QCOMPARE(compose.form()->formData().bodyText, reply.body);
        QVERIFY(!boardOf(board, answered).isEmpty());
    }

    // What was being written when the program died is offered back at the next start, in
    // its conversation, and is gone once sent or dropped.
    void unsentMessageComesBack()
    {
        ViewerBoard board(*m_sandbox);
        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        const data::Email email = *card;
        QVERIFY(board.open(email.id, email.boardId));
        // A short interval, in place by the time the form is filled, lets the save fall well
        // within the two seconds waited for it.
        board.compose().autosave()->setInterval(20);
        board.compose().openReply(QStringLiteral("reply-all"));
        // In place before the form is filled, so the save that follows is not missed. Its wait()
        // also runs the event loop, without which no timed save would happen.
        QSignalSpy saved(board.compose().autosave(), &ComposeAutosave::saved);
        board.compose().form()->populate({{QStringLiteral("subject"), QStringLiteral("Kept across a crash")},
                                          {QStringLiteral("body"), QStringLiteral("Half a thought")}});
        QVERIFY(saved.wait(2000));

        // Stands in for the crash: the page goes without closeCompose() being called, so the
        // autosaved copy stays behind.
        board.restartPage();
        // Taken again after the restart, since the session of the earlier page is gone. A
        // reference from before restartPage() must not be used, which is why the lines above call
        // board.compose() each time.
        ComposeSession &compose = board.compose();
        // Nothing is restored unasked: findUnsent() makes the offer, and restoreUnsentTask()
        // brings the form back.
        QVERIFY(!compose.shown());
        compose.findUnsent();
        QVERIFY(compose.unsentOffered());
        QCOMPARE(compose.unsentSubject(), QStringLiteral("Kept across a crash"));
        awaitTask(compose.restoreUnsentTask());
        QVERIFY(compose.shown());
        QVERIFY(!compose.unsentOffered());
        QCOMPARE(compose.mode(), QStringLiteral("reply-all"));
        QCOMPARE(board.conversation().emailId(), email.id);
        QCOMPARE(compose.form()->formData().bodyText, QStringLiteral("Half a thought"));

        // Closing has to drop the stored copy and not just hide the form. A second restart shows
        // the difference, as a copy left behind would be offered again.
        compose.closeCompose();
        board.restartPage();
        board.compose().findUnsent();
        QVERIFY(!board.compose().unsentOffered());
    }

    // The board goes away (the window closes, the user signs out) while a compose operation
    // waits on the services: when the answer comes, nothing of the gone session is touched.
    void boardGoesWhileWaiting_data()
    {
        // step chooses the operation; method and path name the request it makes, whose answer is
        // held back. They have to belong together: if the operation does not make that request,
        // nothing is held and the wait for answerHeld() runs out.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("agent's message closes the conversation")
            << QStringLiteral("agent") << QStringLiteral("POST") << QStringLiteral("/emails/reading-time");
        QTest::newRow("agent's reply opens its conversation")
            << QStringLiteral("agent reply") << QStringLiteral("GET") << QStringLiteral("/rest/v1/emails");
        QTest::newRow("draft saved") << QStringLiteral("save") << QStringLiteral("POST") << QStringLiteral("/emails/drafts");
        QTest::newRow("draft deleted") << QStringLiteral("delete") << QStringLiteral("DELETE") << QStringLiteral("/rest/v1/emails");
        QTest::newRow("message sent") << QStringLiteral("send") << QStringLiteral("POST") << QStringLiteral("/emails/send");
        QTest::newRow("unsent message restored")
            << QStringLiteral("restore") << QStringLiteral("GET") << QStringLiteral("/rest/v1/emails");
    }

    void boardGoesWhileWaiting()
    {
        QFETCH(QString, step);
        QFETCH(QString, method);
        QFETCH(QString, path);
        ViewerBoard board(*m_sandbox);
        ComposeSession &compose = board.compose();
        // A conversation without a saved answer, which would open in the form with it.
        std::optional<data::Email> found;
        // There is no break, so the last fitting card is kept; which one it is does not matter to
        // the steps.
        for (const data::Email &card : board.page->columnBySlug(column_kind::kNew)->cards()->rows()) {
            if (!card.threadId.isEmpty() && !card.fromEmail.isEmpty()
                && !board.page->contents().context().draftThreads.contains(card.threadId))
                found = card;
        }
        QVERIFY(found);
        const data::Email email = *found;
        const QVariantMap message{{QStringLiteral("to"), QStringList{QStringLiteral("someone@example.org")}},
                                  {QStringLiteral("subject"), QStringLiteral("Written while the board goes")}};
        QString draftId;
        if (step == QLatin1String("agent")) {
            // Closing the conversation for the agent's new message stores the time read first.
            QVERIFY(board.open(email.id, email.boardId));
            ReadingTime &reading = board.conversation().readingTime();
            // The test shows no window, so visibility is answered by hand. The activity and the
            // two ticks then count up reading time, which gives the closing conversation something
            // to post.
            reading.setWindowVisible([] { return true; });
            reading.activity();
            reading.tick();
            reading.tick();
            QVERIFY(!compose.shown());
        } else if (step == QLatin1String("delete") || step == QLatin1String("restore")) {
            // Both steps need a draft that is already stored. It is saved here, before the hold is
            // set, so its own requests are not the ones held back.
            compose.openNewCompose(false);
            compose.form()->populate(message);
            awaitTask(compose.saveDraftTask());
            draftId = board.row(QStringLiteral("subject"), message.value(QStringLiteral("subject")).toString())
                          .value(QStringLiteral("id")).toString();
            QVERIFY(!draftId.isEmpty());
        }
        if (step == QLatin1String("restore")) {
            // The earlier run was editing that draft: restoring reads it again.
            compose::ComposeSnapshot left;
            left.subject = QStringLiteral("Left unsent");
            left.mode = QStringLiteral("new");
            left.editingDraftId = draftId;
            // Written straight to the autosave under the user's id, as if an earlier run had left
            // it, so no page restart is needed before findUnsent() can offer it.
            QVERIFY(compose.autosave()->save(board.page->userId(), left));
            compose.findUnsent();
            QVERIFY(compose.unsentOffered());
        }
        // The page's network keeps its replies for the watch after the page is gone.
        const std::shared_ptr<BoardData> data = board.page->data();
        // Table reads under /rest/v1 and backend calls such as /emails/send go through separate
        // networks, so each has its own watch.
        NetworkWatch tables(data->network);
        NetworkWatch backend(*board.services->backend.network());
        // Requests left over from the setup must end before the hold is set. Otherwise one of
        // them, such as another GET of /rest/v1/emails, could be held in place of the one this row
        // is about.
        QTRY_VERIFY(tables.idle() && backend.idle());
        QVERIFY(ViewerBoard::holdNextAnswer(*m_sandbox, method, path));

        if (step == QLatin1String("agent") || step == QLatin1String("agent reply")) {
            compose::AgentDraft draft;
            draft.to = {email.fromEmail};
            draft.body = QStringLiteral("From the agent");
            draft.isReply = step == QLatin1String("agent reply");
            // Left empty for a new message, as there is no e-mail to open for it.
            draft.replyToEmailId = draft.isReply ? email.id : QString();
            compose.setPendingComposeContent(draft);
            compose.setShouldOpenCompose(true);
        } else if (step == QLatin1String("save")) {
            compose.openNewCompose(false);
            compose.form()->populate(message);
            // Here and in the branches below, the calls without a task to await are used. Awaiting
            // would wait for the very answer that is held back, and the page could not be
            // destroyed in the meantime.
            compose.saveDraft();
        } else if (step == QLatin1String("delete")) {
            compose.deleteDraft(draftId);
        } else if (step == QLatin1String("send")) {
            compose.openNewCompose(false);
            compose.form()->populate(message);
            compose.sendEmail(false);
        } else {
            compose.restoreUnsent();
        }
        // The page may go only after the request is out and its answer held. Any earlier and the
        // operation would not yet be waiting on it.
        QTRY_VERIFY(ViewerBoard::answerHeld(*m_sandbox));
        // The session goes with its page, so compose must not be used from here on.
        board.page.reset();
        // The row passes when the late answer has come in and both networks are quiet without a
        // crash. The path belongs to one of the two networks, so an answer on either will do,
        // while both have to be idle before the test may end.
        QTRY_VERIFY_WITH_TIMEOUT((tables.answered({path}) || backend.answered({path})) && tables.idle() && backend.idle(), 10000);
    }

    // Ctrl+Shift+F opens a new message with the agent (a reply to all with an e-mail open); a
    // capital F alone is a letter, never a shortcut.
    void shortcutOpensCompose()
    {
        ViewerBoard board(*m_sandbox);
        ComposeSession &compose = board.compose();
        QWindow window;
        // The window has no tie to the board, so the session must notice the key on its way
        // through the application. The text is "F" in each case and the modifiers alone make the
        // difference.
        const auto press = [&](Qt::KeyboardModifiers modifiers) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_F, modifiers, QStringLiteral("F"));
            QCoreApplication::sendEvent(&window, &key);
            return key.isAccepted();
        };
        press(Qt::ShiftModifier);
        QVERIFY(!compose.shown());

        press(Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        QVERIFY(compose.form()->extendMode());
        // Closed so that the next check of shown() does not see the form opened by this press.
        compose.closeCompose();

        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        QVERIFY(board.open(card->id, card->boardId));
        // Repeated with an e-mail open, because a plain capital F must stay a letter there too.
        press(Qt::ShiftModifier);
        QVERIFY(!compose.shown());
        // Qt reports the Control key on macOS as MetaModifier, so this press has to work like the
        // one with ControlModifier above.
        press(Qt::ShiftModifier | Qt::MetaModifier);
        QVERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("reply-all"));
        QVERIFY(compose.form()->extendMode());
    }
};

// Provides the application object whose event loop the awaits and the polling checks rely on.
QTEST_MAIN(TestComposeSession)
#include "tst_compose_session.moc"
