/*
 * Checks what a new reply or forward is filled with: its subject, recipients, quoted text, dates
 * and attachments, and which message a reply answers. The functions under test take message
 * records and return values, so the tests share no state and may run in any order. Where escaping
 * matters a body is checked both as HTML source and, through shown(), as the text a reader would
 * see, because a tag that was not escaped disappears from that text. Tables of rows drive the
 * subject, recipient, answered-message and date tests.
 */
#include "compose/compose_bodies.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTextDocument>

// Lets an Email travel in a QVariant, which is how addColumn and QFETCH carry the mail column of
// recipients_data(). The macro has to stand outside any namespace, hence the full type name.
Q_DECLARE_METATYPE(tarvexa::data::Email)

using namespace tarvexa;
using namespace tarvexa::compose;

namespace {

data::Email email(const QString &from, const QStringList &to, const QStringList &cc = {})
{
    data::Email e;
    e.fromEmail = from;
    e.toEmails = to;
    e.ccEmails = cc;
    return e;
}

// What the user sees of an HTML body.
QString shown(const QString &html)
{
    // Parsing as rich text makes tags vanish, turns breaks and paragraphs into new lines and
    // decodes entities. A tag typed in a message therefore shows up in the result only if it was
    // escaped.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// The texts a reply or forward starts with.
class TestComposeBodies : public QObject
{
    Q_OBJECT

private slots:
    void subjects_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("forward");
        // The prefix is added once: each function looks for its own at the start, in whatever case
        // and with or without a space after the colon, and ignores the other's. So "Re: Lunch"
        // stays as it is in a reply and becomes "Fwd: Re: Lunch" in a forward.
        QTest::newRow("plain") << "Lunch" << "Re: Lunch" << "Fwd: Lunch";
        QTest::newRow("empty") << "" << "Re: " << "Fwd: ";
        QTest::newRow("already a reply") << "Re: Lunch" << "Re: Lunch" << "Fwd: Re: Lunch";
        QTest::newRow("reply prefix in capitals") << "RE:Lunch" << "RE:Lunch" << "Fwd: RE:Lunch";
        QTest::newRow("already forwarded") << "fwd: Lunch" << "Re: fwd: Lunch" << "fwd: Lunch";
        QTest::newRow("prefix not at the start") << "About Re: it" << "Re: About Re: it"
                                                 << "Fwd: About Re: it";
        QTest::newRow("Fw is not Fwd") << "Fw: x" << "Re: Fw: x" << "Fwd: Fw: x";
    }
    void subjects()
    {
        QFETCH(QString, subject);
        QFETCH(QString, reply);
        QFETCH(QString, forward);
        QCOMPARE(replySubject(subject), reply);
        QCOMPARE(forwardSubject(subject), forward);
    }

    void recipients_data()
    {
        QTest::addColumn<data::Email>("mail");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        const QString me = QStringLiteral("me@example.com");
        // The addresses repeat in different case. For reply-all, To gives ann, with the user and
        // the sender dropped; Cc then adds bob, with ANN, Me and SENDER dropped as already dealt
        // with. The result is ann and bob, in the spelling met first.
        const data::Email crowd = email("Sender@Example.com",
                                        {"me@example.com", "ann@example.com", "sender@example.com"},
                                        {"ANN@example.com", "Me@Example.com", "bob@example.com", "SENDER@example.com"});
        QTest::newRow("reply: the sender only") << crowd << "reply" << QStringList{"Sender@Example.com"}
                                                << QStringList{};
        QTest::newRow("reply-all: everyone else once, To before Cc")
            << crowd << "reply-all" << QStringList{"Sender@Example.com"}
            << QStringList{"ann@example.com", "bob@example.com"};
        // An empty sender must give an empty To list, not a list holding one empty address; ann
        // still goes to Cc.
        QTest::newRow("reply-all without a sender")
            << email("", {"ann@example.com", me}) << "reply-all" << QStringList{}
            << QStringList{"ann@example.com"};
        QTest::newRow("forward mode has no Cc") << crowd << "forward" << QStringList{"Sender@Example.com"}
                                                << QStringList{};
        // Sent by the user under another spelling, so To becomes the message's own recipients
        // without the user: ann once. For reply-all the Cc keeps bob; ann is left out, being in To
        // already.
        const data::Email mine = email("Me@Example.com", {"ann@example.com", "me@example.com", "ANN@example.com"},
                                       {"bob@example.com", "ann@example.com", "me@example.com"});
        QTest::newRow("reply to the user's own message: its recipients, not the user")
            << mine << "reply" << QStringList{"ann@example.com"} << QStringList{};
        QTest::newRow("reply-all to the user's own message: its Cc besides, not the user")
            << mine << "reply-all" << QStringList{"ann@example.com"} << QStringList{"bob@example.com"};
    }
    void recipients()
    {
        QFETCH(data::Email, mail);
        QFETCH(QString, mode);
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        const ReplyRecipients result = replyRecipients(mail, mode, QStringLiteral("me@example.com"));
        QCOMPARE(result.to, to);
        QCOMPARE(result.cc, cc);
    }

    // A reply answers the open message unless the user wrote it; then the newest message
    // someone else wrote. It quotes the thread's copy, which holds the body.
    void answeredMessage_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("body");
        QTest::newRow("another's message: itself, as read with its body") << "b" << "b" << "body b";
        QTest::newRow("the user's message: the newest message of someone else") << "c" << "b" << "body b";
        QTest::newRow("an older message of another: itself") << "a" << "a" << "body a";
    }
    void answeredMessage()
    {
        QFETCH(QString, opened);
        QFETCH(QString, answered);
        QFETCH(QString, body);
        const QString me = QStringLiteral("me@example.com");
        QList<data::Email> thread;
        const auto add = [&](const QString &id, const QString &from, qint64 time, bool draft = false) {
            data::Email e = email(from, {me});
            e.id = id;
            e.time = time;
            e.isDraft = draft;
            e.bodyText = QStringLiteral("body ") + id;
            // Added oldest first and prepended, so the thread runs d, c, b, a, newest first.
            // Opening c, which the user wrote under "Me@", passes over the draft d and c itself
            // and answers b.
            thread.prepend(e);
        };
        add("a", "ann@example.com", 1000);
        add("b", "bob@example.com", 2000);
        add("c", "Me@example.com", 3000);
        add("d", "zed@example.com", 4000, true);   // a draft never counts
        data::Email card;
        for (const data::Email &e : std::as_const(thread)) {
            if (e.id == opened)
                card = e;
        }
        // With its body gone the card cannot supply the expected text, so for b it has to come
        // from the thread's message with the same id.
        card.bodyText.clear();   // cards are read without bodies
        // The full name is needed: inside the class the plain one finds this test slot instead of
        // the function.
        const data::Email result = tarvexa::compose::answeredMessage(card, thread, me);
        QCOMPARE(result.id, answered);
        QCOMPARE(result.bodyText, body);
    }

    void answeredMessageOfTheUserAlone()
    {
        data::Email mine = email("me@example.com", {"ann@example.com"});
        mine.id = QStringLiteral("m");
        // With no thread and no one else's message to turn to, the opened message itself is
        // answered, even though the user wrote it.
        QCOMPARE(tarvexa::compose::answeredMessage(mine, {}, QStringLiteral("me@example.com")).id, mine.id);
    }

    // A message that has only HTML is quoted as the text it reads as, in a reply and a forward.
    void htmlOnlyMessageIsQuotedAsItsText()
    {
        data::Email mail = email("ann@example.com", {"me@example.com"});
        mail.bodyHtml = QStringLiteral("<html><head><style>p { color: red; }</style></head><body>"
                                       "<p>Hello&nbsp;<b>there</b></p><p>Second &amp; last</p></body></html>");
        // The style rules are left out, the non-breaking space reads as a plain one, the two
        // paragraphs are parted by a single line break and the entity is decoded.
        QCOMPARE(quotableText(mail), QStringLiteral("Hello there\nSecond & last"));
        QVERIFY(shown(quotedReplyBody(mail)).trimmed().endsWith(QStringLiteral("wrote:\nHello there\nSecond & last")));
        QVERIFY(shown(forwardBody({mail})).trimmed().endsWith(QStringLiteral("To: me@example.com\nHello there\nSecond & last")));
        mail.bodyText = QStringLiteral("The text part");
        QCOMPARE(quotableText(mail), mail.bodyText);
    }

    // A forward carries the files of every forwarded message, each by its message's provider id.
    void forwardedAttachmentsOfEachMessage()
    {
        data::Email first = email("ann@example.com", {});
        first.id = QStringLiteral("row-1");
        first.providerMessageId = QStringLiteral("msg-1");
        // A numeric id comes out as the text "7", and the entry without an id is dropped from the
        // result.
        first.attachments = QJsonArray{QJsonObject{{"attachment_id", 7}, {"filename", "invite.ics"},
                                                   {"mime_type", "text/calendar"}, {"size", 512}},
                                       QJsonObject{{"filename", "no-id.txt"}}};
        // No provider id is set here, so the reference falls back to the row id, row-2.
        data::Email second = email("bob@example.com", {});
        second.id = QStringLiteral("row-2");
        second.attachments = QJsonArray{QJsonObject{{"attachment_id", "a-2"}, {"filename", "photo.png"},
                                                    {"mime_type", "image/png"}, {"size", 2048}}};
        const QList<AttachmentRef> refs = forwardedAttachments({first, second});
        const QList<AttachmentRef> expected{{"msg-1", "7", "invite.ics", "text/calendar", 512},
                                            {"row-2", "a-2", "photo.png", "image/png", 2048}};
        QCOMPARE(refs, expected);
    }

    void quotedReplyEscapesWhatTheMailHolds()
    {
        data::Email mail = email("evil@example.com", {});
        mail.fromName = QStringLiteral("<b>Eve</b> & co");
        mail.bodyText = QStringLiteral("<script>alert(1)</script>\nsecond & last");
        mail.date = QStringLiteral("2026-03-04T05:06:07Z");
        DisplayConventions conventions;
        conventions.zone = QTimeZone::utc();
        const QString html = quotedReplyBody(mail, conventions);
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<b>Eve")));
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;<br>second &amp; last")));
        const QString text = shown(html);
        QVERIFY(text.startsWith(QStringLiteral("\n\n")));
        QCOMPARE(text.trimmed(), QStringLiteral("On Mar 4, 2026, 05:06, <b>Eve</b> & co <evil@example.com> wrote:\n"
                                                "<script>alert(1)</script>\nsecond & last"));
    }

    void quotedReplyNamesTheAddressWithoutAName()
    {
        data::Email mail = email("ann@example.com", {});
        mail.bodyText = QStringLiteral("hi");
        // Without a name the address stands in its place as well, and a missing date leaves
        // nothing between "On " and the comma.
        QVERIFY(shown(quotedReplyBody(mail)).contains(QStringLiteral("On , ann@example.com <ann@example.com> wrote:")));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "" << "en" << "UTC" << false << "";
        QTest::newRow("unreadable kept as stored") << "sometime" << "en" << "UTC" << false << "sometime";
        QTest::newRow("RFC 2822") << "Tue, 15 Dec 2026 10:00:00 +0000" << "en" << "UTC" << false << "Dec 15, 2026, 10:00";
        // Los Angeles is eight hours behind UTC in December: 10:00 becomes 2:00 AM on the same
        // day.
        QTest::newRow("the user's zone and clock") << "2026-12-15T10:00:00Z" << "en" << "America/Los_Angeles" << true
                                                   << "Dec 15, 2026, 2:00 AM";
        // Stockholm is one hour ahead in winter, so 23:30 on the 15th is 00:30 on the 16th; the
        // Swedish form also puts the day first.
        QTest::newRow("Swedish, the next day in Stockholm") << "2026-12-15T23:30:00Z" << "sv" << "Europe/Stockholm" << false
                                                            << "16 dec. 2026 00:30";
    }

    // The date a quote or a forward names is the user's: their zone and clock, the interface
    // language's month names and order, whatever the system is set to.
    void dates()
    {
        QFETCH(QString, date);
        QFETCH(QString, language);
        QFETCH(QString, zone);
        QFETCH(bool, twelveHour);
        QFETCH(QString, text);
        DisplayConventions conventions;
        conventions.language = language;
        conventions.zone = QTimeZone(zone.toLatin1());
        conventions.twelveHour = twelveHour;
        QCOMPARE(localDateText(date, conventions), text);
        // The row without a date ends here; how the two bodies look then is covered by
        // quotedReplyNamesTheAddressWithoutAName() and
        // forwardOfThreeMessagesHasThreeHeaderBlocks().
        if (!text.isEmpty()) {
            data::Email mail = email("ann@example.com", {});
            mail.date = date;
            QVERIFY(shown(quotedReplyBody(mail, conventions)).contains(QStringLiteral("On %1, ann@example.com").arg(text)));
            QVERIFY(shown(forwardBody({mail}, conventions)).contains(QStringLiteral("\nDate: %1\n").arg(text)));
        }
    }

    void forwardOfThreeMessagesHasThreeHeaderBlocks()
    {
        QList<data::Email> mails;
        for (int i = 1; i <= 3; ++i) {
            data::Email mail = email(QStringLiteral("s%1@example.com").arg(i),
                                     {QStringLiteral("a%1@example.com").arg(i), QStringLiteral("b@example.com")});
            // The second sender has no name, so its From line must show the address; the other two
            // show the name alone.
            mail.fromName = i == 2 ? QString() : QStringLiteral("Sender %1").arg(i);
            mail.subject = QStringLiteral("Part <%1>").arg(i);
            mail.bodyText = QStringLiteral("body %1\nline two").arg(i);
            mails << mail;
        }
        QString expected;
        for (int i = 1; i <= 3; ++i) {
            // arg() fills the lowest number first: the sender goes to %1, then i to the three
            // places marked %2. Each block opens with two line breaks, which at the top give two
            // empty lines and after "line two" one.
            expected += QStringLiteral("\n\n---------- Forwarded message ---------\nFrom: %1\nDate: \n"
                                       "Subject: Part <%2>\nTo: a%2@example.com, b@example.com\n"
                                       "body %2\nline two")
                            .arg(i == 2 ? QStringLiteral("s2@example.com") : QStringLiteral("Sender %1").arg(i))
                            .arg(i);
        }
        const QString html = forwardBody(mails);
        QCOMPARE(html.count(QStringLiteral("---------- Forwarded message ---------")), 3);
        QVERIFY(html.contains(QStringLiteral("Subject: Part &lt;2&gt;<br>")));
        QCOMPARE(shown(html), expected);
    }

    void draftBodyIsText()
    {
        // The draft text is taken as plain text: its tags are escaped so they show as typed
        // instead of turning into formatting.
        QCOMPARE(draftBody(QStringLiteral("a <i>b</i> & c")), QStringLiteral("a &lt;i&gt;b&lt;/i&gt; &amp; c"));
    }
};

// QTextDocument, used by shown(), needs the GUI application this macro sets up; the guiless
// variant would not do.
QTEST_MAIN(TestComposeBodies)
#include "test_compose_bodies.moc"
