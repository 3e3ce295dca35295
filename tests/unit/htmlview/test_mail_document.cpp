/*
 * Checks three pieces of the mail view: the filter that decides which requests a shown mail may
 * make, the wrapping of a sender's HTML into a complete document, and the reply that hands that
 * document out in two parts. The pieces form one path: isolatedMailDocument builds the bytes,
 * firstScreenLength picks where to cut them, and MailDocumentReply serves the bytes before the cut
 * at once and holds back the others. The tests share no state, so each can run alone.
 */
#include "htmlview/mail_document.h"
#include "htmlview/mail_document_reply.h"
#include "htmlview/mail_request_filter.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using Type = QWebEngineUrlRequestInfo::ResourceType;

// Qt Test runs the private slots as tests; a slot whose name ends in _data is run first and fills
// the table for the slot of the same name, which then runs once per row.
class TestMailDocument : public QObject
{
    Q_OBJECT
private slots:
    void filter_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("own document") << Type::ResourceTypeMainFrame << "tarvexa-mail:5f0c" << true;
        // QUrl lower-cases the scheme while parsing, so this address reaches the filter with the
        // same scheme as the row above.
        QTest::newRow("own document, any case") << Type::ResourceTypeMainFrame << "TARVEXA-MAIL:5f0c" << true;
        QTest::newRow("navigation to the web") << Type::ResourceTypeMainFrame << "https://example.com/" << false;
        QTest::newRow("navigation to a file") << Type::ResourceTypeMainFrame << "file:///etc/passwd" << false;
        QTest::newRow("navigation to data") << Type::ResourceTypeMainFrame << "data:text/html,x" << false;
        QTest::newRow("https image") << Type::ResourceTypeImage << "https://example.com/a.png" << true;
        QTest::newRow("http image") << Type::ResourceTypeImage << "http://example.com/a.png" << true;
        // An image passes by scheme as well as by kind: http and https are accepted, while file,
        // ftp and the document's own scheme are refused.
        QTest::newRow("file image") << Type::ResourceTypeImage << "file:///tmp/a.png" << false;
        QTest::newRow("ftp image") << Type::ResourceTypeImage << "ftp://example.com/a.png" << false;
        QTest::newRow("image on the document scheme") << Type::ResourceTypeImage << "tarvexa-mail:other" << false;
        QTest::newRow("style sheet") << Type::ResourceTypeStylesheet << "https://example.com/a.css" << true;
        QTest::newRow("font") << Type::ResourceTypeFontResource << "https://example.com/a.woff2" << true;
        QTest::newRow("media") << Type::ResourceTypeMedia << "http://example.com/a.mp4" << false;
        // Frames are refused whatever the address, so the document's own scheme opens only as the
        // main frame.
        QTest::newRow("frame") << Type::ResourceTypeSubFrame << "https://example.com/" << false;
        QTest::newRow("frame on the document scheme") << Type::ResourceTypeSubFrame << "tarvexa-mail:x" << false;
        // From here down the kind alone decides: an https address that is fine for an image is
        // refused for a script, an object, a ping and so on, including the unknown kind.
        QTest::newRow("script") << Type::ResourceTypeScript << "https://example.com/a.js" << false;
        QTest::newRow("object") << Type::ResourceTypeObject << "https://example.com/a.swf" << false;
        QTest::newRow("plugin resource") << Type::ResourceTypePluginResource << "https://example.com/p" << false;
        QTest::newRow("xhr") << Type::ResourceTypeXhr << "https://example.com/api" << false;
        QTest::newRow("ping") << Type::ResourceTypePing << "https://example.com/ping" << false;
        QTest::newRow("prefetch") << Type::ResourceTypePrefetch << "https://example.com/next" << false;
        QTest::newRow("favicon") << Type::ResourceTypeFavicon << "https://example.com/favicon.ico" << false;
        QTest::newRow("csp report") << Type::ResourceTypeCspReport << "https://example.com/r" << false;
        QTest::newRow("worker") << Type::ResourceTypeWorker << "https://example.com/w.js" << false;
        QTest::newRow("other subresource") << Type::ResourceTypeSubResource << "https://example.com/x" << false;
        QTest::newRow("websocket") << Type::ResourceTypeWebSocket << "wss://example.com/" << false;
        QTest::newRow("unknown") << Type::ResourceTypeUnknown << "https://example.com/" << false;
    }
    void filter()
    {
        QFETCH(Type, type);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(MailRequestFilter::allows(type, QUrl(url)), allowed);
    }

    void inlineFrameDocumentsAreRemoved_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        const QString removed = QStringLiteral("data-removed-srcdoc");
        // In C++ + binds tighter than <<, so the pieces around the new name are joined first and
        // the row still gets exactly two columns. Only the attribute's name changes; the quoted
        // value stays byte for byte.
        QTest::newRow("double quotes") << "<iframe srcdoc=\"<img src=x>\">" << "<iframe " + removed + "=\"<img src=x>\">";
        QTest::newRow("upper case") << "<IFRAME SRCDOC='a'>" << "<IFRAME " + removed + "='a'>";
        QTest::newRow("after a slash") << "<iframe/srcdoc=a>" << "<iframe/" + removed + "=a>";
        // HTML parsers accept an attribute that follows a closing quote without a blank, so a
        // match that insisted on white space before the name would miss this one.
        QTest::newRow("after a quoted value") << "<iframe a=\"1\"srcdoc=\"b\">" << "<iframe a=\"1\"" + removed + "=\"b\">";
        QTest::newRow("space before the equals sign") << "<iframe\nsrcDoc\t= a>" << "<iframe\n" + removed + "\t= a>";
        QTest::newRow("no value") << "<iframe srcdoc>" << "<iframe " + removed + ">";
        QTest::newRow("every occurrence") << "<iframe srcdoc=a></iframe><iframe srcdoc=b>"
                                          << "<iframe " + removed + "=a></iframe><iframe " + removed + "=b>";
        // A hyphen before the name makes it a different attribute. The replacement name itself has
        // srcdoc after a hyphen too.
        QTest::newRow("other attribute kept") << "<iframe data-srcdoc=a>" << "<iframe data-srcdoc=a>";
        QTest::newRow("inside a word kept") << "<p>mysrcdocs</p>" << "<p>mysrcdocs</p>";
        // Opening and closing tags are both renamed so that they still pair up. The fields inside
        // stay visible, but no form element is left to submit them.
        QTest::newRow("form") << "<form action=\"https://x.example/\"><input name=q></form>"
                              << "<data-removed-form action=\"https://x.example/\"><input name=q></data-removed-form>";
        QTest::newRow("form, any case, after a slash") << "<FORM/method=post><FoRm\n>"
                                                       << "<data-removed-form/method=post><data-removed-form\n>";
        QTest::newRow("words and other tags kept") << "<formula>form</formula><p>a form</p>"
                                                   << "<formula>form</formula><p>a form</p>";
        QTest::newRow("refresh pragma") << "<meta http-equiv=\"refresh\" content=\"0\">"
                                        << "<meta data-removed-http-equiv=\"refresh\" content=\"0\">";
        QTest::newRow("refresh pragma, any case, unquoted") << "<META HTTP-EQUIV=Refresh content=1>"
                                                            << "<META data-removed-http-equiv=Refresh content=1>";
    }
    void inlineFrameDocumentsAreRemoved()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const QByteArray document = isolatedMailDocument(html);
        const QByteArray open = "<div class=\"email-content-wrapper\">";
        const qsizetype start = document.indexOf(open) + open.size();
        // Cuts out what lies between the wrapper's opening tag and the fixed ending of 20 bytes,
        // which leaves only the rewritten body. The cast keeps the subtraction signed, as strlen
        // returns an unsigned type.
        QCOMPARE(QString::fromUtf8(document.mid(start, document.size() - start - qsizetype(strlen("</div></body></html>")))),
                 expected);
    }

    void documentWrapsTheBodyAfterTheHouseRules()
    {
        // The letter ä takes two bytes in UTF-8, so finding this body in the document also proves
        // its encoding.
        const QString body = QStringLiteral("<p>Hej, världen</p>");
        const QByteArray document = isolatedMailDocument(body);
        // indexOf gives -1 for a text that is not found, so the chain of comparisons below fails
        // for a missing part as well as for a misplaced one.
        const qsizetype policy = document.indexOf("http-equiv=\"Content-Security-Policy\"");
        const qsizetype base = document.indexOf("<base target=\"_blank\">");
        const qsizetype style = document.indexOf("<style>");
        const qsizetype wrapper = document.indexOf("<div class=\"email-content-wrapper\">");
        const qsizetype content = document.indexOf(body.toUtf8());
        QVERIFY(document.startsWith("<!DOCTYPE html>"));
        QVERIFY(document.contains("<meta charset=\"utf-8\">"));
        // The policy must come before anything the sender wrote, and the house style before
        // the sender's own, so the sender's rules of equal weight win.
        QVERIFY(policy > 0 && policy < base && base < style && style < wrapper && wrapper < content);
        QVERIFY(document.endsWith("</div></body></html>"));

        const QByteArray head = document.left(wrapper);
        // form-action and base-uri do not fall back to default-src in a content security policy,
        // so they have to be spelled out.
        for (const char *rule : {"default-src 'none'", "form-action 'none'", "base-uri 'none'",
                                 "img-src http: https: data:", "media-src 'none'"}) {
            QVERIFY2(head.contains(rule), rule);
        }
        // Scripts and frames are blocked by falling back to default-src 'none'; a directive of
        // their own would replace that fallback.
        QVERIFY(!head.contains("script-src"));
        QVERIFY(!head.contains("frame-src"));
        for (const char *rule :
             {"color-scheme: light only", ".email-content-wrapper { background: #ffffff; color: #000000;",
              ":where(p, div, span, td, li) { color: inherit; }",
              "img:not([width]) { max-width: 100%; height: auto; }", "table { max-width: 100%; }"}) {
            QVERIFY2(head.contains(rule), rule);
        }
    }

    void firstScreenComesFromTheMailsOwnBody_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("lastOfFirstScreen");  // empty: the whole document at once

        const QString text = QString(40 * 1024, u'x');
        // These 30 KiB of styles exceed the 8 KiB first screen, so a count from the document's
        // start would end before any visible text.
        const QString styles = "<style>" + QString(30 * 1024, u's') + "</style>";
        QTest::newRow("short mail") << "<p>Hello</p>" << QString();
        QTest::newRow("long mail without a body element") << "<p>" + text << QString();
        QTest::newRow("body after a long head") << "<html><head>" + styles + "</head><BODY class=\"m\">" + text
                                                << QString("<BODY class=\"m\">");
        QTest::newRow("body tag with a line break") << styles + "<body\n>" + text << QString("<body\n>");
        QTest::newRow("a word that starts like one") << styles + "<bodyguard>" + text << QString();
        // A body tag after 300 KiB is ignored while one after 30 KiB counts, so the search for it
        // has a limit somewhere between. The count then starts at the wrapper.
        QTest::newRow("body too far in to be a head's end")
            << "<p>" + QString(300 * 1024, u'y') + "<body>" + text << QString();
    }
    void firstScreenComesFromTheMailsOwnBody()
    {
        QFETCH(QString, html);
        QFETCH(QString, lastOfFirstScreen);
        const QByteArray document = isolatedMailDocument(html);
        const qsizetype length = firstScreenLength(document);
        // A mail this short is expected whole, in one part. The size counts UTF-16 units and not
        // bytes, which agree here because the rows are plain ASCII.
        if (html.size() < 8 * 1024) {
            QCOMPARE(length, document.size());
            return;
        }
        // About a screen of the mail's content: from its body element when it has one, else
        // from its start.
        const QByteArray from = lastOfFirstScreen.isEmpty() ? QByteArray("email-content-wrapper\">")
                                                             : lastOfFirstScreen.toUtf8();
        // The quote and bracket in the marker skip the same class name in the style sheet. For the
        // row with the long head, the cut falls after 8192 of the 40960 x's that follow the body
        // tag.
        const qsizetype visible = document.indexOf(from) + from.size();
        QCOMPARE(length, visible + 8 * 1024);
    }

    void replyHoldsTheRestUntilReleasedOrLate()
    {
        const QByteArray document = QByteArray(100, 'a') + QByteArray(50, 'b');
        // The first 100 bytes are readable from the start; the 50 after them wait.
        MailDocumentReply reply(document, 100, nullptr);
        QSignalSpy ready(&reply, &QIODevice::readyRead);
        QSignalSpy finished(&reply, &QIODevice::readChannelFinished);
        QCOMPARE(reply.bytesAvailable(), 100);
        QCOMPARE(reply.readAll(), QByteArray(100, 'a'));
        // Nothing more for now, yet not at its end.
        QCOMPARE(reply.bytesAvailable(), 0);
        QVERIFY(!reply.atEnd());
        // An empty read is ambiguous for a QIODevice, so atEnd is what tells a reader to wait and
        // not to stop.
        QCOMPARE(reply.read(10), QByteArray());
        reply.releaseRest();
        // No event loop runs between the call and this check, so both signals must be sent from
        // within releaseRest itself.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply.readAll(), QByteArray(50, 'b'));
        QVERIFY(reply.atEnd());
        // A second release must be harmless: the count stays at one.
        reply.releaseRest();
        QCOMPARE(ready.count(), 1);

        // Unreleased, the rest follows by itself.
        MailDocumentReply late(document, 100, nullptr);
        QSignalSpy lateReady(&late, &QIODevice::readyRead);
        QCOMPARE(late.readAll().size(), 100);
        // This macro runs the event loop while it waits, for at most two seconds, which lets a
        // delayed release happen.
        QTRY_COMPARE_WITH_TIMEOUT(lateReady.count(), 1, 2000);
        QCOMPARE(late.readAll(), QByteArray(50, 'b'));
        QVERIFY(late.atEnd());
    }
};

// Starts a QCoreApplication without any GUI, which provides the event loop the delayed reply
// needs.
QTEST_GUILESS_MAIN(TestMailDocument)
#include "test_mail_document.moc"
