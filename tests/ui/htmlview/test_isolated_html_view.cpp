/*
 * Drives the HTML view in a real window and checks how tall it makes itself, what it paints, what
 * a click on a link does and how its web views are pooled. Each test builds its own HtmlViewScene,
 * waits for the window to be exposed, hands a body to scene.show() and then reads view properties,
 * pixels of a window grab or the scene's list of opened addresses. The engine loads, paints and
 * answers clicks in its own time, so results that may come late are polled before exact
 * comparisons are made. Images come from a RecordingServer local to the test, which also tells
 * what was requested.
 */
#include "html_view_scene.h"
#include "recording_server.h"
#include "test_main.h"

#include <QSignalSpy>

using namespace tarvexa;

namespace {

// Pixels are compared exactly, so these must stay equal to the #00ff00 and #ff0000 that the tests
// pass to block(). qRgb() sets full alpha, as an opaque window grab has.
constexpr QRgb green = qRgb(0, 255, 0);
constexpr QRgb red = qRgb(255, 0, 0);

// A body whose height is known beforehand and whose flat colour tells in a grab whether a point
// lies inside it. block(120, "#ff0000") yields a div with height:120px and background:#ff0000.
QString block(int height, const char *colour)
{
    return QStringLiteral("<div style=\"height:%1px;background:%2\"></div>").arg(height).arg(QLatin1String(colour));
}

// Two links stacked 100 px high each: the one under test, then a control that must open, so
// a click that opens nothing is known to have been delivered and handled.
QString twoLinks(const QString &first)
{
    // The caller's link must itself be a 100 px high block: the control then spans y 100 to 200,
    // where the tests click it at y 150.
    return first
           + QStringLiteral("<a href=\"https://control.example/\" style=\"display:block;height:100px\">control</a>");
}

} // namespace

class TestIsolatedHtmlView : public QObject
{
    Q_OBJECT
private slots:
    // Takes one view through growing and shrinking: a 700 px block whose image arrives later, then
    // a 120 px block in its place.
    void rendersAndFitsItsHeightToTheContent()
    {
        RecordingServer server;
        QVERIFY(server.isListening());
        HtmlViewScene scene;
        QVERIFY(scene.window);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));

        // The text shows before the image has come; the image then makes the view taller.
        QVERIFY(scene.show(block(700, "#00ff00") + QStringLiteral("<img src=\"%1\">").arg(server.url("/tall.png"))));
        // The request alone does not settle the height, as the answer must still arrive and be
        // laid out; hence the second poll.
        QTRY_VERIFY_WITH_TIMEOUT(server.saw("/tall.png"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(scene.view->property("contentHeight").toReal() >= 730, 10000);
        const qreal tall = scene.view->property("contentHeight").toReal();
        // The image is inline, and the line it stands on can add a few pixels below it, so the
        // total is held to a range, 730 up to 760, instead of one number.
        QVERIFY2(tall < 760, qPrintable(QString::number(tall)));
        // Reported content height, item height and web view height must agree, or the mail would
        // be cut off or followed by an empty strip.
        QCOMPARE(scene.view->height(), tall);
        QCOMPARE(scene.webView()->height(), tall);
        // The macro evaluates its expression again on each try, so each poll grabs a fresh frame.
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(100, 100)), green, 10000);

        // A shorter body shrinks the view: below it the window shows again.
        QVERIFY(scene.show(block(120, "#ff0000")));
        // Compared without polling: the new height must be settled by the time show() returns.
        QCOMPARE(scene.view->property("contentHeight").toReal(), 120.0);
        QCOMPARE(scene.view->height(), 120.0);
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(100, 60)), red, 10000);
        // y 200 lies 80 px under the 120 px view. The poll for red came first, so this grab can no
        // longer hold the old, taller body.
        QCOMPARE(scene.window->grabWindow().pixel(scene.inView(100, 200)), HtmlViewScene::appColour);
    }

    // The test sets no limit, so 300 is the view's own. The expected height is the smaller of
    // content and limit: 900 gives 300, 200 stays 200. The fade shows when it is asked for and
    // something is cut off as well.
    void collapsedLimitsTheHeight_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("fadeShown");

        QTest::newRow("tall with fade") << 900 << true << 300 << true;
        QTest::newRow("tall without fade") << 900 << false << 300 << false;
        QTest::newRow("short with fade") << 200 << true << 200 << false;
    }
    void collapsedLimitsTheHeight()
    {
        QFETCH(int, content);
        QFETCH(bool, fade);
        QFETCH(int, height);
        QFETCH(bool, fadeShown);
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        // Both properties are set before the body, so the first layout is already a collapsed one.
        scene.view->setProperty("fade", fade);
        scene.view->setProperty("collapsed", true);
        QVERIFY(scene.show(block(content, "#00ff00")));
        // Collapsing limits the view, not the measurement: contentHeight still says 900 while the
        // view is 300 high.
        QCOMPARE(scene.view->property("contentHeight").toInt(), content);
        QCOMPARE(scene.view->height(), height);
        // The fade item exists in all rows, shown or not, which is why its visibility is checked
        // apart from its presence.
        auto *fadeItem = scene.view->findChild<QQuickItem *>(QStringLiteral("fade"));
        QVERIFY(fadeItem);
        QCOMPARE(fadeItem->isVisible(), fadeShown);

        // Overflow is hidden: right under the collapsed view is the window.
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(100, 10)), green, 10000);
        // One grab serves the checks below, so they judge the same frame, taken after the body was
        // painted.
        const QImage grab = scene.window->grabWindow();
        QCOMPARE(grab.pixel(scene.inView(100, height + 5)), HtmlViewScene::appColour);
        // The fade runs from clear to white over the last 60 px.
        QCOMPARE(grab.pixel(scene.inView(100, height - 61)), green);
        // Two pixels above the lower edge, at y 298 of 300, an even fade is 58/60 done, so red and
        // blue have climbed from 0 to about 246. The bound of 230 leaves room for rounding.
        const QColor edge = grab.pixelColor(scene.inView(100, height - 2));
        if (fadeShown)
            QVERIFY2(edge.red() > 230 && edge.blue() > 230, qPrintable(edge.name()));
        else
            QCOMPARE(edge.rgb(), green);

        // Expanding needs no new load: the full height is known already, so the view must take it
        // at once.
        scene.view->setProperty("collapsed", false);
        QCOMPARE(scene.view->height(), content);
        QVERIFY(!fadeItem->isVisible());
    }

    // The view is 320 px wide here and the picture 1000 x 50. Fitted, it becomes 320 x 16, since
    // 50 * 320 / 1000 = 16; with its own width it stays 1000 x 50. display:block and the zero cell
    // spacing and padding keep extra pixels out of the heights.
    void houseStyleShapesTheContent_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<int>("contentHeight");

        QTest::newRow("image without width fits") << "<img src=\"%1\" style=\"display:block\">" << 320 << 16;
        QTest::newRow("image with width keeps it") << "<img src=\"%1\" width=\"1000\" style=\"display:block\">" << 1000 << 50;
        QTest::newRow("table fits") << "<table style=\"width:900px\" cellspacing=0 cellpadding=0><tr><td style=\"height:40px\"></td></tr></table>"
                                    << 320 << 40;
    }
    void houseStyleShapesTheContent()
    {
        QFETCH(QString, html);
        QFETCH(int, contentWidth);
        QFETCH(int, contentHeight);
        RecordingServer server;
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        // The table row has no %1, so arg() returns its markup unchanged and merely logs a
        // warning.
        QVERIFY(scene.show(html.arg(server.url("/wide.png"))));
        QCOMPARE(scene.view->property("contentHeight").toInt(), contentHeight);
        // The page's own width is asked for, not the item's: content wider than the view, such as
        // the 1000 px picture, shows up only there.
        QTRY_COMPARE(qRound(scene.webView()->property("contentsSize").toSizeF().width()), contentWidth);
    }

    // A long document is handed over first screen first and measured at the height it is
    // likely shown at; it must still arrive whole and be measured exactly either way.
    void longBodiesArriveWholeAndAreMeasured_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("height");

        // Forty blocks of 50 px make 2000 px, while the 400-character comments swell the markup
        // past 16,000 characters without adding height. A lost tail shows as a smaller number: ten
        // blocks missing would measure 1500.
        QString blocks;
        for (int i = 0; i < 40; ++i)
            blocks += QStringLiteral("<!-- %1 -->").arg(QString(400, u'.')) + block(50, "#00ff00");
        QTest::newRow("taller than the view") << blocks << 2000 << 250;
        // The one visible block comes after 20,000 characters of comment, so a document cut off
        // early would measure nothing at all.
        QTest::newRow("shorter than the view, long in markup")
            << QStringLiteral("<!-- %1 -->").arg(QString(20000, u'.')) + block(120, "#00ff00") << 120 << 120;
    }
    void longBodiesArriveWholeAndAreMeasured()
    {
        QFETCH(QString, html);
        QFETCH(int, content);
        QFETCH(int, height);
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        // Set before the body, so the limit already holds when the first measurement is made; 2000
        // px of content then gives a 250 px view.
        scene.view->setProperty("maxHeight", 250);
        QVERIFY(scene.show(html));
        // Only the whole document is as tall as all its blocks.
        QTRY_COMPARE_WITH_TIMEOUT(scene.view->property("contentHeight").toInt(), content, 10000);
        QCOMPARE(scene.view->height(), height);
        // The web view itself is kept to the limited height; it is not made 2000 px high and
        // clipped by the item around it.
        QCOMPARE(scene.webView()->height(), height);
        // Five pixels to either side of the lower edge: 245 and 255 for the tall body, 115 and 125
        // for the short one.
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(100, height - 5)), green, 10000);
        QCOMPARE(scene.window->grabWindow().pixel(scene.inView(100, height + 5)), HtmlViewScene::appColour);
    }

    // The height should be width * 50 / 1000: 16 at 320, 10 at 200 and 30 at 600. Nothing is shown
    // anew in between, so the view must measure again by itself, both when it shrinks and when it
    // grows.
    void measuresAgainAtAnotherWidth()
    {
        RecordingServer server;
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        // A 1000 x 50 image shrunk to the width: its height follows the width.
        QVERIFY(scene.show(QStringLiteral("<img src=\"%1\" style=\"display:block\">").arg(server.url("/wide.png"))));
        QCOMPARE(scene.view->property("contentHeight").toInt(), 16);
        scene.view->setWidth(200);
        QTRY_COMPARE_WITH_TIMEOUT(scene.view->property("contentHeight").toInt(), 10, 10000);
        QTRY_COMPARE(scene.view->height(), 10.0);
        scene.view->setWidth(600);
        QTRY_COMPARE_WITH_TIMEOUT(scene.view->property("contentHeight").toInt(), 30, 10000);
        QCOMPARE(scene.webView()->width(), 600.0);
    }

    // The body names no colours, so what is painted comes from the view's own style. The character
    // is a full block, which gives solid text colour at y 30 instead of a blended glyph edge; y 90
    // is the middle of the empty div below.
    void contentIsBlackOnWhite()
    {
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        // Full blocks in the inherited text colour, then empty wrapper background.
        QVERIFY(scene.show(QStringLiteral("<p style=\"font-size:60px;line-height:60px;margin:0\">"
                                          "<span>&#9608;&#9608;&#9608;</span></p><div style=\"height:60px\"></div>")));
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(15, 30)), qRgb(0, 0, 0), 10000);
        QCOMPARE(scene.window->grabWindow().pixel(scene.inView(15, 90)), qRgb(255, 255, 255));
    }

    // An empty "opened" means no address may leave the view. An empty "decision" means
    // linkActivated must not be emitted for that click at all, which differs from "ignore", where
    // the view is asked and declines.
    void linkClicksGoThroughTheOutsideLinkRule_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("decision");

        const auto a = [](const char *attributes) {
            return QStringLiteral("<a %1 style=\"display:block;height:100px\">link</a>").arg(QLatin1String(attributes));
        };
        // Held as int because the button and modifier columns are declared as int; the test casts
        // them back.
        const int left = Qt::LeftButton;
        const int none = Qt::NoModifier;
        QTest::newRow("plain link leaves") << a("href=\"https://example.com/a?b=c\"") << left << none
                                           << "https://example.com/a?b=c" << "external";
        QTest::newRow("target blank leaves") << a("href=\"https://example.com/\" target=\"_blank\"") << left << none
                                             << "https://example.com/" << "external";
        QTest::newRow("target self leaves, not navigates") << a("href=\"https://example.com/s\" target=\"_self\"")
                                                           << left << none << "https://example.com/s" << "external";
        QTest::newRow("mailto leaves") << a("href=\"mailto:ann@example.com\"") << left << none
                                       << "mailto:ann@example.com" << "external";
        QTest::newRow("shift leaves") << a("href=\"https://example.com/\"") << left << int(Qt::ShiftModifier)
                                      << "https://example.com/" << "external";
        QTest::newRow("alt is not ours") << a("href=\"https://example.com/\"") << left << int(Qt::AltModifier)
                                         << QString() << QString();
        QTest::newRow("middle button is not ours") << a("href=\"https://example.com/\"") << int(Qt::MiddleButton)
                                                   << none << QString() << "ignore";
        // Were this script run, the page would move to another address, which the comparison of
        // the web view's url at the end of the test would catch.
        QTest::newRow("javascript link opens nothing") << a("href=\"javascript:location='https://example.com/'\"")
                                                       << left << none << QString() << QString();
        QTest::newRow("data link opens nothing") << a("href=\"data:text/html,<b>x</b>\"") << left << none
                                                 << QString() << "ignore";
        QTest::newRow("file link opens nothing") << a("href=\"file:///etc/passwd\"") << left << none
                                                 << QString() << QString();
    }
    void linkClicksGoThroughTheOutsideLinkRule()
    {
        QFETCH(QString, link);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        QFETCH(QString, decision);
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QVERIFY(scene.show(twoLinks(link)));
        // Painted at full height before it is clicked.
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(300, 190)), qRgb(255, 255, 255), 10000);
        // Taken before the first click, so that the comparison at the end shows whether a click
        // replaced the document.
        const QUrl document = scene.webView()->property("url").toUrl();
        // The view is handled as a plain QQuickItem, so the signal is named by its text signature;
        // the spy records nothing if that differs from the declared one.
        QSignalSpy activated(scene.view, SIGNAL(linkActivated(QString,QString)));

        // Away first: a move to where the pointer already is sends nothing.
        QTest::mouseMove(scene.window.get(), scene.inView(200, 250));
        QTest::mouseMove(scene.window.get(), scene.inView(50, 50));
        QTest::mouseClick(scene.window.get(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), scene.inView(50, 50));
        // The view answers a click later; the control click waits for that answer, when there is one.
        if (!decision.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 10000);
        // Rows without a decision have no signal to wait for and come here straight from the first
        // click.
        QTest::mouseMove(scene.window.get(), scene.inView(50, 150));
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, Qt::NoModifier, scene.inView(50, 150));
        // The list may already hold the tested link's address, so this waits for the control to be
        // in it; the exact content is compared next.
        QTRY_VERIFY_WITH_TIMEOUT(scene.opened.contains(QUrl(QStringLiteral("https://control.example/"))), 10000);

        // Order and number count here. The mailto row expects the mailto address and then the
        // control; the data row expects the control alone, with the decisions "ignore" and
        // "external".
        QList<QUrl> expectedOpened;
        if (!opened.isEmpty())
            expectedOpened << QUrl(opened);
        expectedOpened << QUrl(QStringLiteral("https://control.example/"));
        QCOMPARE(scene.opened, expectedOpened);
        QStringList decisions;
        // The second argument of linkActivated is the decision. as_const keeps the loop from
        // detaching the spy's list.
        for (const QList<QVariant> &signal : std::as_const(activated))
            decisions << signal.at(1).toString();
        QStringList expectedDecisions;
        if (!decision.isEmpty())
            expectedDecisions << decision;
        expectedDecisions << QStringLiteral("external");
        QCOMPARE(decisions, expectedDecisions);
        // Nothing navigated: the view still shows its own document.
        QCOMPARE(scene.webView()->property("url").toUrl(), document);
        QCOMPARE(document, scene.host()->documentUrl());
        // And it shows the next mail: a refused navigation must not take that one's load along.
        QVERIFY(scene.show(QStringLiteral("<p>The next mail</p>")));
    }

    // A link whose text names another host opens nothing when clicked: it waits, with where
    // it really goes, until the user opens it (or drops it).
    void misleadingLinkWaitsToBeSeen()
    {
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QVERIFY(scene.show(QStringLiteral("<a href=\"https://evil.example/login\" style=\"display:block;height:100px\">"
                                          "www.yourbank.example</a>")));
        QTRY_COMPARE_WITH_TIMEOUT(scene.window->grabWindow().pixel(scene.inView(300, 90)), qRgb(255, 255, 255), 10000);
        QSignalSpy activated(scene.view, SIGNAL(linkActivated(QString,QString)));
        QTest::mouseMove(scene.window.get(), scene.inView(200, 250));
        QTest::mouseMove(scene.window.get(), scene.inView(50, 50));
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, Qt::NoModifier, scene.inView(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 10000);
        QCOMPARE(activated.first().at(1).toString(), QStringLiteral("confirm"));
        // The signal has arrived by now, so an empty list means the view held the link back, not
        // that the answer is still on its way.
        QCOMPARE(scene.opened, QList<QUrl>());
        // The real target is kept whole, while of the link's text the host is kept.
        QCOMPARE(scene.view->property("pendingLink").toString(), QStringLiteral("https://evil.example/login"));
        QCOMPARE(scene.view->property("pendingShownHost").toString(), QStringLiteral("www.yourbank.example"));

        // Reached by name, as the view is a plain QQuickItem here; invokeMethod() returns false if
        // there is no such method.
        QVERIFY(QMetaObject::invokeMethod(scene.view, "openPendingLink"));
        QCOMPARE(scene.opened, QList<QUrl>{QUrl(QStringLiteral("https://evil.example/login"))});
        // Opening sends the signal a second time, now with "external", and leaves nothing pending.
        QCOMPARE(activated.last().at(1).toString(), QStringLiteral("external"));
        QCOMPARE(scene.view->property("pendingLink").toString(), QString());
    }

    // The scene's own view stays open throughout, so each count below includes one view that is
    // not part of the step being tested.
    void viewsComeFromAPoolWithOneProfile()
    {
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QVERIFY(scene.show(block(20, "#00ff00")));
        HtmlViewPool *pool = scene.pool();
        QVERIFY(pool);
        QCOMPARE(pool->createdViews(), 1);
        QCOMPARE(scene.webView()->property("profile").value<QObject *>(), pool->profile());
        QVERIFY(pool->profile()->property("offTheRecord").toBool());

        QQmlComponent component(&scene.engine);
        component.setData("import Tarvexa.HtmlView\nIsolatedHtmlView { width: 200 }", QUrl());
        // The caller owns the item: setParentItem() places it in the window but does not take
        // ownership, so each result goes into a unique_ptr.
        const auto open = [&](int n) {
            auto *item = qobject_cast<QQuickItem *>(component.create());
            item->setParentItem(scene.window->contentItem());
            item->setProperty("html", QStringLiteral("<p>mail %1</p>").arg(n));
            return item;
        };
        // One mail after the other: the second view is made once and then reused.
        for (int n = 0; n < 5; ++n) {
            // Destroyed at the end of each round, which hands its web view back before the next
            // mail asks for one.
            std::unique_ptr<QQuickItem> mail(open(n));
            auto *host = mail->findChild<HtmlViewHost *>();
            QVERIFY(host->webView());
            QCOMPARE(host->webView()->property("profile").value<QObject *>(), pool->profile());
            QVERIFY(HtmlViewScene::waitUntilReady(host));
        }
        // One view for the scene and one that served all five mails and now lies idle.
        QCOMPARE(pool->createdViews(), 2);
        QCOMPARE(pool->idleViews(), 1);

        // Six at once need six views; afterwards only four stay idle.
        std::vector<std::unique_ptr<QQuickItem>> mails;
        for (int n = 0; n < 6; ++n)
            mails.emplace_back(open(n));
        // The idle view is taken first and five are made: 2 + 5 = 7. Each open mail, the scene's
        // included, has one document published.
        QCOMPARE(pool->createdViews(), 7);
        QCOMPARE(pool->publishedDocuments(), 7);
        mails.clear();
        QCOMPARE(pool->idleViews(), HtmlViewPool::maxIdleViews);
        QCOMPARE(pool->publishedDocuments(), 1);
        // Surplus views may be deleted a little later, so the pool's children are polled.
        QTRY_COMPARE(pool->findChildren<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly).size(),
                     1 + HtmlViewPool::maxIdleViews);
        // The count goes down again as views are dropped, 7 - 2 = 5, so it tells how many exist,
        // not how many were ever made.
        QCOMPARE(pool->createdViews(), 1 + HtmlViewPool::maxIdleViews);
        // An idle view keeps nothing of the mail it showed.
        for (QQuickItem *view : pool->findChildren<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The scene's view is still showing its mail and is left out.
            if (view != scene.webView()) {
                QCOMPARE(view->property("host").value<QObject *>(), nullptr);
                QCOMPARE(view->property("url").toUrl(), QUrl(QStringLiteral("about:blank")));
            }
        }
    }

    // With no mail shown for a while the idle views go, and with them the engine's renderer
    // process; the next mail gets a new view.
    void idleViewsGoWhenNoMailIsShown()
    {
        HtmlViewScene scene;
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QVERIFY(scene.show(block(20, "#00ff00")));
        HtmlViewPool *pool = scene.pool();
        QVERIFY(pool);
        QCOMPARE(pool->createdViews(), 1);

        QVERIFY(!pool->released());
        // Leaving the window is enough to give the web view back; the mail item itself lives on
        // and is used again below.
        scene.view->setParentItem(nullptr);
        QCOMPARE(pool->idleViews(), 1);
        // The pool's own delay plus three seconds of slack for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(pool->released(), HtmlViewPool::idleReleaseMs + 3000);
        QCOMPARE(pool->createdViews(), 0);
        QCOMPARE(pool->idleViews(), 0);
        QTRY_COMPARE(pool->findChildren<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);

        // No body is set again: back in the window, the view must fetch a web view and load the
        // mail it still holds.
        scene.view->setParentItem(scene.window->contentItem());
        QVERIFY(scene.host()->webView());
        QVERIFY(HtmlViewScene::waitUntilReady(scene.host()));
        QVERIFY(!pool->released());
        QCOMPARE(pool->createdViews(), 1);
    }
};

// The test class is declared in this source file, so its generated moc code must be included after
// it.
TARVEXA_HTMLVIEW_TEST_MAIN(TestIsolatedHtmlView)
#include "test_isolated_html_view.moc"
