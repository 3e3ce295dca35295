#include "viewer_board.h"

#include "compose/agent_draft.h"
#include "compose/compose_form.h"
#include "compose/compose_session.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/column_kind.h"
#include "viewer/open_conversation.h"

#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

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
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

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
        const data::Email email = *card;
        QVERIFY(board.open(email.id, email.boardId));
        ComposeSession &compose = board.compose();
        compose.openReply(QStringLiteral("reply"));
        QVERIFY(compose.shown());
        QVERIFY(compose.isReplyMode());
        QCOMPARE(compose.form()->to()->addresses(), QStringList{email.fromEmail.toLower()});
        QVERIFY(compose.form()->subject().startsWith(QStringLiteral("Re: "), Qt::CaseInsensitive));
        QVERIFY(compose.form()->hasContent());   // the quote is text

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
            if (complete && !row.value(QStringLiteral("is_draft")).toBool())
                QCOMPARE(row.value(QStringLiteral("board_id")).toString(), completeId);
        }
        QVERIFY(sent);
    }

    // Two users of the sandbox write to each other, with a file attached.
    void newMessageWithAFileReachesAnotherUser()
    {
        ViewerBoard sender(*m_sandbox);
        ViewerBoard receiver(*m_sandbox);
        ComposeSession &compose = sender.compose();
        compose.openNewCompose(false);
        QVERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        QVERIFY(sender.page->panels()->composingNew());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("meeting notes\n");
        file.close();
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

        const QJsonObject arrived = receiver.row(QStringLiteral("subject"), subject);
        QVERIFY(!arrived.isEmpty());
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
        QVERIFY(m_sandbox->addFault({{"path", "/emails/send"}, {"status", 503}, {"message", "Mailbox full"}, {"times", 1}}) > 0);
        awaitTask(compose.sendEmailTask(false));
        QCOMPARE(compose.sendFailure(), QStringLiteral("Failed to send email: Mailbox full"));
        QVERIFY(!compose.sendRetryable());
        QVERIFY(compose.shown());
        QVERIFY(!compose.sending());
        QCOMPARE(compose.form()->subject(), QStringLiteral("Kept"));
        QCOMPARE(compose.form()->to()->addresses(), QStringList{QStringLiteral("someone@example.org")});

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
        QTRY_VERIFY_WITH_TIMEOUT(drafts->cards()->rowOf(draftId) >= 0, 5000);

        const data::Email draft = *board.page->contents().findEmail(draftId);
        awaitTask(board.conversation().openEmail(draft, drafts->boardId(), false));
        QTRY_VERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        QCOMPARE(compose.editingDraftId(), draftId);
        QVERIFY(board.page->panels()->composingDraft());
        QCOMPARE(compose.form()->subject(), subject);
        QCOMPARE(compose.form()->formData().bodyText, QStringLiteral("first line\nsecond line"));

        awaitTask(compose.deleteDraftTask(draftId));
        QVERIFY(!compose.shown());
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
        draft.body = QStringLiteral("Line one\nLine <two>");
        compose.setPendingComposeContent(draft);
        compose.setShouldOpenCompose(true);
        QTRY_VERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("new"));
        QCOMPARE(compose.form()->to()->addresses(), draft.to);
        QCOMPARE(compose.form()->formData().bodyText, draft.body);

        compose::AgentDraft update;
        update.subject = QStringLiteral("Better subject");
        compose.setPendingComposeContent(update);
        compose.setShouldOpenCompose(true);
        QTRY_COMPARE(compose.form()->subject(), update.subject);
        QCOMPARE(compose.form()->formData().bodyText, draft.body);   // an empty body leaves the text
        compose.closeCompose();

        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        const QString answered = card->id;
        compose::AgentDraft reply;
        reply.isReply = true;
        reply.replyToEmailId = answered;
        reply.to = {card->fromEmail};
        reply.body = QStringLiteral("Thanks!");
        compose.setPendingComposeContent(reply);
        compose.setShouldOpenCompose(true);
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
        board.compose().autosave()->setInterval(20);
        board.compose().openReply(QStringLiteral("reply-all"));
        QSignalSpy saved(board.compose().autosave(), &ComposeAutosave::saved);
        board.compose().form()->populate({{QStringLiteral("subject"), QStringLiteral("Kept across a crash")},
                                          {QStringLiteral("body"), QStringLiteral("Half a thought")}});
        QVERIFY(saved.wait(2000));

        board.restartPage();
        ComposeSession &compose = board.compose();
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

        compose.closeCompose();
        board.restartPage();
        board.compose().findUnsent();
        QVERIFY(!board.compose().unsentOffered());
    }

    // Ctrl+Shift+F opens a new message with the agent (a reply to all with an e-mail open); a
    // capital F alone is a letter, never a shortcut.
    void shortcutOpensCompose()
    {
        ViewerBoard board(*m_sandbox);
        ComposeSession &compose = board.compose();
        QWindow window;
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
        compose.closeCompose();

        const data::Email *card = board.cardOfNew();
        QVERIFY(card);
        QVERIFY(board.open(card->id, card->boardId));
        press(Qt::ShiftModifier);
        QVERIFY(!compose.shown());
        press(Qt::ShiftModifier | Qt::MetaModifier);
        QVERIFY(compose.shown());
        QCOMPARE(compose.mode(), QStringLiteral("reply-all"));
        QVERIFY(compose.form()->extendMode());
    }
};

QTEST_MAIN(TestComposeSession)
#include "tst_compose_session.moc"
