/*
 * Drives the mail viewer and the compose form in a real board window against a sandbox server, and
 * compares what the controllers report with what the QML items show. One sandbox serves the whole
 * run, while each test signs a new user in to a window of its own. A test usually looks a mail up
 * through the services, opens it by way of the panels, waits for the conversation to finish
 * loading and then finds items by object name. Server failures are injected into the shared
 * sandbox and taken back after each test. Loading and layout go on in the event loop, so most
 * checks poll instead of looking once.
 */
#include "board_services.h"

#include "board/column_kind.h"
#include "compose/compose_form.h"
#include "compose/compose_session.h"
#include "fixtures/board_window.h"
#include "fixtures/event_loop_gaps.h"
#include "fixtures/sandbox_instance.h"
#include "fixtures/time_budget.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "htmlview/html_view_engine.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/drag/board_drag.h"
#include "inbox/system_columns.h"
#include "themes/theme_store.h"
#include "viewer/open_conversation.h"
#include "viewer/thread_entry_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QScopeGuard>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

class TestViewerView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // Adds to the board window what these tests ask of the viewer. The constructors are inherited,
    // so whoever makes a View still has to register the detail panel and the conversation
    // controller, which both callers here do before signing in.
    struct View : BoardWindow
    {
        using BoardWindow::BoardWindow;

        // Looks the controller up on each call instead of keeping a pointer. Valid only once a
        // controller is registered under "conversation" and the board exists, since the result is
        // dereferenced at once.
        OpenConversation &conversation() const
        {
            return *qobject_cast<OpenConversation *>(board->panels()->controller(QStringLiteral("conversation")));
        }
        ComposeSession &compose() const { return *conversation().compose(); }
        // Returns the newest received mail among the rows that match, or an empty object when
        // there is none. It asks the service and not the board's columns, so the mail needs no
        // card on screen.
        QJsonObject row(const QString &column, const QString &value)
        {
            const QJsonArray rows = services->emailRows(column, value, QStringLiteral("*"));
            QJsonObject newest;
            for (const QJsonValue &found : rows) {
                const QJsonObject candidate = found.toObject();
                // A saved answer belongs to the same thread and may be newer than the mail it
                // answers. Left in, it could win the comparison and the test would open a draft.
                if (candidate.value(QStringLiteral("is_draft")).toBool())
                    continue;
                // The first candidate is taken as it is, later ones only when strictly newer:
                // dates 100, 300, 200 give 100, then 300, and 200 changes nothing. On equal dates
                // the earlier row stays, and a missing date counts as 0.
                if (newest.isEmpty() || candidate.value(QStringLiteral("internal_date")).toDouble()
                                            > newest.value(QStringLiteral("internal_date")).toDouble())
                    newest = candidate;
            }
            return newest;
        }
        bool open(const QJsonObject &row)
        {
            const QString id = row.value(QStringLiteral("id")).toString();
            board->panels()->openEmail(id, row.value(QStringLiteral("board_id")).toString());
            // Both conditions are needed: just after the call the controller may still hold the
            // previous mail with nothing loading. The wait ends when loading ends, however it
            // went, so true does not mean that the thread could be read; threadFailed() tells
            // that.
            return QTest::qWaitFor([&] { return conversation().emailId() == id && !conversation().loadingThread(); }, 15000);
        }
    };

    // Gives a ready window on the "demo" mailbox in the given theme. A failure here ends the whole
    // run through qFatal, because QVERIFY by default leaves with a bare return, which a function
    // returning a pointer cannot use.
    std::unique_ptr<View> open(const QString &theme, QSize size = QSize(1400, 860))
    {
        auto view = std::make_unique<View>(*m_sandbox);
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        QString error;
        // The steps depend on each other and stop at the first that fails, so the message printed
        // is that step's own.
        if (!view->signInNewUser(QStringLiteral("demo"), &error) || !view->show(size, &error)
            || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        // After the start-up, which applies the user's stored theme.
        view->services->theme.setTheme(theme);
        return view;
    }

private slots:
    // Qt Quick Controls takes its style before the first QML that imports it is loaded, so this
    // has to come before any window is made.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    // Runs after each test and each data row, also after a failed one. A fault whose count was not
    // used up would otherwise strike a request of the next test.
    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }

    // The windows are local to their tests and already gone here, so none outlives the server it
    // talks to.
    void cleanupTestCase() { m_sandbox.reset(); }

    // The row's value goes to setTheme() and also ends the picture names, so the light and dark
    // runs do not overwrite each other. compose() uses the same rows.
    void themes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    // The viewer's three kinds of mail: a plain-text thread with long quotes, an HTML
    // newsletter, a thread with a saved answer that opens in the form.
    void themes()
    {
        QFETCH(QString, theme);
        auto view = open(theme);

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Re: Contract renewal - final terms"))));
        QTRY_VERIFY(shown(view->item(QStringLiteral("emailViewer"))));
        QTRY_VERIFY(shown(view->item(QStringLiteral("textBody"))));
        QVERIFY(!shown(view->item(QStringLiteral("htmlBody"))));
        // Opening one mail lists its whole thread, not just the mail asked for.
        QCOMPARE(view->conversation().entries()->rowCount(), 5);
        QVERIFY(view->screenshot(QStringLiteral("viewer-text-") + theme));

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("The Product Digest #42: Metrics that matter"))));
        QQuickItem *html = nullptr;
        // The lookup is part of the polled expression, so each try searches again and the pointer
        // left behind is the item that passed, not one found before the body was built.
        QTRY_VERIFY(shown(html = view->item(QStringLiteral("htmlBody"))));
        QTRY_VERIFY_WITH_TIMEOUT(html->property("ready").toBool(), 15000);
        // Being visible, having its document ready and having grown to fit it are separate stages.
        // A picture taken before the last could show a blank or cramped body.
        QTRY_VERIFY(html->height() > 200);
        QVERIFY(view->screenshot(QStringLiteral("viewer-html-") + theme));

        // row() passes over drafts, so this opens a received message; the form has to appear
        // because the thread holds a saved answer.
        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Re: Spring offsite: venue, budget and brief"))));
        QTRY_VERIFY(view->compose().shown());
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QVERIFY(view->screenshot(QStringLiteral("viewer-thread-draft-") + theme));
    }

    // Without the mail view library an HTML mail says why it shows no formatting and shows its
    // text instead of an empty body.
    void htmlMailWithoutTheMailViewLibrary()
    {
        // Set before the window is made, so the viewer never sees the real path in this test.
        qputenv("TARVEXA_MAILWEB_LIBRARY", "/nonexistent/libtarvexa_mailweb.so");
        // Runs on an early return from QVERIFY too, so later tests get their HTML view back.
        // Declared before the view, it is also destroyed after it, and the variable holds for the
        // window's whole life.
        const auto restore = qScopeGuard([] { qunsetenv("TARVEXA_MAILWEB_LIBRARY"); });
        auto view = open(QStringLiteral("light"));
        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("The Product Digest #42: Metrics that matter"))));
        QQuickItem *notice = nullptr;
        QTRY_VERIFY(shown(notice = view->item(QStringLiteral("htmlUnavailable"))));
        QVERIFY(notice->property("text").toString().contains(QStringLiteral("mail view library")));
        QVERIFY(!shown(view->item(QStringLiteral("htmlBody"))));
        QQuickItem *text = view->item(QStringLiteral("htmlAsText"));
        QVERIFY(shown(text));
        // The notice alone would not do: the words must come from the mail itself. On failure only
        // the first 200 characters are printed, to keep the log readable.
        QVERIFY2(text->property("text").toString().contains(QStringLiteral("Metrics that matter")),
                 qPrintable(text->property("text").toString().left(200)));
        QVERIFY(view->screenshot(QStringLiteral("viewer-html-without-mail-view")));
    }

    // The form as a new message, as a reply with its quote, as a forward with files, and the
    // alert of a send that failed.
    void compose_data() { themes_data(); }

    // Takes one session through its forms in a single window, closing each before the next is
    // opened. Reply and forward work on the open conversation, so the mail is opened before either
    // of them.
    void compose()
    {
        QFETCH(QString, theme);
        auto view = open(theme);
        ComposeSession &compose = view->compose();

        compose.openNewCompose(false);
        QTRY_VERIFY(shown(view->item(QStringLiteral("standaloneCompose"))));
        // Subject, body and one good address are filled in, which leaves the recipient without a
        // domain as the reason to refuse sending: one bad address among good ones is enough.
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("ana@example.org"), QStringLiteral("not-an-address@")}},
                                  {QStringLiteral("subject"), QStringLiteral("Friday planning")},
                                  {QStringLiteral("body"), QStringLiteral("Hi Ana,\nshall we meet at ten?")}});
        QVERIFY(!compose.form()->canSend());
        QVERIFY(view->screenshot(QStringLiteral("compose-new-") + theme));
        compose.closeCompose();

        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Re: Contract renewal - final terms"))));
        compose.openReply(QStringLiteral("reply"));
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QVERIFY(view->screenshot(QStringLiteral("compose-reply-") + theme));

        compose.closeCompose();
        compose.openForward();
        QCOMPARE(compose.mode(), QStringLiteral("forward"));
        // The form is handed a file URL, so the directory is kept until the end of the test, past
        // the attempt to send.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("agenda.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1. Venue\n2. Budget\n");
        // Closing writes out the buffered bytes, so the form finds the complete file.
        file.close();
        compose.form()->addFiles({QUrl::fromLocalFile(path)});
        compose.form()->populate({{QStringLiteral("to"), QStringList{QStringLiteral("omar@example.org")}}});
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QVERIFY(view->screenshot(QStringLiteral("compose-forward-") + theme));

        // The forward carries a file, hence the path for sending with attachments. The fault is
        // used up by one request, and its message has to come back word for word in the alert
        // below.
        QVERIFY(m_sandbox->addFault({{"path", "/emails/send-with-attachments"}, {"status", 502}, {"message", "The mail server did not answer"}, {"times", 1}}) > 0);
        awaitTask(compose.sendEmailTask(false));
        QQuickItem *alert = nullptr;
        QTRY_VERIFY(shown(alert = view->item(QStringLiteral("sendFailureText"))));
        QCOMPARE(alert->property("text").toString(), QStringLiteral("Failed to send email: The mail server did not answer"));
        // A failed send must leave the form open, or the user would lose what was written.
        QVERIFY(compose.shown());
        QVERIFY(view->screenshot(QStringLiteral("compose-failed-send-") + theme));
    }

    // A click on the card of a thread with a saved answer shows every message of it, the one
    // being answered with its files too, and the positions count the draft; the same when
    // the draft is opened from Drafts.
    void draftThreadShowsTheAnsweredMessage()
    {
        auto view = open(QStringLiteral("light"));
        // Serves only to learn the thread's id; the messages and the draft are then told apart
        // from the thread's own rows.
        const QJsonObject newest = view->row(QStringLiteral("subject"), QStringLiteral("Re: Spring offsite: venue, budget and brief"));
        const QString threadId = newest.value(QStringLiteral("thread_id")).toString();
        QStringList messages;
        QString draftId;
        for (const QJsonValue &value : view->services->emailRows(QStringLiteral("thread_id"), threadId, QStringLiteral("*"))) {
            if (value.toObject().value(QStringLiteral("is_draft")).toBool())
                draftId = value.toObject().value(QStringLiteral("id")).toString();
            else
                messages << value.toObject().value(QStringLiteral("id")).toString();
        }
        // Three received messages and one draft make the total of 4 that the positions below are
        // checked against.
        QCOMPARE(messages.size(), 3);
        QVERIFY(!draftId.isEmpty());
        const data::Email *card = nullptr;
        // Drafts are skipped because the first half has to start from a received message's card.
        // The search does not stop at a hit, so with several cards of the thread the last one
        // found is used.
        for (BoardColumn *column : view->board->contents().allColumns()) {
            for (const data::Email &email : column->cards()->rows()) {
                if (email.threadId == threadId && !email.isDraft)
                    card = &email;
            }
        }
        QVERIFY(card);
        const QString cardId = card->id;
        QQuickItem *cardItem = nullptr;
        QTRY_VERIFY(shown(cardItem = view->item(QStringLiteral("card_") + cardId)));
        QTRY_VERIFY(view->board->drag()->hasGrid(card->boardId));

        // Returns a bool instead of using QVERIFY, so that it can be polled while the entries are
        // still being built. It is used for both ways into the thread, which must end in the same
        // view.
        const auto wholeThreadShows = [&] {
            for (const QString &id : std::as_const(messages)) {
                if (!view->item(QStringLiteral("entry:") + id))
                    return false;
            }
            const ThreadEntryModel &entries = *view->conversation().entries();
            QStringList positions;
            for (int row = 0; row < entries.rowCount(); ++row)
                positions << entries.data(entries.index(row), ThreadEntryModel::PositionRole).toString();
            // The draft counts in the total but has no entry of its own, as it is shown in the
            // form: three rows, numbered out of four. Comparing the whole list also catches an
            // extra, missing or misplaced row.
            return positions == QStringList{"(1/4)", "(2/4)", "(3/4)"} && view->item(QStringLiteral("attachment:main-room.png"))
                   && view->item(QStringLiteral("attachment:offsite-brief.pdf"));
        };
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(cardItem));
        // A received message was clicked, yet the form must be editing the saved answer, not
        // starting a new one.
        QTRY_COMPARE(view->compose().editingDraftId(), draftId);
        QTRY_VERIFY(shown(view->item(QStringLiteral("embeddedCompose"))));
        QTRY_VERIFY(wholeThreadShows());
        QVERIFY(view->screenshot(QStringLiteral("viewer-draft-whole-thread")));

        // Both the mail and the form are closed before the second half. Otherwise its checks could
        // pass at once on what the first click left behind.
        view->board->panels()->closeEmail();
        QTRY_VERIFY(!view->conversation().isOpen());
        view->compose().closeCompose();
        // The draft brought its column along.
        QVERIFY(view->board->systemColumns()->showDrafts());
        QQuickItem *draftCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shown(draftCard = view->item(QStringLiteral("card_") + draftId)), 10000);
        // The drag keeps a grid for each board id, so having one for the first card's board says
        // nothing about the Drafts column, and the wait is repeated for it.
        QTRY_VERIFY(view->board->drag()->hasGrid(view->board->columnBySlug(column_kind::kDrafts)->boardId()));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(draftCard));
        QTRY_COMPARE(view->compose().editingDraftId(), draftId);
        QTRY_VERIFY(wholeThreadShows());
    }

    // A conversation that cannot be read says so beside the open e-mail, and "Try again"
    // brings the whole of it.
    void unreadableThreadSaysSoAndTriesAgain()
    {
        auto view = open(QStringLiteral("light"));
        const QJsonObject row = view->row(QStringLiteral("subject"), QStringLiteral("Spring offsite: venue, budget and brief"));
        // Injected after row() has done its own reading, which could otherwise use up the single
        // failure. As it strikes once, "Try again" needs nothing to be cleared first.
        QVERIFY(m_sandbox->addFault({{"path", "/rest/v1/emails"}, {"method", "GET"}, {"status", 503}, {"times", 1}}) > 0);
        // True is expected here in spite of the failure, since open() waits only for loading to
        // end.
        QVERIFY(view->open(row));
        QVERIFY(view->conversation().threadFailed());
        QQuickItem *notice = nullptr;
        QTRY_VERIFY(shown(notice = view->item(QStringLiteral("threadFailed"))));
        // The mail that was opened stays readable on its own when the rest of its thread cannot be
        // fetched.
        QCOMPARE(view->conversation().entries()->rowCount(), 1);
        QVERIFY(view->screenshot(QStringLiteral("viewer-thread-failed")));

        QQuickItem *button = findItem(notice, QStringLiteral("threadTryAgain"));
        QVERIFY(shown(button));
        QTest::mouseMove(view->window, centreOf(button, {0, -20}));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(button));
        // The failure mark may go as soon as the new attempt starts, so the end of loading is
        // awaited too before the entries are counted.
        QTRY_VERIFY(!view->conversation().threadFailed() && !view->conversation().loadingThread());
        QVERIFY(view->conversation().entries()->rowCount() > 1);
        QTRY_VERIFY(!shown(view->item(QStringLiteral("threadFailed"))));
    }

    // A 20 MB text body: the window keeps answering while it is read and shown, its first
    // screen is up soon after the thread is in, and the whole of it is offered.
    void hugeTextBodyOpensWithoutFreezing()
    {
        // Does not use open(), because the mails have to be delivered between sign-in and show:
        // delivery needs the new user's address, and the board should find them when it first
        // loads. The "empty" mailbox keeps other mail out of the timing.
        auto view = std::make_unique<View>(*m_sandbox);
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        QString error;
        QVERIFY2(view->signInNewUser(QStringLiteral("empty"), &error), qPrintable(error));
        const QString line = QStringLiteral("%1 a line of a very long log that a server mailed to its admin\n");
        QString text;
        text.reserve(20 * 1024 * 1024);
        // Each line is 69 characters, the number padded to eight digits, so the loop ends after
        // 303,936 lines, 64 characters past the 20 MiB mark. The first line starts with 00000000,
        // which the check on the first screen relies on.
        for (int n = 0; text.size() < 20 * 1024 * 1024; ++n)
            text += line.arg(n, 8, 10, QLatin1Char('0'));
        int status = 0;
        m_sandbox->request("POST", QStringLiteral("/__sandbox/deliver"),
                           {{"email", view->services->email}, {"from_email", "cron@example.com"},
                            {"subject", "Nightly log"}, {"body_text", text}}, &status);
        QCOMPARE(status, 201);
        m_sandbox->request("POST", QStringLiteral("/__sandbox/deliver"),
                           {{"email", view->services->email}, {"from_email", "ann@example.com"},
                            {"subject", "Short note"}, {"body_text", "See you at ten."}}, &status);
        QCOMPARE(status, 201);
        QVERIFY2(view->show(QSize(1400, 860), &error) && view->waitUntilReady(30000, &error), qPrintable(error));

        // Searches the cards the board has loaded, unlike row(), since the long mail is opened by
        // clicking its card. Gives an empty string when no card has the subject.
        const auto idOf = [&](const QString &subject) {
            for (BoardColumn *column : view->board->contents().allColumns()) {
                for (const data::Email &email : column->cards()->rows()) {
                    if (email.subject == subject)
                        return email.id;
                }
            }
            return QString();
        };
        const QString id = idOf(QStringLiteral("Nightly log"));
        QVERIFY(!id.isEmpty());
        // A short mail first: the mail views' engine is loaded with the first one opened.
        QVERIFY(view->open(view->row(QStringLiteral("id"), idOf(QStringLiteral("Short note")))));
        QTRY_VERIFY(shown(view->item(QStringLiteral("textBody"))));
        QQuickItem *card = nullptr;
        QTRY_VERIFY(shown(card = view->item(QStringLiteral("card_") + id)));

        // Made only after the short mail is up, so the cost of loading the engine is not counted
        // as a stall.
        testing::EventLoopGaps gaps;
        QElapsedTimer sinceClick;
        QTest::mouseMove(view->window, centreOf(card, {0, 10}));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(card));
        // Started when the click has been delivered. The time until the thread is in is only
        // logged; the limits below are on the first screen and on the stalls.
        sinceClick.start();
        QTRY_VERIFY_WITH_TIMEOUT(view->conversation().emailId() == id && !view->conversation().loadingThread(), 20000);
        const qint64 threadIn = sinceClick.elapsed();
        const qint64 stallWhileReading = gaps.longestMs();
        QElapsedTimer sinceThread;
        sinceThread.start();
        QQuickItem *body = nullptr;
        QTRY_VERIFY(shown(body = view->item(QStringLiteral("textBody"))));
        QVERIFY(body->property("text").toString().startsWith(QStringLiteral("00000000 a line")));
        QVERIFY(QTest::qWaitForWindowExposed(view->window));
        // Painted: a frame was drawn with the text in it.
        QSignalSpy swapped(view->window, &QQuickWindow::frameSwapped);
        // A window with nothing to change draws no frames, so one is asked for. The spy already
        // exists by then and cannot miss the swap.
        view->window->update();
        QVERIFY(swapped.wait(5000));
        const qint64 firstScreen = sinceThread.elapsed();
        qInfo("20 MB text body: thread in after %lld ms (longest stall %lld ms), first screen %lld ms later, "
              "longest stall %lld ms", threadIn, stallWhileReading, firstScreen, gaps.longestMs());
        // Counted from the moment the thread was in, not from the click. The factor stretches the
        // limit for slower builds: at 3, for instance, 900 ms would pass.
        QVERIFY2(firstScreen <= 300 * testing::kBuildSlowdown, qPrintable(QString::number(firstScreen)));
        QVERIFY2(gaps.longestMs() <= 100 * testing::kBuildSlowdown, qPrintable(QString::number(gaps.longestMs())));
        // Only a first part is laid out in this item: at most 16,384 characters, about 237 of the
        // 69-character lines. This bound is what keeps the first screen quick.
        QVERIFY(body->property("text").toString().size() <= 16 * 1024);

        // The rest, on request, in the view that lays it out off the interface thread.
        QQuickItem *whole = nullptr;
        QTRY_VERIFY(shown(whole = view->item(QStringLiteral("wholeMessage:") + id)));
        // Scrolled into sight below the first part, then pressed as a person would.
        QQuickItem *flickable = view->item(QStringLiteral("threadEntries"));
        QVERIFY(flickable);
        auto *content = flickable->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        // Measured in the content's coordinates, which do not shift with scrolling, so it can be
        // turned directly into a contentY.
        const qreal top = whole->mapToItem(content, QPointF(0, 0)).y();
        // Puts the button's top at half the height of the view: with top 5000 and height 800,
        // contentY becomes 4600 and the button sits at 400. Near the start the result would be
        // negative and is held at 0.
        flickable->setProperty("contentY", std::max(0.0, top - flickable->height() / 2));
        const qreal bottom = flickable->mapFromItem(whole, QPointF(0, whole->height())).y();
        // Now measured against the visible area. A button outside it could not receive the click,
        // and the test would fail later for a less obvious reason.
        QVERIFY(bottom > 0 && bottom <= flickable->height());
        QVERIFY(view->screenshot(QStringLiteral("viewer-long-text-first-part")));
        QTest::mouseMove(view->window, centreOf(whole, {0, -20}));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(whole));
        QQuickItem *html = nullptr;
        QElapsedTimer sinceWhole;
        sinceWhole.start();
        // The item does not exist until the press has taken effect, so the pointer is tested
        // before it is used.
        QTRY_VERIFY_WITH_TIMEOUT((html = view->item(QStringLiteral("htmlBody"))) && html->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(html->property("ready").toBool(), 60000);
        qInfo("The whole 20 MB text laid out in %lld ms", sinceWhole.elapsed());
        // The full view replaces the first part and its button; the text must not be shown twice.
        QVERIFY(!shown(view->item(QStringLiteral("textBody"))));
        QVERIFY(!shown(view->item(QStringLiteral("wholeMessage:") + id)));
        // The first report may still be the previous document's size; the view grows to the
        // whole text with the reports that follow.
        QTRY_VERIFY_WITH_TIMEOUT(html->property("contentHeight").toReal() > 100000, 30000);
    }

    // A click on an attachment saves it in the downloads folder, made when missing, and says
    // where; a second click keeps the first file and saves beside it; a folder that cannot be
    // made is named in the notice. What lands on disk is checked.
    void attachmentSavesToDownloads()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Points the download folder into an empty temporary home, before the window is made, so
        // the test does not write to the real one. XDG_CONFIG_HOME is removed as well, because a
        // user-dirs.dirs file found through it can name another download folder.
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        // Declared after the temporary home and before the view, so it runs once the window is
        // gone and while the directory still exists. An empty old XDG_CONFIG_HOME is left unset.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (!oldConfig.isEmpty())
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        const QString downloads = QDir(home.path()).filePath(QStringLiteral("Downloads"));
        // The folder must be missing at the start, or finding the file later would not prove that
        // saving makes it.
        QVERIFY(!QFileInfo::exists(downloads));

        auto view = open(QStringLiteral("light"));
        QVERIFY(view->open(view->row(QStringLiteral("subject"), QStringLiteral("Spring offsite: venue, budget and brief"))));
        QQuickItem *button = nullptr;
        QTRY_VERIFY(shown(button = view->item(QStringLiteral("attachment:offsite-brief.pdf"))));
        // Scrolled into sight, then pressed as a person would.
        QQuickItem *flickable = view->item(QStringLiteral("threadEntries"));
        QVERIFY(flickable);
        auto *content = flickable->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        // The entries are laid out again as the thread's marks change: found anew each time.
        const auto click = [&] {
            // A check that fails in here leaves only the lambda: the failure is recorded, and the
            // test goes on after click().
            QTRY_VERIFY(shown(button = view->item(QStringLiteral("attachment:offsite-brief.pdf"))));
            const qreal top = button->mapToItem(content, QPointF(0, 0)).y();
            flickable->setProperty("contentY", std::max(0.0, top - flickable->height() / 2));
            const qreal bottom = flickable->mapFromItem(button, QPointF(0, button->height())).y();
            QVERIFY(bottom > 0 && bottom <= flickable->height());
            QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(button));
        };
        // The notice exists before anything is saved and is only hidden, so one lookup serves all
        // three clicks.
        QQuickItem *notice = view->item(QStringLiteral("downloadNotice"));
        QVERIFY(notice);
        QQuickItem *noticeText = notice->childItems().value(0);
        QVERIFY(noticeText);

        click();
        const QString first = QDir(downloads).filePath(QStringLiteral("offsite-brief.pdf"));
        QTRY_VERIFY(shown(notice));
        QTRY_COMPARE(noticeText->property("text").toString(), QStringLiteral("Saved to %1").arg(first));
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exact size and the PDF signature show that the attachment's bytes arrived whole, not
        // just that a file of that name was made.
        QCOMPARE(file.size(), 726);
        QVERIFY(file.read(5) == "%PDF-");
        file.close();
        QVERIFY(view->screenshot(QStringLiteral("viewer-attachment-saved")));

        // An empty file takes the place of the saved one, so size tells them apart afterwards: the
        // second save must give 726 bytes under the new name and leave the first at 0.
        QVERIFY(QFile::remove(first) && QFile(first).open(QIODevice::WriteOnly));   // the user's own file now
        click();
        const QString second = QDir(downloads).filePath(QStringLiteral("offsite-brief (2).pdf"));
        // The notice may still be up from the first save, so its text is awaited and not its
        // appearance.
        QTRY_COMPARE(noticeText->property("text").toString(), QStringLiteral("Saved to %1").arg(second));
        QCOMPARE(QFileInfo(second).size(), 726);
        QCOMPARE(QFileInfo(first).size(), 0);

        // A file where the folder should be: nothing is saved, and the notice says why.
        QVERIFY(QDir(downloads).removeRecursively());
        QFile blocker(downloads);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        click();
        // Awaited before the text is read: the earlier "Saved to" message contains the same folder
        // path and would satisfy the next check by itself.
        QTRY_VERIFY(notice->property("failed").toBool());
        QVERIFY(noticeText->property("text").toString().contains(downloads));
        // The file in the way belongs to the user and must not be replaced by a folder.
        QVERIFY(QFileInfo(downloads).isFile());
    }
};

// Qt WebEngine must be prepared before the application object, as the program's main() does.
static int runTests(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    QGuiApplication app(argc, argv);
    TestViewerView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
TARVEXA_TEST_ENTRY(runTests)

#include "test_viewer_view.moc"
