/*
 * Runs the chat panel inside a complete board window, against a sandbox backend that is started
 * once and shared by the tests. Each test gets its own window from open(), which registers the
 * panels, signs in a new user and waits until the board is ready; the chat appears, and begins to
 * connect, only after toggleChat(). What needs the model has to wait for connected() first. The
 * suggestion tests write their rows straight into the backend's tables and then have the chat read
 * the user's state again, which leads to the marks on the board. The sandbox's latency is shared
 * state too, raised to hold a turn open and set back after each test.
 */
#include "board_services.h"

#include "board/column_kind.h"
#include "chat/board_chat.h"
#include "compose/compose_form.h"
#include "compose/compose_session.h"
#include "chat/chat_message_model.h"
#include "chat/gemini_chat_panel.h"
#include "chat/loading_phrase.h"
#include "fixtures/board_window.h"
#include "fixtures/english_texts.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "frame/pending_agent_message.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "inbox/card_marks.h"
#include "inbox/system_columns.h"
#include "services/data/table_query.h"
#include "suggestions/suggestion_manager.h"
#include "themes/theme_store.h"
#include "viewer/open_conversation.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

// Whether an animation of the board row's scroll position is running.
bool rowGliding(const QQuickItem *row)
{
    // The animation types are private to Qt Quick, so they are recognised by class name;
    // inherits() also accepts subclasses such as a number animation. An animation of another
    // property, or one that exists but rests, does not count.
    const QList<QObject *> parts = row->findChildren<QObject *>();
    return std::any_of(parts.cbegin(), parts.cend(), [](const QObject *part) {
        return part->inherits("QQuickPropertyAnimation") && part->property("property").toString() == u"contentX"
               && part->property("running").toBool();
    });
}

// Key by key as a keyboard sends it: a capital letter comes with Shift held.
void typeText(QWindow *window, const char *text)
{
    // In "Find" the F goes out with Shift and the other letters without, so a shortcut that
    // listens for a bare or a shifted F would be hit just as by a real keyboard. The text must be
    // Latin-1, one byte to a key.
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c, QChar::fromLatin1(*c).isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

} // namespace

class TestChatView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    // The board as the program builds it, with the chat registered the same way.
    struct View : BoardWindow
    {
        using BoardWindow::BoardWindow;

        // Dereferenced without a check, so it may be called only on a board whose panels had the
        // "chat" controller registered, as open() does.
        GeminiChatPanel &chat() const { return *qobject_cast<GeminiChatPanel *>(board->panels()->controller(QStringLiteral("chat"))); }
        ComposeSession &compose() const
        {
            // The session belongs to the "conversation" controller, so that one has to be
            // registered as well, even in a test that never opens a conversation.
            return *qobject_cast<OpenConversation *>(board->panels()->controller(QStringLiteral("conversation")))->compose();
        }
    };

    // keyGiven: whether the model key is configured when the chat connects; read on every
    // connection, as the program does.
    std::unique_ptr<View> open(QSize size, const QStringList &hiddenBoards = {},
                               std::shared_ptr<bool> keyGiven = std::make_shared<bool>(true),
                               const std::string &refusal = "No API key for the chat model.")
    {
        // Panels and controllers are registered before show(), so that the board finds them when
        // it is built.
        auto view = std::make_unique<View>(*m_sandbox);
        // Captured by value in the lambdas below, since they are called long after this function
        // has returned.
        agent::ModelSettings settings;
        settings.baseUrl = m_sandbox->chatModelUrl();
        settings.apiKey = m_sandbox->config().value(QStringLiteral("chat_model_api_key")).toString();
        // The viewer as the program registers it: it owns compose and its window-wide shortcut.
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        view->panels->add(QStringLiteral("chat"), QUrl(QStringLiteral("qrc:/Tarvexa/Chat/qml/ChatSlot.qml")));
        // The flag is captured as a shared pointer, not as its value: the test keeps the other
        // reference and can flip it between two connections.
        view->panels->addController(QStringLiteral("chat"), [settings, keyGiven, refusal](BoardAccess &board) -> QObject * {
            return createBoardChat(board, [settings, keyGiven, refusal]() -> QCoro::Task<agent::ModelSettings> {
                // Thrown inside a coroutine, the exception is kept in the task and reaches the
                // chat when it awaits the settings, not when it asks for them. The body has no
                // co_await, so it is finished by the time the call returns and does not need the
                // lambda's captures afterwards.
                if (!*keyGiven)
                    throw std::runtime_error(refusal);
                co_return settings;
            });
        });
        // Owned by the services, so that it outlives the page that binds to it.
        view->services->app.agentMessages = new PendingAgentMessage(&view->services->app);
        // Setup failures end the program through qFatal: QVERIFY returns without a value, which a
        // function that must return a view cannot do.
        QString error;
        if (!view->signInNewUser(QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        // After the sign-in, as the choice is stored for that user, and before show(), so that the
        // window starts with the columns the test asked for.
        if (!hiddenBoards.isEmpty())
            view->services->hideBoards(hiddenBoards);
        // Waiting starts only if showing succeeded, so the message is that of the first step that
        // failed. The board gets 30 seconds.
        if (!view->show(size, &error) || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        return view;
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded;
        // later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        // When this fails, Qt Test runs none of the test functions, so they may all take a running
        // sandbox for granted.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    // Runs after a failed test too. A check that fails in the middle of conversation() leaves the
    // function before its own reset, and the tests after it would run against a slowed backend.
    void cleanup() { m_sandbox->setLatency(0); }

    // Where the chat sits: at the row's end beside at most four columns, over the right edge
    // beside more, a bottom sheet with a minimise button when narrow.
    void placements_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("hiddenBoards");
        QTest::addColumn<QString>("placement");
        QTest::addColumn<qreal>("width");
        // A chat in the row takes a fifth of 1584, which is the window's 1600 less 16: 316.8. The
        // other two rows have fixed expectations: 320 over the columns, and the full window width
        // of 420 for the sheet.
        QTest::newRow("beside few columns") << QSize(1600, 860) << QStringList{"projects", "receipts"} << "column" << 1584 * 0.2;
        QTest::newRow("over many columns") << QSize(1400, 860) << QStringList() << "fixed" << 320.0;
        QTest::newRow("narrow sheet") << QSize(420, 800) << QStringList() << "sheet" << 420.0;
    }
    void placements()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, hiddenBoards);
        QFETCH(QString, placement);
        QFETCH(qreal, width);
        auto view = open(size, hiddenBoards);
        if (placement == QLatin1String("fixed")) {
            // More columns than fit beside the chat.
            for (const char *slug : {"complete", "sent", "spam"})
                view->board->systemColumns()->toggle(QLatin1String(slug));
            // With four columns or fewer the chat would sit beside them and the "fixed" row would
            // test the wrong placement.
            QTRY_VERIFY(view->board->shownColumns().size() > 4);
            // Each shown system column glides the row to itself once read; let those settle.
            QTRY_VERIFY(std::all_of(view->board->shownColumns().cbegin(), view->board->shownColumns().cend(),
                                    [](const BoardColumn *column) { return column->pageIndex() >= 0; }));
            // The glides start from the event loop; the row rests once none of them runs.
            QCoreApplication::processEvents();
            // A glide still under way would move the row after the chat has scrolled it, and the
            // check of the right end below would see the wrong position.
            QTRY_VERIFY(!rowGliding(view->item(QStringLiteral("boardRow"))));
        }
        view->board->panels()->toggleChat();
        QQuickItem *panel = nullptr;
        // The item is looked up anew at each try, because it need not exist yet right after the
        // toggle; once this passes, panel points at the one that shows.
        QTRY_VERIFY(shown(panel = view->item(QStringLiteral("chatPanel"))));
        QCOMPARE(view->board->panels()->chatPlacement(), placement);
        QCOMPARE(panel->width(), width);
        const QPointF topRight = panel->mapToScene(QPointF(panel->width(), 0));
        QVERIFY(topRight.x() <= size.width());
        QCOMPARE(shown(view->item(QStringLiteral("minimizeChatButton"))), placement == QLatin1String("sheet"));
        if (placement == QLatin1String("sheet")) {
            // The sheet is the lower half of the window: at a height of 800 it starts at 400 and
            // is 400 high.
            QCOMPARE(topRight.y(), qreal(size.height()) / 2);
            QCOMPARE(panel->height(), qreal(size.height()) / 2);
            // Minimising takes the panel off the screen but keeps the chat open, so both states
            // are checked: nothing shows, yet isOpen() holds.
            view->chat().minimize();
            QVERIFY(view->board->panels()->chatMinimized());
            QTRY_VERIFY(!shown(view->item(QStringLiteral("chatPanel"))));
            QVERIFY(view->chat().isOpen()); // minimised, not closed
        } else if (placement == QLatin1String("column")) {
            // The columns stand edge to edge from 8 on, so the sum of their widths gives the
            // chat's left edge. Two columns of 300, say, would put it at 608.
            qreal columns = 0;
            for (const BoardColumn *column : view->board->shownColumns())
                columns += column->width();
            QTRY_COMPARE(panel->mapToScene(QPointF(0, 0)).x(), 8 + columns); // right after the last column
        } else if (placement == QLatin1String("fixed")) {
            // The panel runs from 75 down to 20 above the window's lower edge, so from 75 to 840
            // in a window 860 high. The row's padding of 332 is the panel's 320 and 12 more, which
            // lets the last column be scrolled clear of the chat.
            QCOMPARE(topRight.y(), 75.0);
            QCOMPARE(panel->mapToScene(QPointF(0, panel->height())).y(), qreal(size.height() - 20));
            QCOMPARE(view->board->rowRightPadding(), 332.0);
        }
        // A sheet covers the bottom and not the right edge, so nothing is asked of the row's
        // position there.
        if (placement != QLatin1String("sheet")) {
            // The row ends up scrolled to its right end, past the columns the chat covers.
            QQuickItem *row = view->item(QStringLiteral("columnList"));
            // The furthest the row can scroll. With an origin of 0, a content of 1800, a margin of
            // 332 and a width of 1384 it is 748; content of 1000 in a width of 1584 would give a
            // negative number, and the origin is taken instead.
            auto end = [row] {
                return std::max(row->property("originX").toReal(),
                                row->property("originX").toReal() + row->property("contentWidth").toReal()
                                    + row->property("rightMargin").toReal() - row->width());
            };
            // Both sides are read again at each try, as the content width and margin may still
            // change while the row is being laid out.
            QTRY_COMPARE(row->property("contentX").toReal(), end());
            // Makes sure the comparison above proved something: if all the columns fitted, the end
            // would equal the origin and a row that never moved would pass.
            if (placement == QLatin1String("fixed"))
                QVERIFY(end() > row->property("originX").toReal());
        }
    }

    // The empty conversation, a turn under way with its phrase, the answer with a finished
    // action's badge and the suggestion's buttons, and the board marking the suggestion's cards.
    void conversation()
    {
        auto view = open(QSize(1400, 860));
        view->board->panels()->toggleChat();
        // The tool count in the line below is compared once the connection stands, not before.
        QTRY_VERIFY(view->chat().connected());
        QQuickItem *line = nullptr;
        QTRY_VERIFY(shown(line = view->item(QStringLiteral("connectedLine"))));
        QCOMPARE(line->property("text").toString(), QStringLiteral("● Connected (%1 tools)").arg(view->chat().toolCount()));
        QVERIFY(shown(view->item(QStringLiteral("emptyState"))));
        QVERIFY(view->screenshot(QStringLiteral("chat-empty")));

        // Typing: Shift+Enter is a new line, Enter sends.
        QQuickItem *input = view->item(QStringLiteral("chatInput"));
        // Key events sent to the window go to the item with the active focus, so the field must
        // have it before anything is typed.
        input->forceActiveFocus();
        typeText(view->window, "Search my emails");
        QTest::keyClick(view->window, Qt::Key_Return, Qt::ShiftModifier);
        typeText(view->window, "for invoices");
        QCOMPARE(view->chat().input(), QStringLiteral("Search my emails\nfor invoices"));
        // Raised just before sending, so that the turn lasts long enough for the loading state and
        // the tool's phrase to be caught; at full speed the answer could be there before the first
        // look.
        m_sandbox->setLatency(700);
        QTest::keyClick(view->window, Qt::Key_Return);
        QTRY_VERIFY(view->chat().loading());
        // The field is emptied as the message goes out, not when the answer arrives.
        QVERIFY(view->chat().input().isEmpty());
        // The phrase names a tool only once the turn has reached a tool call, which comes later
        // than loading(); hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(!view->chat().phrase()->tool().isEmpty(), 15000);
        QQuickItem *phrase = view->item(QStringLiteral("loadingPhrase"));
        QVERIFY(shown(phrase));
        QCOMPARE(phrase->property("text").toString(), view->chat().phrase()->text());
        QVERIFY(view->screenshot(QStringLiteral("chat-mid-turn")));
        // The rest of the turn and the table writes below need no delay.
        m_sandbox->setLatency(0);
        QTRY_VERIFY_WITH_TIMEOUT(view->chat().idle(), 30000);
        QQuickItem *badge = nullptr;
        QTRY_VERIFY(shown(badge = view->item(QStringLiteral("completedBadge"))));
        QCOMPARE(badge->property("text").toString(), QStringLiteral("✓ Search complete"));

        // A suggestion in focus with its buttons, as the backend leaves it.
        data::TableQuery newest(QStringLiteral("emails"));
        const BoardColumn *fresh = view->board->columnBySlug(column_kind::kNew);
        // The suggestion is given two cards, so the column must have them before their ids are
        // read.
        QVERIFY(fresh && fresh->cards()->rows().size() >= 2);
        const QString first = fresh->cards()->rows().at(0).id;
        const QString second = fresh->cards()->rows().at(1).id;
        // The rows depend on each other: the suggestion comes first, as its id goes into the links
        // to the emails and into the user's state.
        QJsonObject suggestion;
        suggestion.insert(QStringLiteral("user_id"), view->services->email);
        suggestion.insert(QStringLiteral("status"), QStringLiteral("pending"));
        suggestion.insert(QStringLiteral("tool_calls"), QJsonDocument::fromJson(R"([{"tool":"move_emails","arguments":{"board_slug":"clients"}}])").array());
        // The insert answers with an array of the rows written; the id of the new suggestion is
        // taken from its first element.
        const QString id = awaitTask(view->services->tables.insert(data::TableQuery(QStringLiteral("suggestions")), suggestion))
                               .at(0).toObject().value(QStringLiteral("id")).toString();
        // One link row for each email, so two rows with the same suggestion id.
        QJsonArray links;
        for (const QString &email : {first, second})
            links.append(QJsonObject{{QStringLiteral("suggestion_id"), id}, {QStringLiteral("email_id"), email}});
        awaitTask(view->services->tables.insert(data::TableQuery(QStringLiteral("suggestion_emails")), links));
        data::TableQuery state(QStringLiteral("user_states"));
        // Confines the update to the state of the user signed in for this window.
        state.eq(QStringLiteral("user_id"), view->services->email);
        QJsonObject focus;
        focus.insert(QStringLiteral("focused_suggestion_id"), id);
        // The ids come back in the object names of the buttons: "accept" becomes
        // suggestionButton_accept, which is how the checks below find them.
        focus.insert(QStringLiteral("action_buttons"), QJsonDocument::fromJson(R"([{"id":"accept","label":"Move them"},{"id":"reject","label":"Skip"}])").array());
        awaitTask(view->services->tables.update(state, focus));
        // The rows were written past the chat, so it is told to read the user's state again.
        view->chat().suggestions()->refreshUserState();
        QTRY_VERIFY(shown(view->item(QStringLiteral("suggestionButton_accept"))));
        QVERIFY(shown(view->item(QStringLiteral("suggestionButton_reject"))));
        QTRY_VERIFY(view->board->marks()->markingMode());
        QVERIFY(view->screenshot(QStringLiteral("chat-answered")));
        QVERIFY(view->screenshot(QStringLiteral("board-marking")));

        // Closing the chat takes every mark off the board.
        view->board->panels()->toggleChat();
        QTRY_VERIFY(!view->board->marks()->markingMode());
    }

    // What is typed into the chat stays in the chat: a capital F is a letter, and the
    // compose shortcut (Ctrl+Shift+F) waits while a text field has the focus.
    void typingInTheChatNeverOpensCompose()
    {
        auto view = open(QSize(1400, 860));
        view->board->panels()->toggleChat();
        QTRY_VERIFY(view->chat().connected());
        QQuickItem *input = nullptr;
        QTRY_VERIFY(shown(input = view->item(QStringLiteral("chatInput"))));
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());

        // Both capitals go out as Shift+F, one modifier short of the compose shortcut. The field
        // must get them as letters.
        typeText(view->window, "Find Fredrik");
        QCOMPARE(view->chat().input(), QStringLiteral("Find Fredrik"));
        QTest::keyClick(view->window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // Checked at once, without a retry: a retry would pass on its first look and say no more
        // than this does.
        QVERIFY(!view->compose().shown());
        QVERIFY(input->hasActiveFocus());

        // Away from any text field the shortcut opens a new message with the agent; a capital
        // F there is still nothing.
        input->setFocus(false);
        QTRY_VERIFY(!input->hasActiveFocus());
        // Losing the focus in the chat may hand it to another item. Were that a text input, the
        // shortcut would be held back there as well and the checks below would fail for the wrong
        // reason.
        QVERIFY(!view->window->activeFocusItem() || !view->window->activeFocusItem()->inherits("QQuickTextInput"));
        QTest::keyClick(view->window, Qt::Key_F, Qt::ShiftModifier);
        QVERIFY(!view->compose().shown());
        QTest::keyClick(view->window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(view->compose().shown());
        QCOMPARE(view->compose().mode(), QStringLiteral("new"));
        // The new message opens with the agent's span already begun, as the shortcut would do
        // inside the body.
        QVERIFY(view->compose().form()->extendMode());
        QCOMPARE(view->chat().input(), QStringLiteral("Find Fredrik"));

        // The header's new-email button names these keys, in either language.
        const QString keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F).toString(QKeySequence::PortableText);
        // The portable form spells the keys "Ctrl+Shift+F" whatever the language or platform.
        QQuickItem *write = view->item(QStringLiteral("newEmail"));
        QVERIFY(write);
        for (const char *locale : {"en", "sv"}) {
            view->services->catalog.setLocale(QString::fromLatin1(locale));
            // Only the ending is compared, as the words before it change with the language. The
            // title follows the new locale a moment later, so it is retried.
            QTRY_VERIFY2(write->property("title").toString().endsWith(QStringLiteral("(%1)").arg(keys)),
                         qPrintable(write->property("title").toString()));
        }
    }

    void connectionErrorOffersRetry_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shownText");
        QTest::newRow("with its reason") << "en" << "No API key for the chat model." << "No API key for the chat model.";
        // An empty reason stands for an error that says nothing; the expected text is then the
        // catalog's own sentence, here in Swedish.
        QTest::newRow("without one, in Swedish") << "sv" << "" << "Kunde inte ansluta till Gemini";
    }

    // A connection that fails shows the warning with its reason, or a sentence of the interface
    // language when it gives none, and Retry; Retry connects anew.
    void connectionErrorOffersRetry()
    {
        QFETCH(QString, locale);
        QFETCH(QString, reason);
        QFETCH(QString, shownText);
        // Starts without a key, so the first connection throws the given reason; the test keeps
        // this reference to supply the key later.
        auto keyGiven = std::make_shared<bool>(false);
        auto view = open(QSize(1400, 860), {}, keyGiven, reason.toStdString());
        // Set before the chat opens, because the failure's sentence is wanted in this language
        // from the first connection.
        view->services->catalog.setLocale(locale);
        view->board->panels()->toggleChat();
        QQuickItem *error = nullptr;
        QTRY_VERIFY(shown(error = view->item(QStringLiteral("errorState"))));
        QVERIFY(!view->chat().connected());
        // The warning stands in place of the empty conversation, not beside it.
        QVERIFY(!shown(view->item(QStringLiteral("emptyState"))));
        QCOMPARE(view->chat().connectionError(), shownText);
        QVERIFY2(EnglishTexts::shownTexts(error).contains(shownText), qPrintable(EnglishTexts::shownTexts(error).join(u'|')));
        QQuickItem *retry = view->item(QStringLiteral("retryButton"));
        QVERIFY(shown(retry));
        *keyGiven = true;
        // The key is there now, and Retry asks for the settings once more, so this connection gets
        // past the throw. A chat that kept its first settings or its first error would stay on the
        // warning.
        QTest::mouseClick(view->window, Qt::LeftButton, {}, retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
        QTRY_VERIFY(view->chat().connected());
        QVERIFY(!shown(view->item(QStringLiteral("errorState"))));
        QTRY_VERIFY(shown(view->item(QStringLiteral("connectedLine"))));
    }

    // A suggestion whose first card lies far down the New column glides that card to the middle
    // of the column; scrolled back to the top, the badge below counts it.
    void markingScrollsToFirstCard()
    {
        auto view = open(QSize(1400, 860));
        const BoardColumn *fresh = view->board->columnBySlug(column_kind::kNew);
        QVERIFY(fresh);
        const auto &rows = fresh->cards()->rows();
        // The target must have enough cards after it for the list to scroll it to the middle; in a
        // shorter list the scroll would stop at the end and the position below would be off.
        QVERIFY2(rows.size() >= 16, "the demo's New column is too short to scroll");
        QQuickItem *column = nullptr;
        QTRY_VERIFY(column = view->item(QStringLiteral("column_new")));
        // Looked up inside the New column, since the name says nothing of which column a list
        // belongs to.
        QQuickItem *cards = findItem(column, QStringLiteral("cardList"));
        QVERIFY(cards);
        // A list's content need not start at 0, so the positions below are all measured from its
        // origin.
        const qreal originY = cards->property("originY").toReal();
        QCOMPARE(cards->property("contentY").toReal(), originY);
        // Counted from 0, so the eleventh card.
        const int target = 10;
        view->board->panels()->toggleChat();
        QTRY_VERIFY(view->chat().connected());

        QJsonObject suggestion;
        suggestion.insert(QStringLiteral("user_id"), view->services->email);
        suggestion.insert(QStringLiteral("status"), QStringLiteral("pending"));
        suggestion.insert(QStringLiteral("tool_calls"), QJsonDocument::fromJson(R"([{"tool":"move_emails","arguments":{"board_slug":"clients"}}])").array());
        const QString id = awaitTask(view->services->tables.insert(data::TableQuery(QStringLiteral("suggestions")), suggestion))
                               .at(0).toObject().value(QStringLiteral("id")).toString();
        const QJsonArray links{QJsonObject{{QStringLiteral("suggestion_id"), id}, {QStringLiteral("email_id"), rows.at(target).id}}};
        awaitTask(view->services->tables.insert(data::TableQuery(QStringLiteral("suggestion_emails")), links));
        data::TableQuery state(QStringLiteral("user_states"));
        state.eq(QStringLiteral("user_id"), view->services->email);
        awaitTask(view->services->tables.update(state, QJsonObject{{QStringLiteral("focused_suggestion_id"), id}}));
        view->chat().suggestions()->refreshUserState();
        QTRY_VERIFY(view->board->marks()->markingMode());

        // With cards 100 high and gaps of 10, say, the pitch is 110, card 10 runs from 1100 to
        // 1200 and its centre is at 1150. In a list 600 high the content then has to be scrolled
        // by 850.
        const qreal pitch = BoardColumn::kCardHeight + BoardColumn::kCardGap;
        const qreal centre = target * pitch + BoardColumn::kCardHeight / 2;
        QTRY_COMPARE(cards->property("contentY").toReal() - originY, centre - cards->height() / 2);
        // The one marked card is in view, so neither badge has anything to count.
        QVERIFY(!shown(findItem(column, QStringLiteral("markedAbove"))));
        QVERIFY(!shown(findItem(column, QStringLiteral("markedBelow"))));
        // Back at the top the card lies below the visible part, which brings up the lower badge
        // with a count of one.
        cards->setProperty("contentY", originY);
        QQuickItem *below = nullptr;
        QTRY_VERIFY(shown(below = findItem(column, QStringLiteral("markedBelow"))));
        QCOMPARE(below->property("text").toString(), QStringLiteral("↓ 1 more marked"));
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so its moc output has to be included after it,
// as is done below; without that the program does not link.
QTEST_MAIN(TestChatView)
#include "test_chat_view.moc"
