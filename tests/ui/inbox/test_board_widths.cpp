#include "board_services.h"

#include "chat/board_chat.h"
#include "chat/gemini_chat_panel.h"
#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "frame/pending_agent_message.h"
#include "htmlview/html_view_engine.h"
#include "i18n/message_catalog.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"
#include "viewer/open_conversation.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

struct Fault
{
    QString where;   // the control's object name (or type) and its place
    bool compose = false;
};

struct Shown
{
    QQuickItem *item = nullptr;
    QRectF seen;
};

QString nameOf(const QQuickItem *item)
{
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName();
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(name, item->property("text").toString().left(24))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

bool inside(const QQuickItem *item, const QString &ancestorName)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->objectName() == ancestorName)
            return true;
    }
    return false;
}

// What a person can press or type into.
bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

qreal shownOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

// Every control that shows must lie whole inside the window and inside whatever clips it,
// except along a direction in which a view scrolls (a card list, the thread): there a control
// may be partly or wholly scrolled away.
void collectFaults(QQuickItem *item, const QRectF &window, QList<Fault> &faults, QList<Shown> &controls)
{
    if (!item->isVisible() || item->opacity() == 0)
        return;
    if (isControl(item) && item->width() > 0 && item->height() > 0 && shownOpacity(item) > 0.05) {
        // A text field's bounds hold all of its text; one that clips shows the text scrolled
        // inside its own box, and that box is what must fit.
        const QRectF rect = item->mapRectToScene(item->clip() ? QRectF(0, 0, item->width(), item->height())
                                                              : item->boundingRect());
        QRectF seen = rect.intersected(window);
        bool scrollsX = false;
        bool scrollsY = false;
        for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            if (at->inherits("QQuickFlickable")) {
                scrollsX |= at->property("contentWidth").toReal() > at->width() + 0.5;
                scrollsY |= at->property("contentHeight").toReal() > at->height() + 0.5;
            }
            if (at->clip())
                seen = seen.intersected(at->mapRectToScene(at->boundingRect()));
        }
        const bool hidden = seen.isEmpty();
        const bool cutX = seen.left() > rect.left() + 0.5 || seen.right() < rect.right() - 0.5;
        const bool cutY = seen.top() > rect.top() + 0.5 || seen.bottom() < rect.bottom() - 0.5;
        const bool compose = inside(item, QStringLiteral("embeddedCompose")) || inside(item, QStringLiteral("standaloneCompose"));
        if (!(hidden && (scrollsX || scrollsY)) && ((cutX && !scrollsX) || (cutY && !scrollsY) || hidden))
            faults.append({nameOf(item), compose});
        if (!hidden)
            controls.append({item, seen});
    }
    // A mail body is the sender's document, not controls of ours; the web engine's own items
    // in it are of types it keeps private, which a sanitizer cannot check calls on either.
    if (item->inherits("tarvexa::HtmlViewHost"))
        return;
    for (QQuickItem *child : item->childItems())
        collectFaults(child, window, faults, controls);
}

// Two controls that show over each other: one of them cannot be pressed.
void collectOverlaps(const QList<Shown> &controls, QList<Fault> &faults)
{
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const Shown &a = controls.at(i);
            const Shown &b = controls.at(j);
            const QRectF both = a.seen.intersected(b.seen);
            if (both.width() < 1 || both.height() < 1 || isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                continue;
            const bool compose = inside(a.item, QStringLiteral("embeddedCompose")) || inside(a.item, QStringLiteral("standaloneCompose"))
                                 || inside(b.item, QStringLiteral("embeddedCompose")) || inside(b.item, QStringLiteral("standaloneCompose"));
            faults.append({nameOf(a.item) + QStringLiteral(" overlaps ") + nameOf(b.item), compose});
        }
    }
}

QStringList describe(const QList<Fault> &faults, bool compose)
{
    QStringList lines;
    for (const Fault &fault : faults) {
        if (fault.compose == compose)
            lines.append(fault.where);
    }
    return lines;
}

QRectF sceneRect(const QQuickItem *item)
{
    return item ? item->mapRectToScene(item->boundingRect()) : QRectF();
}

} // namespace

// The board at the widths a window can take, from the narrowest to a wide screen: with an
// open e-mail and an answer being written, with the chat beside it, and with a new message.
class TestBoardWidths : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    std::unique_ptr<BoardWindow> open(QSize size)
    {
        auto view = std::make_unique<BoardWindow>(*m_sandbox);
        view->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
        view->panels->addController(QStringLiteral("conversation"),
                                    [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
        agent::ModelSettings settings;
        settings.baseUrl = m_sandbox->chatModelUrl();
        settings.apiKey = m_sandbox->config().value(QStringLiteral("chat_model_api_key")).toString();
        view->panels->add(QStringLiteral("chat"), QUrl(QStringLiteral("qrc:/Tarvexa/Chat/qml/ChatSlot.qml")));
        view->panels->addController(QStringLiteral("chat"), [settings](BoardAccess &board) -> QObject * {
            return createBoardChat(board, [settings]() -> QCoro::Task<agent::ModelSettings> { co_return settings; });
        });
        view->services->app.agentMessages = new PendingAgentMessage(&view->services->app);
        QString error;
        if (!view->signInNewUser(QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        view->hideSystemColumns();
        if (!view->show(size, &error) || !view->waitUntilReady(30000, &error))
            qFatal("%s", qPrintable(error));
        return view;
    }

    // The columns have reached their widths and the chat its place: nothing moves any more.
    static bool settled(BoardWindow &view)
    {
        for (BoardColumn *column : view.board->columns()->rows()) {
            const QQuickItem *item = view.item(QStringLiteral("column_") + column->slug());
            if (item && item->isVisible() && !qFuzzyCompare(item->width() + 1, column->width() + 1))
                return false;
        }
        const QQuickItem *chat = view.item(QStringLiteral("chatPanel"));
        PanelState *panels = view.board->panels();
        if (chat && chat->isVisible() && panels->chatPlacement() == QLatin1String("column")
            && (!qFuzzyCompare(chat->x() + 1, panels->chatX() + 1) || shownOpacity(chat) < 1))
            return false;
        for (const char *name : {"detailPane", "narrowDetail", "emailViewer", "standaloneCompose"}) {
            const QQuickItem *item = view.visibleItem(QLatin1String(name));
            if (item && shownOpacity(item) < 1)
                return false;
        }
        return true;
    }

    static QList<Fault> faultsOf(BoardWindow &view)
    {
        QList<Fault> faults;
        QList<Shown> controls;
        const QRectF window(QPointF(0, 0), view.window->size());
        collectFaults(view.window->contentItem(), window, faults, controls);
        collectOverlaps(controls, faults);
        return faults;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void everyControlStaysInTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        for (const int width : {360, 480, 600, 800, 1000, 1400, 1920})
            QTest::addRow("%d en", width) << width << QStringLiteral("en");
        for (const int width : {360, 480, 800})
            QTest::addRow("%d sv", width) << width << QStringLiteral("sv");
    }

    // The board's own controls fit once everything has moved into place, and are waited for
    // until they do; the compose form's rows are collected apart and must fit as they stand.
#define CHECK_CONTROLS(step)                                                                                  \
    do {                                                                                                      \
        QStringList board;                                                                                    \
        QTRY_VERIFY2((board = describe(faultsOf(*view), false)).isEmpty(),                                    \
                     qPrintable(QStringLiteral(step ": ") + board.join(QStringLiteral("; "))));               \
        for (const QString &fault : describe(faultsOf(*view), true))                                          \
            composeFaults.append(QStringLiteral(step ": ") + fault);                                          \
    } while (false)

    void everyControlStaysInTheWindow()
    {
        QFETCH(int, width);
        QFETCH(QString, locale);
        auto view = open(QSize(width, 800));
        view->services->catalog.setLocale(locale);
        QTRY_COMPARE(view->services->catalog.locale(), locale);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QStringList composeFaults;

        QTRY_VERIFY(settled(*view));
        CHECK_CONTROLS("board");

        BoardColumn *column = view->board->columnBySlug(QStringLiteral("new"));
        QTRY_VERIFY(column->cards()->count() > 0);
        view->board->panels()->openEmail(column->cards()->rows().first().id, column->boardId());
        QQuickItem *reply = nullptr;
        QTRY_VERIFY(shown(reply = view->visibleItem(QStringLiteral("reply"))));
        QTRY_VERIFY(!view->item(QStringLiteral("loadingConversation"))
                    || !shown(view->item(QStringLiteral("loadingConversation"))));
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(reply));
        QTRY_VERIFY(shown(view->visibleItem(QStringLiteral("sendButton"))));
        QTRY_VERIFY(settled(*view));
        CHECK_CONTROLS("reply");
        QVERIFY(view->screenshot(QStringLiteral("widths-reply-") + tag));

        view->board->panels()->toggleChat();
        QQuickItem *chat = nullptr;
        QTRY_VERIFY(shown(chat = view->item(QStringLiteral("chatPanel"))));
        QTRY_VERIFY(settled(*view));
        CHECK_CONTROLS("reply with chat");
        // The chat sits beside the conversation or below it, never over it or the header.
        QQuickItem *pane = view->visibleItem(QStringLiteral("emailViewer"));
        QVERIFY(shown(pane));
        QTRY_VERIFY2(!sceneRect(chat).intersects(sceneRect(pane)),
                 qPrintable(QStringLiteral("chat %1,%2 %3x%4 over the pane %5,%6 %7x%8")
                                .arg(sceneRect(chat).x()).arg(sceneRect(chat).y()).arg(sceneRect(chat).width())
                                .arg(sceneRect(chat).height())
                                .arg(sceneRect(pane).x()).arg(sceneRect(pane).y()).arg(sceneRect(pane).width())
                                .arg(sceneRect(pane).height())));
        QVERIFY(!sceneRect(chat).intersects(sceneRect(view->item(QStringLiteral("boardHeader")))));
        QVERIFY(QRectF(QPointF(0, 0), view->window->size()).contains(sceneRect(chat)));
        QVERIFY(view->screenshot(QStringLiteral("widths-chat-") + tag));
        view->board->panels()->closeChat();

        view->board->panels()->closeEmail();
        QTRY_VERIFY(view->board->panels()->openedEmailId().isEmpty());
        view->board->panels()->startNewEmail();
        QTRY_VERIFY(shown(view->visibleItem(QStringLiteral("standaloneCompose"))));
        QTRY_VERIFY(shown(view->visibleItem(QStringLiteral("sendButton"))));
        QTRY_VERIFY(settled(*view));
        CHECK_CONTROLS("new message");
        QVERIFY(view->screenshot(QStringLiteral("widths-new-") + tag));

        // The compose form fits its pane at every width: its rows shorten and its footer wraps.
        QVERIFY2(composeFaults.isEmpty(), qPrintable(composeFaults.join(QStringLiteral("\n  "))));
    }
};

// Qt WebEngine must be prepared before the application object, as the program's main() does.
static int runBoardWidthTests(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    QGuiApplication app(argc, argv);
    TestBoardWidths test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runBoardWidthTests)
#include "test_board_widths.moc"
