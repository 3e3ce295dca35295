// The backend's mail endpoints of the sandbox: sending (JSON, multipart, from a shared board),
// drafts, trash, reading time and attachment downloads, over real sockets.

#include "mail_session.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace tarvexa::testing;

// Sends real HTTP requests to the sandbox's mail endpoints and checks the answer, then what was
// stored. One sandbox, started before the first test, serves them all, so tests that store mail
// take accounts of their own and look only at those accounts' rows and counters. Two table-driven
// tests cover refusals: a missing or unusable token, and bad input that must leave the counter
// alone. The others follow a whole exchange, passing ids from one answer into the next request and
// reading the rows back for each user involved.
class TestSandboxMail : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // Must stay below m_sandbox: members are built in declaration order and destroyed in reverse,
    // so the sandbox outlives the session that was built on it. Both exist before initTestCase()
    // runs, so the session is constructed while the sandbox is not started yet.
    MailSession m_mail{m_sandbox};

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so a sandbox that cannot
    // start gives one failure with its own error text instead of a failed connection per test.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    // The path doubles as the row name, so a failure names the endpoint. Neither m1 nor a1 is
    // created anywhere, which is fine here: the token has to be judged before anything is looked
    // up, so the answer is 401 and not 404.
    void endpointsNeedAValidToken_data()
    {
        // Values streamed into a row must have exactly the column's type. Qt Test stores a plain
        // string literal as a QString, which is why "POST" is wrapped in a QByteArray.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        for (const char *path : {"/emails/send", "/emails/send-with-attachments", "/emails/send-as",
                                 "/emails/drafts", "/emails/trash", "/emails/reading-time"})
            QTest::newRow(path) << QByteArray("POST") << QString::fromLatin1(path);
        QTest::newRow("attachment") << QByteArray("GET") << QStringLiteral("/emails/m1/attachments/a1");
    }
    void endpointsNeedAValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // Three ways of not being a user: no Authorization header at all, a token that is just
        // text, and the sandbox's own anon key, which is genuine but belongs to no user. All three
        // must get the same answer, so a caller cannot tell them apart.
        for (const QByteArray &token :
             {QByteArray(), QByteArray("not-a-token"), m_sandbox.anonKey().toUtf8()}) {
            // The body "{}" lacks the fields the POST endpoints require. With a user's token
            // /emails/send and /emails/trash answer 422 to it, so a 401 here also shows that the
            // token is checked before the body.
            const HttpReply r = httpSend(method, m_mail.url(path), "{}",
                                         token.isEmpty() ? Headers{} : MailSession::bearer(token));
            QCOMPARE(r.status, 401);
            QCOMPARE(r.json().value(QStringLiteral("detail")).toString(),
                     QStringLiteral("Not authenticated"));
        }
    }

    // Each row is one request with the status and a fragment of the detail text it must produce.
    // The statuses follow a pattern: 400 for a multipart envelope that cannot be read, 422 for
    // content that is wrong, 404 for an id that does not exist, 403 for acting as someone else.
    // Rows keep everything but the tested field valid where they can, so that the refusal has one
    // possible cause.
    void malformedInputIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        const QByteArray json = "application/json";
        const QByteArray form = "multipart/form-data; boundary=XyZ";
        // The path and the detail can stay plain literals because their columns are QString.
        // Bodies need the QByteArray wrapper to match theirs.
        QTest::newRow("send: not JSON")
            << "/emails/send" << json << QByteArray("{to") << 422 << "JSON object";
        // Every field is missing here, yet the detail must name to_emails, so the recipients are
        // checked before the subject and the text. The row without a subject therefore has to
        // supply a recipient to get as far as its own error.
        QTest::newRow("send: no recipients field")
            << "/emails/send" << json << QByteArray("{}") << 422 << "Field required: to_emails";
        QTest::newRow("send: to is text")
            << "/emails/send" << json
            << QByteArray(R"({"to_emails":"a@b.example","subject":"s","body_text":"b"})") << 422 << "list";
        QTest::newRow("send: bad address")
            << "/emails/send" << json
            << QByteArray(R"({"to_emails":["nobody"],"subject":"s","body_text":"b"})") << 422 << "nobody";
        // An empty list has the right type and gets past the check of the row with text, but with
        // no cc or bcc either there is nobody to send to.
        QTest::newRow("send: nobody at all")
            << "/emails/send" << json << QByteArray(R"({"to_emails":[],"subject":"s","body_text":"b"})")
            << 422 << "recipient";
        QTest::newRow("send: no subject")
            << "/emails/send" << json << QByteArray(R"({"to_emails":["a@b.example"],"body_text":"b"})") << 422
            << "Field required: subject";
        QTest::newRow("send: subject is a number")
            << "/emails/send" << json
            << QByteArray(R"({"to_emails":["a@b.example"],"subject":3,"body_text":"b"})") << 422 << "subject";
        // The message itself could be sent as it stands. Only the draft_id is unknown, and that
        // must stop the send instead of being ignored, as must the answered e-mail and the
        // attachment in the next two rows.
        QTest::newRow("send: unknown draft")
            << "/emails/send" << json
            << QByteArray(R"({"to_emails":["a@b.example"],"subject":"s","body_text":"b","draft_id":"nope"})")
            << 404 << "Draft not found";
        QTest::newRow("send: unknown answered e-mail")
            << "/emails/send" << json
            << QByteArray(
                   R"({"to_emails":["a@b.example"],"subject":"s","body_text":"b","in_reply_to_email_id":"nope"})")
            << 404 << "Email not found";
        QTest::newRow("send: unknown attachment")
            << "/emails/send" << json
            << QByteArray(
                   R"({"to_emails":["a@b.example"],"subject":"s","body_text":"b","attachment_ids":["nope"]})")
            << 404 << "Attachment not found";
        QTest::newRow("multipart: JSON instead")
            << "/emails/send-with-attachments" << json << QByteArray("{}") << 400 << "multipart/form-data";
        // Without a boundary parameter there is no way to find where parts begin, so the body is
        // not even looked at for one.
        QTest::newRow("multipart: no boundary")
            << "/emails/send-with-attachments" << QByteArray("multipart/form-data") << QByteArray("--x\r\n")
            << 400 << "boundary";
        // The closing "--XyZ--" never comes, so the part has no end. It must be refused as a whole
        // rather than taken as a subject of "Hi".
        QTest::newRow("multipart: cut off")
            << "/emails/send-with-attachments" << form
            << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\nHi") << 400
            << "parsing";
        // A form field holds only text, so the recipients travel as JSON inside it. This body is
        // complete and its boundary matches the header, so it parses, and the refusal is a 422
        // about the value, not a 400 about the envelope.
        QTest::newRow("multipart: to is not a list")
            << "/emails/send-with-attachments" << form
            << MailSession::multipartBody(
                   "XyZ", {{"to_emails", "a@b.example"}, {"subject", "s"}, {"body_text", "b"}}, {})
            << 422 << "JSON list";
        // Drafts are lenient about what an address looks like, as
        // draftsAreSavedUpdatedAndDeletedOnSend() shows with "half-typed@", but the field still
        // has to be a list.
        QTest::newRow("drafts: to is text")
            << "/emails/drafts" << json << QByteArray(R"({"to_emails":"x"})") << 422 << "to_emails";
        QTest::newRow("drafts: unknown draft")
            << "/emails/drafts" << json << QByteArray(R"({"draft_id":"nope","subject":"s"})") << 404
            << "Draft not found";
        // The user_id in the body has to agree with the owner of the token. It cannot be used to
        // put a draft into someone else's mailbox.
        QTest::newRow("drafts: another user")
            << "/emails/drafts" << json << QByteArray(R"({"user_id":"someone@else.example"})") << 403
            << "another user";
        QTest::newRow("trash: no ids")
            << "/emails/trash" << json << QByteArray("{}") << 422 << "Field required: email_ids";
        QTest::newRow("trash: empty ids")
            << "/emails/trash" << json << QByteArray(R"({"email_ids":[]})") << 422 << "empty";
        QTest::newRow("reading time: no seconds")
            << "/emails/reading-time" << json << QByteArray(R"({"email_id":"x"})") << 422 << "active_seconds";
        // The e-mail "x" does not exist, yet the answer is 422, so the seconds are checked before
        // the e-mail is looked up. With a valid 4 the same id gives 404, two rows further down.
        QTest::newRow("reading time: negative")
            << "/emails/reading-time" << json << QByteArray(R"({"email_id":"x","active_seconds":-4})") << 422
            << "active_seconds";
        QTest::newRow("reading time: fraction")
            << "/emails/reading-time" << json << QByteArray(R"({"email_id":"x","active_seconds":2.5})") << 422
            << "active_seconds";
        QTest::newRow("reading time: unknown e-mail")
            << "/emails/reading-time" << json << QByteArray(R"({"email_id":"x","active_seconds":4})") << 404
            << "Email not found";
        QTest::newRow("send-as: no board")
            << "/emails/send-as" << json
            << QByteArray(
                   R"({"send_as_user":"a@b.example","to_emails":["c@d.example"],"subject":"s","body_text":"b"})")
            << 422 << "shared_board_id";
        // The board is looked up before the question of who may send as whom, so an unknown one
        // gives 404 where a known board without the right members gives 403.
        QTest::newRow("send-as: unknown board")
            << "/emails/send-as" << json
            << QByteArray(
                   R"({"shared_board_id":"nope","send_as_user":"a@b.example","to_emails":["c@d.example"],"subject":"s","body_text":"b"})")
            << 404 << "Shared board not found";
    }
    // Runs once per row. The request always carries a valid token, so a refusal can only come from
    // the input, and the counter read before and after proves that the refusal had no effect on
    // the mailbox.
    void malformedInputIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, detail);
        // Static, so the first row creates the account and the later rows reuse it. That works
        // because no row is supposed to change anything, and the counter is read afresh for each
        // one.
        static const Account user = m_mail.account();
        const int before = int(m_mail.counter(user));
        Headers headers = MailSession::bearer(user.token);
        // Set by hand because the rows test the content type itself, including a multipart type
        // without its boundary.
        headers.append({"Content-Type", contentType});
        const HttpReply r = httpSend("POST", m_mail.url(path), body, headers);
        QCOMPARE(r.status, status);
        const QString answered = r.json().value(QStringLiteral("detail")).toString();
        // Only a fragment is compared, so the wording around it may change. The full answer is
        // printed when the fragment is not in it.
        QVERIFY2(answered.contains(detail), qPrintable(answered));
        QCOMPARE(m_mail.counter(user), before); // nothing was written
        // The same path gave 401 without a user's token in endpointsNeedAValidToken(). With one,
        // the missing attachment is reported as 404.
        const HttpReply missing = httpSend("GET", m_mail.url(QStringLiteral("/emails/m1/attachments/a1")), {},
                                           MailSession::bearer(user.token));
        QCOMPARE(missing.status, 404);
    }

    // An answer is sent to a delivered message and then a message that answers nothing, to compare
    // where each one ends up. The thread and the board depend on whether in_reply_to_email_id is
    // given, not on the "Re:" in the subject.
    void sendStoresTheSentMessageInItsThread()
    {
        const Account user = m_mail.account();
        const QJsonObject received = m_mail.deliver({{"email", user.email},
                                                     {"from_email", "anna@example.org"},
                                                     {"subject", "Lunch?"},
                                                     {"body_text", "Thursday at noon?"}});
        const QString receivedId = received.value(QStringLiteral("id")).toString();
        const QString thread = received.value(QStringLiteral("thread_id")).toString();
        QVERIFY(!receivedId.isEmpty());
        // Read after the delivery, so that the arriving message cannot account for the rise that
        // is checked after the send.
        const qint64 before = m_mail.counter(user);

        QJsonObject reply = MailSession::outgoing({QStringLiteral("anna@example.org")},
                                                  QStringLiteral("Re: Lunch?"));
        reply.insert(QStringLiteral("in_reply_to_email_id"), receivedId);
        reply.insert(QStringLiteral("body_html"), QStringLiteral("<p>Thursday works.</p>"));
        const HttpReply r = m_mail.post(user, QStringLiteral("/emails/send"), reply);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("thread_id")).toString(), thread);
        // Only addresses with a mailbox in the sandbox are listed. Anna has no account in this
        // test, so the send succeeds and the list stays empty.
        QCOMPARE(r.json().value(QStringLiteral("delivered_to")).toArray(), QJsonArray());
        QVERIFY(m_mail.counter(user) > before);

        // Ordering by internal_date puts the received message at index 0 and the answer at index
        // 1. The checks below rely on these positions.
        const QJsonArray threadRows = m_mail.rows(
            user, QStringLiteral("emails"),
            QStringLiteral("thread_id=eq.%1&order=internal_date").arg(thread));
        QCOMPARE(threadRows.size(), 2);
        const QJsonObject sent = threadRows.at(1).toObject();
        QCOMPARE(sent[QStringLiteral("id")].toString(),
                 r.json().value(QStringLiteral("email_id")).toString());
        QCOMPARE(sent[QStringLiteral("is_sent")].toBool(), true);
        QCOMPARE(sent[QStringLiteral("is_draft")].toBool(), false);
        QCOMPARE(sent[QStringLiteral("from_email")].toString(), user.email);
        QCOMPARE(sent[QStringLiteral("to_emails")].toArray(), QJsonArray{QStringLiteral("anna@example.org")});
        QCOMPARE(sent[QStringLiteral("labels")].toArray(), QJsonArray{QStringLiteral("Sent")});
        QCOMPARE(sent[QStringLiteral("body_html")].toString(), QStringLiteral("<p>Thursday works.</p>"));
        // The request names the answered message by its row id, but the stored header value is
        // that message's provider_message_id. The endpoint has to translate one into the other.
        QCOMPARE(sent[QStringLiteral("in_reply_to")].toString(),
                 threadRows.at(0)[QStringLiteral("provider_message_id")].toString());
        // The answer stays with its conversation, in New.
        QCOMPARE(sent[QStringLiteral("board_id")].toString(), m_mail.boardId(user, QStringLiteral("new")));

        // A new conversation goes to Sent.
        const HttpReply fresh = m_mail.post(user, QStringLiteral("/emails/send"),
                                            MailSession::outgoing({QStringLiteral("bo@example.org")}));
        QCOMPARE(fresh.status, 200);
        QVERIFY(fresh.json().value(QStringLiteral("thread_id")).toString() != thread);
        QCOMPARE(
            m_mail
                .email(user,
                       fresh.json().value(QStringLiteral("email_id")).toString())[QStringLiteral("board_id")]
                .toString(),
            m_mail.boardId(user, QStringLiteral("sent")));
    }

    // One send must produce separate rows: one for the sender and one for every recipient with an
    // account. The rows share a thread_id but differ in board, flags and visible recipients, so
    // each is read through its own user.
    void mailBetweenTwoUsersArrivesInNew()
    {
        const Account anna = m_mail.account();
        const Account bo = m_mail.account();
        const Account hidden = m_mail.account();
        const qint64 annaBefore = m_mail.counter(anna);
        const qint64 boBefore = m_mail.counter(bo);
        // One recipient of each kind: Bo in To, an address without an account in Cc, and a third
        // account in Bcc.
        QJsonObject first = MailSession::outgoing({bo.email}, QStringLiteral("Plans"));
        first.insert(QStringLiteral("cc_emails"), QJsonArray{QStringLiteral("outside@example.org")});
        first.insert(QStringLiteral("bcc_emails"), QJsonArray{hidden.email});
        const HttpReply r = m_mail.post(anna, QStringLiteral("/emails/send"), first);
        QCOMPARE(r.status, 200);
        // To comes before Bcc, and the outside address in Cc is left out. The extra parentheses
        // keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(r.json().value(QStringLiteral("delivered_to")).toArray(),
                 (QJsonArray{bo.email, hidden.email}));
        const QString thread = r.json().value(QStringLiteral("thread_id")).toString();
        QVERIFY(m_mail.counter(anna) > annaBefore);
        QVERIFY(m_mail.counter(bo) > boBefore);

        const QJsonArray boRows = m_mail.rows(bo, QStringLiteral("emails"),
                                              QStringLiteral("thread_id=eq.") + thread);
        // Exactly one row: Bo sees his own copy, and neither Anna's sent row nor the hidden
        // recipient's copy, although all of them have the same thread_id.
        QCOMPARE(boRows.size(), 1);
        const QJsonObject arrived = boRows.at(0).toObject();
        QCOMPARE(arrived[QStringLiteral("board_id")].toString(), m_mail.boardId(bo, QStringLiteral("new")));
        QCOMPARE(arrived[QStringLiteral("from_email")].toString(), anna.email);
        QCOMPARE(arrived[QStringLiteral("is_sent")].toBool(), false);
        QCOMPARE(arrived[QStringLiteral("is_read_internal")].toBool(), false);
        QCOMPARE(arrived[QStringLiteral("subject")].toString(), QStringLiteral("Plans"));
        QCOMPARE(arrived[QStringLiteral("cc_emails")].toArray(),
                 QJsonArray{QStringLiteral("outside@example.org")});
        QCOMPARE(arrived[QStringLiteral("bcc_emails")].toArray(), QJsonArray()); // Bcc stays with the sender
        // The hidden recipient gets the message all the same, in a mailbox of its own.
        QCOMPARE(
            m_mail.rows(hidden, QStringLiteral("emails"), QStringLiteral("thread_id=eq.") + thread).size(),
            1);

        // Bo answers; the answer arrives in Anna's New, in the same conversation.
        QJsonObject answer = MailSession::outgoing({anna.email}, QStringLiteral("Re: Plans"));
        // This is the id of Bo's copy, not of Anna's sent row. Each user can refer only to rows in
        // their own mailbox.
        answer.insert(QStringLiteral("in_reply_to_email_id"), arrived[QStringLiteral("id")]);
        QCOMPARE(m_mail.post(bo, QStringLiteral("/emails/send"), answer).status, 200);
        const QJsonArray annaRows = m_mail.rows(
            anna, QStringLiteral("emails"),
            QStringLiteral("thread_id=eq.%1&order=internal_date").arg(thread));
        // Anna's own message comes first and Bo's answer second, by date.
        QCOMPARE(annaRows.size(), 2);
        QCOMPARE(annaRows.at(1)[QStringLiteral("from_email")].toString(), bo.email);
        QCOMPARE(annaRows.at(1)[QStringLiteral("board_id")].toString(),
                 m_mail.boardId(anna, QStringLiteral("new")));
        // Bo answered his copy, yet the stored value matches Anna's row. That holds because both
        // copies of a message carry the same provider_message_id, which is what links a
        // conversation across mailboxes.
        QCOMPARE(annaRows.at(1)[QStringLiteral("in_reply_to")].toString(),
                 annaRows.at(0)[QStringLiteral("provider_message_id")].toString());
    }

    // Takes one draft through its life: saved without an id, saved again with the id it was given,
    // then sent. At each step the row is read back, since the answer alone would not show a second
    // draft or one left behind.
    void draftsAreSavedUpdatedAndDeletedOnSend()
    {
        const Account user = m_mail.account();
        const qint64 before = m_mail.counter(user);
        // An address still being typed is kept as it is, because a draft may be saved at any
        // moment. Sending is where addresses have to be complete.
        QJsonObject fields{{"user_id", user.email},
                           {"subject", "Offer"},
                           {"body_text", "Dear Sir"},
                           {"to_emails", QJsonArray{"half-typed@"}},
                           {"cc_emails", QJsonArray{"cc@example.org"}}};
        HttpReply r = m_mail.post(user, QStringLiteral("/emails/drafts"), fields);
        QCOMPARE(r.status, 200);
        const QString draftId = r.json().value(QStringLiteral("draft_id")).toString();
        QCOMPARE(r.json().value(QStringLiteral("draft")).toObject().value(QStringLiteral("id")).toString(),
                 draftId);
        QVERIFY(m_mail.counter(user) > before);
        QJsonObject stored = m_mail.email(user, draftId);
        QCOMPARE(stored[QStringLiteral("is_draft")].toBool(), true);
        QCOMPARE(stored[QStringLiteral("board_id")].toString(),
                 m_mail.boardId(user, QStringLiteral("drafts")));
        QCOMPARE(stored[QStringLiteral("to_emails")].toArray(), QJsonArray{QStringLiteral("half-typed@")});

        // The form sends everything again; a cleared cc is left out.
        fields.remove(QStringLiteral("cc_emails"));
        // This field turns the save into an update. Without it the same request would create
        // another draft.
        fields.insert(QStringLiteral("draft_id"), draftId);
        fields.insert(QStringLiteral("subject"), QStringLiteral("Offer, revised"));
        fields.insert(QStringLiteral("to_emails"), QJsonArray{QStringLiteral("buyer@example.org")});
        r = m_mail.post(user, QStringLiteral("/emails/drafts"), fields);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("draft_id")).toString(), draftId);
        stored = m_mail.email(user, draftId);
        QCOMPARE(stored[QStringLiteral("subject")].toString(), QStringLiteral("Offer, revised"));
        QCOMPARE(stored[QStringLiteral("cc_emails")].toArray(), QJsonArray());
        // Still one draft after two saves, so the second one changed the row instead of adding to
        // it.
        QCOMPARE(m_mail.rows(user, QStringLiteral("emails"), QStringLiteral("is_draft=eq.true")).size(), 1);

        QJsonObject send = MailSession::outgoing({QStringLiteral("buyer@example.org")},
                                                 QStringLiteral("Offer, revised"));
        send.insert(QStringLiteral("draft_id"), draftId);
        r = m_mail.post(user, QStringLiteral("/emails/send"), send);
        QCOMPARE(r.status, 200);
        // The sent message takes over the draft's thread. The expected value comes from the copy
        // read before the send, as the draft's row no longer exists at this point.
        QCOMPARE(r.json().value(QStringLiteral("thread_id")).toString(),
                 stored[QStringLiteral("thread_id")].toString());
        QCOMPARE(m_mail.rows(user, QStringLiteral("emails"), QStringLiteral("id=eq.") + draftId).size(), 0);
        QCOMPARE(
            m_mail
                .email(user, r.json().value(QStringLiteral("email_id")).toString())[QStringLiteral("is_sent")]
                .toBool(),
            true);
        // Repeating the very same request fails instead of sending the message twice.
        QCOMPARE(m_mail.post(user, QStringLiteral("/emails/send"), send).status,
                 404); // the draft went with the send
    }

    // Uploads two files, downloads them from the sender's row and the receiver's copy, then
    // forwards one by its id. Contents are compared byte for byte, so any damage by the multipart
    // parser, the storage or the download shows up.
    void multipartFilesCanBeDownloaded()
    {
        const Account sender = m_mail.account();
        const Account receiver = m_mail.account();
        QByteArray binary(300 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same bytes and the same boundary on each run, so a failure can
        // be repeated. bounded(256) yields 0 to 255, which includes null bytes and line breaks.
        QRandomGenerator gen(7);
        for (char &c : binary)
            c = char(gen.bounded(256));
        // A real delimiter is a line break, two dashes and the boundary, here "------sandbox"
        // followed by a number. The inserted text is exactly that without the number, so a parser
        // that compares only the beginning would cut the file at byte 1000.
        binary.insert(1000, "\r\n------sandbox"); // a near-boundary inside the data must not end the part
        const QByteArray csv = "a,b\n1,2\n";
        const QByteArray boundary = "----sandbox" + QByteArray::number(gen.generate());
        // The recipients are passed as JSON text, as the form requires. The second file name is
        // written as UTF-8 bytes, to test a name outside ASCII.
        const QByteArray body = MailSession::multipartBody(
            boundary,
            {{"to_emails", QJsonDocument(QJsonArray{receiver.email}).toJson()},
             {"subject", "Files"},
             {"body_text", "Two files"}},
            {{"data.bin", "application/octet-stream", binary},
             {"r\xc3\xa9sum\xc3\xa9.csv", "text/csv", csv}});
        Headers headers = MailSession::bearer(sender.token);
        // The boundary is in quotes here and bare in the table of malformedInputIsRefused(). Both
        // forms are allowed and the quotes are not part of the value.
        headers.append({"Content-Type", "multipart/form-data; boundary=\"" + boundary + "\""});
        const HttpReply r = httpSend("POST", m_mail.url(QStringLiteral("/emails/send-with-attachments")),
                                     body, headers);
        QCOMPARE(r.status, 200);
        const QString sentId = r.json().value(QStringLiteral("email_id")).toString();
        const QJsonObject sent = m_mail.email(sender, sentId);
        QCOMPARE(sent[QStringLiteral("has_attachments")].toBool(), true);
        const QJsonArray list = sent[QStringLiteral("attachments")].toArray();
        QCOMPARE(list.size(), 2);

        // Same order as in the upload, since the loop pairs the stored attachments with these by
        // index.
        const QList<QByteArray> contents{binary, csv};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject a = list.at(i).toObject();
            QCOMPARE(a[QStringLiteral("size")].toInt(), contents.at(i).size());
            const QString attachmentId = a[QStringLiteral("attachment_id")].toString();
            const HttpReply file = m_mail.download(sender, sentId, attachmentId);
            QCOMPARE(file.status, 200);
            QCOMPARE(file.body, contents.at(i));
            QCOMPARE(file.header("content-type"), a[QStringLiteral("mime_type")].toString().toUtf8());
            QVERIFY2(file.header("content-disposition").startsWith("attachment; filename="),
                     file.header("content-disposition").constData());
            QCOMPARE(m_mail.download(receiver, sentId, attachmentId).status, 404); // not the receiver's copy
        }
        // Index 1 is the CSV file. Each é is two bytes in UTF-8, C3 and A9, and appears
        // percent-encoded as %C3%A9.
        QVERIFY(m_mail.download(sender, sentId, list.at(1)[QStringLiteral("attachment_id")].toString())
                    .header("content-disposition")
                    .contains("filename*=UTF-8''r%C3%A9sum%C3%A9.csv"));

        // The receiver's copy carries the same files, by the message's provider id too.
        const QJsonObject copy = m_mail
                                     .rows(receiver, QStringLiteral("emails"),
                                           QStringLiteral("thread_id=eq.")
                                               + sent[QStringLiteral("thread_id")].toString())
                                     .at(0)
                                     .toObject();
        // Index 0 is the binary file again, so its content is known. The attachment id is taken
        // from the receiver's own row.
        const QJsonObject copied = copy[QStringLiteral("attachments")].toArray().at(0).toObject();
        QCOMPARE(m_mail
                     .download(receiver, copy[QStringLiteral("provider_message_id")].toString(),
                               copied[QStringLiteral("attachment_id")].toString())
                     .body,
                 binary);

        // Forwarding sends a stored file along without uploading it again.
        QJsonObject forward = MailSession::outgoing({QStringLiteral("third@example.org")},
                                                    QStringLiteral("Fwd: Files"));
        // Only one of the two stored files is named, so the forwarded message must count one
        // attachment, not both.
        forward.insert(QStringLiteral("attachment_ids"), QJsonArray{copied[QStringLiteral("attachment_id")]});
        const HttpReply forwarded = m_mail.post(receiver, QStringLiteral("/emails/send"), forward);
        QCOMPARE(forwarded.status, 200);
        QCOMPARE(m_mail
                     .email(receiver, forwarded.json()
                                          .value(QStringLiteral("email_id"))
                                          .toString())[QStringLiteral("attachment_count")]
                     .toInt(),
                 1);
    }

    // Both sides must belong to the shared board: the caller and the user named as sender. The
    // calls at the end go through the combinations one at a time.
    void sendAsNeedsTheSharedBoard()
    {
        const Account owner = m_mail.account();
        const Account member = m_mail.account();
        const Account outsider = m_mail.account();
        int status = 0;
        const QJsonObject board = m_sandbox.request(
            "POST", QStringLiteral("/__sandbox/shared-boards"),
            {{"name", "Support"}, {"created_by", owner.email}, {"members", QJsonArray{member.email}}},
            &status);
        QCOMPARE(status, 201);
        // The caller decides whose token is used, and "as" is the address the mail should come
        // from. Everything else stays the same, so differing statuses come from these two alone.
        auto sendAs = [&](const Account &caller, const QString &as) {
            QJsonObject body = MailSession::outgoing({QStringLiteral("customer@example.org")},
                                                     QStringLiteral("Your ticket"));
            body.insert(QStringLiteral("shared_board_id"), board[QStringLiteral("id")]);
            body.insert(QStringLiteral("send_as_user"), as);
            return m_mail.post(caller, QStringLiteral("/emails/send-as"), body);
        };
        const HttpReply asOwner = sendAs(member, owner.email);
        QCOMPARE(asOwner.status, 200);
        // Read as the owner, although the member made the request: the sent mail is stored in the
        // mailbox of the user it was sent as.
        const QJsonObject stored = m_mail.email(owner,
                                                asOwner.json().value(QStringLiteral("email_id")).toString());
        QCOMPARE(stored[QStringLiteral("from_email")].toString(), owner.email);
        QCOMPARE(stored[QStringLiteral("is_sent")].toBool(), true);
        QCOMPARE(sendAs(owner, owner.email).status, 200);
        QCOMPARE(sendAs(outsider, owner.email).status, 403);
        // An outsider is refused even under their own address, because the caller has no place on
        // the board. The last call is the reverse case: a member of the board names someone who is
        // not on it.
        QCOMPARE(sendAs(outsider, outsider.email).status, 403);
        QCOMPARE(sendAs(member, outsider.email).status, 403);
    }

    // Links an e-mail to a pending suggestion, trashes it and checks that the link is gone and
    // both counters have moved. The same e-mail then serves for the reading time, which shows that
    // trashed mail can still be counted.
    void trashLeavesPendingSuggestions()
    {
        const Account user = m_mail.account();
        const QString id = m_mail
                               .deliver({{"email", user.email},
                                         {"from_email", "spam@example.org"},
                                         {"subject", "Win"}})
                               .value(QStringLiteral("id"))
                               .toString();
        Headers headers = MailSession::bearer(user.token);
        headers.append({"apikey", m_sandbox.anonKey().toUtf8()});
        // Asks the REST endpoint to answer with the created row. Its id is needed for the link in
        // the next request.
        headers.append({QByteArray("Prefer"), QByteArray("return=representation")});
        const QJsonObject suggestion = httpJson("POST", m_mail.url(QStringLiteral("/rest/v1/suggestions")),
                                                {{"user_id", user.email},
                                                 {"status", "pending"},
                                                 {"title", "Archive it"}},
                                                headers)
                                           .jsonArray()
                                           .at(0)
                                           .toObject();
        QCOMPARE(httpJson("POST", m_mail.url(QStringLiteral("/rest/v1/suggestion_emails")),
                          {{"suggestion_id", suggestion[QStringLiteral("id")]}, {"email_id", id}}, headers)
                     .status,
                 201);
        const qint64 emailsBefore = m_mail.counter(user);
        const qint64 suggestionsBefore = m_mail.counter(user, QStringLiteral("suggestions_version"));

        // The second id matches none of the user's mail. It is skipped without failing the
        // request, which is why the count is 1 for two ids.
        const HttpReply r = m_mail.post(user, QStringLiteral("/emails/trash"),
                                        {{"email_ids", QJsonArray{id, "someone-elses"}}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value(QStringLiteral("trashed")).toInt(), 1);
        QCOMPARE(r.json().value(QStringLiteral("removed_from_suggestions")).toInt(), 1);
        QCOMPARE(m_mail.email(user, id)[QStringLiteral("board_id")].toString(),
                 m_mail.boardId(user, QStringLiteral("trash")));
        QCOMPARE(m_mail.rows(user, QStringLiteral("suggestion_emails"), QStringLiteral("email_id=eq.") + id)
                     .size(),
                 0);
        QVERIFY(m_mail.counter(user) > emailsBefore);
        QVERIFY(m_mail.counter(user, QStringLiteral("suggestions_version")) > suggestionsBefore);

        // Reading time adds up per e-mail, and only for the user's own.
        for (const int total : {5, 12}) {
            const HttpReply t = m_mail.post(user, QStringLiteral("/emails/reading-time"),
                                            {{"email_id", id}, {"active_seconds", total == 5 ? 5 : 7}});
            QCOMPARE(t.status, 200);
            QCOMPARE(t.json().value(QStringLiteral("total_seconds")).toInt(), total);
        }
        // A new account asks about an existing e-mail of another user and gets the same 404 as for
        // an unknown id.
        QCOMPARE(m_mail
                     .post(m_mail.account(), QStringLiteral("/emails/reading-time"),
                           {{"email_id", id}, {"active_seconds", 3}})
                     .status,
                 404);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in this source file, and it has to come after
// the class.
QTEST_GUILESS_MAIN(TestSandboxMail)
#include "tst_sandbox_mail.moc"
