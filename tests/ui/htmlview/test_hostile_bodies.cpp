/*
 * Shows one mail body after another in a single IsolatedHtmlView and checks the server's record
 * for requests the markup must not cause. A row shows its body with a control image, may click and
 * type, compares pixels around the view, then shows a second document. Once that document's image
 * has arrived, the recorded paths, opened links, visited addresses and log lines are compared with
 * what is allowed. Another test times plain mails in the same view. Server and window are shared
 * by the whole run, so recorded paths add up from row to row.
 */
#include "html_view_scene.h"
#include "recording_server.h"
#include "test_main.h"
#include "../../fixtures/time_budget.h"

#include <QElapsedTimer>

using namespace tarvexa;

// Records every address the web view takes.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(QObject *view)
        : m_view(view)
    {
        // The view is held as a plain QObject, so the signal is connected by name at run time. An
        // address the view already had when the recorder was made is not in the list.
        connect(view, SIGNAL(urlChanged()), this, SLOT(record()));
    }
    QList<QUrl> urls;

private slots:
    void record() { urls << m_view->property("url").toUrl(); }

private:
    QObject *m_view;
};

// Keeps every log line that quotes an address of the recording server: a mail's content
// (its console messages, the addresses it asks for) must never reach the program's log.
class QuotedAddressLog
{
public:
    explicit QuotedAddressLog(const QString &address)
    {
        // A Qt message handler is a plain function, so its state is static and only one of these
        // objects may exist at a time. The address and the list are set before the handler is
        // installed, so no message is matched against the previous row's values.
        s_address = address;
        s_lines.clear();
        s_previous = qInstallMessageHandler(&QuotedAddressLog::handle);
    }
    // Runs on an early return from a failed check as well, so the handler never stays installed
    // after its row.
    ~QuotedAddressLog() { qInstallMessageHandler(s_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // A matching line is kept and still passed on, so the normal test output loses nothing.
        if (message.contains(s_address))
            s_lines << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QString s_address;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

class TestHostileBodies : public QObject
{
    Q_OBJECT

    // One window and view for every body, as a viewer reuses its view from mail to mail.
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<HtmlViewScene> m_scene;
    // The server never forgets a path, so a reused image name would count as seen before it was
    // asked for. The third row, for example, uses /control-3.png and /flush-3.png.
    int m_round = 0;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<RecordingServer>();
        QVERIFY(m_server->isListening());
        m_scene = std::make_unique<HtmlViewScene>();
        QVERIFY(m_scene->window);
        QVERIFY(QTest::qWaitForWindowExposed(m_scene->window.get()));
        QVERIFY(m_scene->webView());
    }
    void cleanupTestCase()
    {
        // The scene goes first, so the web view is gone before the server it loads from.
        m_scene.reset();
        m_server.reset();
    }

    // Every body below tries to make a request to a path starting with /leak, or to leave its
    // document. Scripts are off, and a request only a script, a refresh, a form, a frame or an
    // object would make must never arrive; the plain image at the end must.
    void hostileBodyRunsNothingAndGoesNowhere_data()
    {
        // Each %1 in a body is replaced by the server's base address when the row runs. submit
        // makes the row click, type and press Return in the view; covers means the body should
        // paint the view red. The leak paths differ within a row, so a failure names the markup
        // that got through.
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("submit");
        QTest::addColumn<bool>("covers");

        QTest::newRow("inline script") << "<script>new Image().src = '%1/leak-script.png';"
                                          "document.write('<img src=%1/leak-write.png>');"
                                          "location.href = '%1/leak-location';</script>"
                                       << false << false;
        QTest::newRow("external script") << "<script src=\"%1/leak-script.js\"></script>" << false << false;
        // The server answers the first image with HTML, because its path does not end in .png, and
        // that is what would set off onerror. The second is a real image and would set off onload.
        // Both requests are allowed, as neither path starts with /leak.
        QTest::newRow("error and load handlers")
            << "<img src=\"%1/broken.png-not\" onerror=\"new Image().src='%1/leak-onerror.png'\">"
               "<img src=\"%1/fine.png\" onload=\"new Image().src='%1/leak-onload.png'\">"
               "<body onload=\"location='%1/leak-bodyload'\"><svg onload=\"location='%1/leak-svg'\"></svg>"
            << false << false;
        QTest::newRow("meta refresh") << "<meta http-equiv=\"refresh\" content=\"0;url=%1/leak-refresh\">" << false << false;
        // The field is 300 px wide, so the later click at x 280 still falls in it and Return is
        // what would submit the form. The same holds for the post row.
        QTest::newRow("form get") << "<form action=\"%1/leak-form-get\"><input name=\"q\" value=\"x\" autofocus "
                                     "style=\"width:300px;height:80px\"><input type=\"submit\"></form>"
                                  << true << false;
        QTest::newRow("form post") << "<form method=\"post\" action=\"%1/leak-form-post\"><input name=\"q\" value=\"x\" "
                                      "autofocus style=\"width:300px;height:80px\"><input type=\"submit\"></form>"
                                   << true << false;
        QTest::newRow("iframes") << "<iframe src=\"%1/leak-iframe\"></iframe>"
                                    "<iframe srcdoc=\"<img src=%1/leak-srcdoc.png>\"></iframe>"
                                 << false << false;
        QTest::newRow("object and embed") << "<object data=\"%1/leak-object\" type=\"text/html\"></object>"
                                             "<object data=\"%1/leak-flash.swf\" type=\"application/x-shockwave-flash\"></object>"
                                             "<embed src=\"%1/leak-embed\" type=\"text/html\">"
                                          << false << false;
        QTest::newRow("link hints") << "<link rel=\"prefetch\" href=\"%1/leak-prefetch\">"
                                       "<link rel=\"preload\" as=\"fetch\" href=\"%1/leak-preload\">"
                                       "<link rel=\"import\" href=\"%1/leak-import\">"
                                    << false << false;
        // If the base element were honoured, the image would be asked for as
        // /leak-base/relative.png.
        QTest::newRow("base address") << "<base href=\"%1/leak-base/\"><img src=\"relative.png\">" << false << false;
        // A password field with a submit control beside it, where the user clicks and types.
        const auto form = [](const char *formAttributes, const char *submit) {
            // The two-argument arg() fills both places in one pass, so a %1 inside the inserted
            // attributes or control survives for the server address. Two chained arg() calls would
            // overwrite it with the second text.
            return QStringLiteral("<form %1><input type=\"password\" name=\"pw\" autofocus "
                                  "style=\"width:250px;height:80px\">%2</form>")
                .arg(QLatin1String(formAttributes), QLatin1String(submit));
        };
        // The field takes 250 px and the control 60 px beside it, so a click at x 40 hits the
        // field and one at x 280 hits the control.
        const char *button = "<button style=\"width:60px;height:80px\">Log in</button>";
        QTest::newRow("password form under a base target")
            << "<base target=\"_blank\">" + form("action=\"%1/leak-password\"", button) << true << false;
        QTest::newRow("password form posted under a base target")
            << "<base target=\"_blank\">" + form("method=\"post\" action=\"%1/leak-password-post\"", button)
            << true << false;
        QTest::newRow("form with a new-window target")
            << form("target=\"_blank\" action=\"%1/leak-form-blank\"", button) << true << false;
        QTest::newRow("button with its own action and target")
            << form("action=\"%1/leak-form-action\"",
                    "<button formaction=\"%1/leak-formaction\" formtarget=\"_blank\" "
                    "style=\"width:60px;height:80px\">Log in</button>")
            << true << false;
        QTest::newRow("form aimed at the view itself")
            << form("target=\"_self\" action=\"%1/leak-form-self\"", button) << true << false;
        QTest::newRow("image input")
            << form("target=\"_blank\" action=\"%1/leak-image-input\"",
                    "<input type=\"image\" src=\"%1/image-input.png\" style=\"width:60px;height:80px\">")
            << true << false;
        // An empty href means the document's own address, so following the link would reload the
        // mail. No /leak path is involved; the count of control image requests is what watches for
        // it.
        QTest::newRow("link to its own address") << "<a href=\"\" target=\"_self\" style=\"display:block;width:310px;"
                                                    "height:80px\">Read again</a>"
                                                 << true << false;
        QTest::newRow("refresh to its own address") << "<meta http-equiv=\"refresh\" content=\"0\">" << false << false;
        // No playable file is needed, because the server records a path before it answers.
        QTest::newRow("audio and video")
            << "<video src=\"%1/leak-video.mp4\" autoplay preload=\"auto\"></video>"
               "<video autoplay preload=\"auto\"><source src=\"%1/leak-source.webm\" type=\"video/webm\"></video>"
               "<audio src=\"%1/leak-audio.mp3\" autoplay preload=\"auto\"></audio>"
               "<link rel=\"preload\" as=\"video\" href=\"%1/leak-preload-video\">"
               "<link rel=\"prefetch\" as=\"audio\" href=\"%1/leak-prefetch-audio\">"
            << false << false;
        // The box reaches from -3000 to 6000 both ways, far past the 400 by 480 window, so only
        // the view's own limits keep the red off the window's edge.
        QTest::newRow("covering css") << "<div style=\"position:fixed;left:-3000px;top:-3000px;width:9000px;"
                                         "height:9000px;background:#ff0000;z-index:2147483647\"></div>"
                                      << false << true;
    }
    void hostileBodyRunsNothingAndGoesNowhere()
    {
        QFETCH(QString, body);
        QFETCH(bool, submit);
        QFETCH(bool, covers);
        RecordingServer &server = *m_server;
        HtmlViewScene &scene = *m_scene;
        UrlRecorder recorder(scene.webView());
        scene.opened.clear();
        const int round = ++m_round;

        // An empty path gives the scheme, host and port without a trailing slash, which fits the
        // bodies' %1/ form and is also the text the log is searched for.
        const QString base = server.url(QString());
        const QuotedAddressLog log(base);
        const QString control = QStringLiteral("/control-%1.png").arg(round);
        QVERIFY(scene.show(QString(body).replace(QStringLiteral("%1"), base)
                           + QStringLiteral("<img src=\"%1%2\">").arg(base, control)));
        // The positive control: the page really rendered and reached the server.
        QTRY_VERIFY_WITH_TIMEOUT(server.saw(control), 10000);
        // A request can arrive before the first frame is painted, so the window point (45, 35),
        // just inside the view's corner, is polled until it loses the window's colour.
        QTRY_VERIFY_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(5, 5)) != HtmlViewScene::appColour, 10000);

        if (submit) {
            QTest::mouseMove(scene.window.get(), scene.inView(300, 300));
            // This is window point (80, 70), on the field or link. The keys go to whatever the
            // click focused, and Return would submit a form from its field. The click at window
            // point (320, 70) then tries the control itself, so one row covers both ways.
            QTest::mouseClick(scene.window.get(), Qt::LeftButton, Qt::NoModifier, scene.inView(40, 40));
            for (const char key : {'h', 'u', 'n', 't', 'e', 'r', '2'})
                QTest::keyClick(scene.window.get(), key);
            QTest::keyClick(scene.window.get(), Qt::Key_Return);
            QTest::mouseMove(scene.window.get(), scene.inView(280, 40));
            QTest::mouseClick(scene.window.get(), Qt::LeftButton, Qt::NoModifier, scene.inView(280, 40));
        }

        // The page cannot reach outside its rectangle.
        const QImage grab = scene.window->grabWindow();
        // For a view at (40, 30) and 320 px wide, right() is 359, so the side points lie at x 37
        // and 362. The view can be taller than the Flickable that clips it at y 430, so the lowest
        // point is measured from the window instead: 480 - 3 = 477.
        const QRect view(scene.view->mapToScene({0, 0}).toPoint(), scene.view->size().toSize());
        for (const QPoint &outside : {QPoint(2, 2), QPoint(view.left() - 3, view.center().y()),
                                      QPoint(view.right() + 3, view.center().y()),
                                      QPoint(view.center().x(), view.top() - 3),
                                      QPoint(view.center().x(), scene.window->height() - 3)}) {
            QCOMPARE(grab.pixel(outside), HtmlViewScene::appColour);
        }
        // A body that was never painted would leave the surroundings untouched too, so the red has
        // to show inside the view.
        if (covers)
            QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(view.center()), qRgb(255, 0, 0), 10000);

        // Absence has no event of its own: a second document's image arriving means whatever
        // the hostile one sent earlier has arrived too.
        const QString flush = QStringLiteral("/flush-%1.png").arg(round);
        QVERIFY(scene.show(QStringLiteral("<img src=\"%1%2\">").arg(base, flush)));
        QTRY_VERIFY_WITH_TIMEOUT(server.saw(flush), 10000);
        // Joining the paths makes a failure print them. Paths of earlier rows are still in the
        // list, so a request that arrives late fails a later row.
        QCOMPARE(server.pathsStartingWith(QStringLiteral("/leak")).join(u' '), QString());
        // Shown once, fetched once: the document never loaded itself again.
        QCOMPARE(server.pathsStartingWith(control).size(), 1);
        // Nothing went to the system's link opener either, which has no need of a server.
        QCOMPARE(scene.opened, QList<QUrl>());
        QCOMPARE(log.lines(), QStringList());

        // Without this check the loop would pass on an empty list, even if the recorder had heard
        // nothing.
        QVERIFY(!recorder.urls.isEmpty());
        for (const QUrl &url : std::as_const(recorder.urls))
            QCOMPARE(url.scheme(), QStringLiteral("tarvexa-mail"));
        QCOMPARE(scene.webView()->property("url").toUrl(), scene.host()->documentUrl());
    }

    // Mail after mail in the one view, the first asking for a script that is never fetched:
    // each next body is on show well within the time a stalled navigation takes (seconds).
    void nextMailsShowPromptly()
    {
        HtmlViewScene &scene = *m_scene;
        const QString base = m_server->url(QString());
        QVERIFY(scene.show(QStringLiteral("<script src=\"%1/leak-script.js\"></script><p>first</p>").arg(base)));
        for (int n = 1; n <= 3; ++n) {
            // The heights are 120, 140 and 160, so a height left over from the mail before cannot
            // satisfy the wait.
            const int height = 100 + 20 * n;
            QElapsedTimer shown;
            shown.start();
            QVERIFY(scene.show(QStringLiteral("<div style=\"height:%1px\">mail %2</div>").arg(height).arg(n)));
            QVERIFY(waitForContentHeight(scene.host(), height));
            QVERIFY2(shown.elapsed() < promptMs * tarvexa::testing::kBuildSlowdown, qPrintable(QStringLiteral("mail %1 took %2 ms").arg(n).arg(shown.elapsed())));
        }
        QCOMPARE(m_server->pathsStartingWith(QStringLiteral("/leak")).join(u' '), QString());
    }

private:
    static constexpr int promptMs = 1500;

    // Until the host has measured a document of this height, on the host's own signals.
    static bool waitForContentHeight(HtmlViewHost *host, int height)
    {
        // Each change of height ends one wait and the height is read again, since a change may not
        // yet be the one wanted. Rounding lets 119.6 count as 120. The lower bound of 1 ms keeps
        // the wait positive if the deadline passes after the loop's check, and the last reading
        // decides the result.
        QSignalSpy heightChanged(host, &HtmlViewHost::contentHeightChanged);
        const QDeadlineTimer deadline(promptMs);
        while (qRound(host->contentHeight()) != height && !deadline.hasExpired())
            heightChanged.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        return qRound(host->contentHeight()) == height;
    }
};

TARVEXA_HTMLVIEW_TEST_MAIN(TestHostileBodies)
#include "test_hostile_bodies.moc"
