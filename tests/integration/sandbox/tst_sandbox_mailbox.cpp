// Mail as it arrives and as the demo mailbox holds it: delivery with HTML and files, remote
// images, and the cases an e-mail viewer must handle, over real sockets.

#include "mail_session.h"

#include <QTest>

#include <algorithm>

using namespace tarvexa::testing;

// Checks the mail an e-mail viewer gets to show: single messages delivered with HTML and files,
// the pictures they link to, and the prepared demo mailbox. The tests share one sandbox, started
// first, and read rows and downloads back through the session. The demo test makes one pass over
// all the mail, notes which difficult cases occur and which file is largest per type, and then
// downloads two of those files.
class TestSandboxMailbox : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    MailSession m_mail{m_sandbox};

private Q_SLOTS:
    // A failure here stops the run before any test function, with the sandbox's own error text.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    // A valid delivery comes first, followed by two that must be refused for their attachments
    // alone.
    void deliveryTakesHtmlAndFiles()
    {
        const Account user = m_mail.account();
        const QByteArray pdf = "%PDF-1.4\n%%EOF\n";
        const QJsonObject delivered = m_mail.deliver(
            {{"email", user.email},
             {"from_email", "shop@example.org"},
             {"subject", "Receipt"},
             {"body_html", "<html><body><p>Thanks &amp; welcome</p></body></html>"},
             {"attachments",
              QJsonArray{QJsonObject{{"filename", "receipt.pdf"},
                                     {"mime_type", "application/pdf"},
                                     {"content_base64", QString::fromLatin1(pdf.toBase64())}}}}});
        const QJsonObject row = m_mail.email(user, delivered.value(QStringLiteral("id")).toString());
        QVERIFY(row[QStringLiteral("body_html")].toString().contains(QStringLiteral("<p>Thanks")));
        // No plain text was delivered, so the snippet has to come from the HTML, with tags removed
        // and entities decoded: "Thanks &amp; welcome" becomes "Thanks & welcome".
        QCOMPARE(row[QStringLiteral("snippet")].toString(), QStringLiteral("Thanks & welcome"));
        const QJsonObject a = row[QStringLiteral("attachments")].toArray().at(0).toObject();
        const HttpReply file = m_mail.download(user, row[QStringLiteral("id")].toString(),
                                               a[QStringLiteral("attachment_id")].toString());
        QCOMPARE(file.body, pdf);
        QCOMPARE(file.header("content-type"), QByteArray("application/pdf"));

        int status = 0;
        m_mail.deliver(
            {{"email", user.email},
             {"from_email", "shop@example.org"},
             {"attachments", QJsonArray{QJsonObject{{"filename", "x"}, {"content_base64", "***"}}}}},
            &status);
        QCOMPARE(status, 400);
        m_mail.deliver({{"email", user.email}, {"from_email", "shop@example.org"}, {"attachments", "x"}},
                       &status);
        QCOMPARE(status, 400);
    }

    // The pictures are requested without a token, as a viewer loading an image from a message
    // would do. The same name must give the same bytes each time, and another name a different
    // picture.
    void remoteImagesAreServed()
    {
        const HttpReply image = httpSend("GET", m_mail.url(QStringLiteral("/mail-images/banner-1.png")));
        QCOMPARE(image.status, 200);
        QCOMPARE(image.header("content-type"), QByteArray("image/png"));
        QVERIFY(image.body.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(httpSend("GET", m_mail.url(QStringLiteral("/mail-images/banner-1.png"))).body, image.body);
        QVERIFY(httpSend("GET", m_mail.url(QStringLiteral("/mail-images/other.png"))).body != image.body);
        QCOMPARE(httpSend("GET", m_mail.url(QStringLiteral("/mail-images/banner.gif"))).status, 404);
    }

    void demoMailboxHasTheViewersHardCases()
    {
        const Account user = m_mail.account(QStringLiteral("demo"));
        // The limit is well above the expected 150, so surplus mail would show up in the count and
        // not be cut off.
        const QJsonArray all = m_mail.rows(
            user, QStringLiteral("emails"),
            QStringLiteral(
                "select=id,subject,thread_id,is_draft,body_text,body_html,attachments&limit=1000"));
        QCOMPARE(all.size(), 150);
        bool newsletter = false;
        bool deepQuotes = false;
        QHash<QString, int> threadSizes;
        QSet<QString> draftThreads;
        QHash<QString, QJsonObject> files; // by mime type, the largest
        QHash<QString, QString> fileEmail;
        for (const QJsonValue &v : all) {
            const QJsonObject e = v.toObject();
            const QString text = e[QStringLiteral("body_text")].toString();
            const QString html = e[QStringLiteral("body_html")].toString();
            QVERIFY2(!text.isEmpty() || !html.isEmpty(), qPrintable(e[QStringLiteral("id")].toString()));
            // All three marks must occur in the same e-mail. Once one has matched, the flag stays
            // set for the rest of the loop.
            newsletter = newsletter
                         || (html.contains(QStringLiteral("<img src=\"data:image/png;base64,"))
                             && html.contains(QStringLiteral("<table"))
                             && html.contains(QStringLiteral("<td")));
            // Plain text only, with a line quoted three levels deep and at least 20 quoted lines.
            // A quote on the very first line is not counted, as no line break precedes it.
            deepQuotes = deepQuotes
                         || (e[QStringLiteral("body_html")].isNull()
                             && text.contains(QStringLiteral("\n> > > "))
                             && text.count(QStringLiteral("\n>")) >= 20);
            const QString thread = e[QStringLiteral("thread_id")].toString();
            // Drafts are kept out of the sizes, so the check after the loop means a draft plus at
            // least three other messages in its thread.
            if (e[QStringLiteral("is_draft")].toBool())
                draftThreads.insert(thread);
            else
                ++threadSizes[thread];
            for (const QJsonValue &f : e[QStringLiteral("attachments")].toArray()) {
                const QString type = f[QStringLiteral("mime_type")].toString();
                // For a type not seen yet, value() gives an empty object and so a size of 0, and
                // the first file that is not empty gets in. Both maps are filled together, so the
                // e-mail always matches the file.
                if (f[QStringLiteral("size")].toInt() > files.value(type)[QStringLiteral("size")].toInt()) {
                    files.insert(type, f.toObject());
                    fileEmail.insert(type, e[QStringLiteral("id")].toString());
                }
            }
        }
        QVERIFY(newsletter);
        QVERIFY(deepQuotes);
        bool longThreadWithDraft = false;
        for (const QString &thread : draftThreads)
            longThreadWithDraft = longThreadWithDraft || threadSizes.value(thread) >= 3;
        QVERIFY(longThreadWithDraft);
        for (const char *type : {"application/pdf", "image/png", "text/csv"})
            QVERIFY2(files.contains(QLatin1String(type)), type);
        // Iterating a QHash yields its values, so the lambda sees the file. The iterator is kept
        // because its key is the mime type needed for the download.
        const auto binary = std::find_if(files.cbegin(), files.cend(), [](const QJsonObject &f) {
            return f[QStringLiteral("size")].toInt() >= 1000000;
        });
        QVERIFY(binary != files.cend());
        for (const QString &type : {QStringLiteral("application/pdf"), binary.key()}) {
            const HttpReply file = m_mail.download(
                user, fileEmail.value(type), files.value(type)[QStringLiteral("attachment_id")].toString());
            QCOMPARE(file.status, 200);
            // The size stored with the message must match the bytes actually served, here for a
            // PDF and for a file of at least 1000000 bytes.
            QCOMPARE(file.body.size(), files.value(type)[QStringLiteral("size")].toInt());
            QCOMPARE(file.header("content-type"), type.toUtf8());
        }
    }
};

QTEST_GUILESS_MAIN(TestSandboxMailbox)
#include "tst_sandbox_mailbox.moc"
