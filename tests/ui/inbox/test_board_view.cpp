#include "board_services.h"

#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"

#include <QDir>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_LivePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

const QStringList kSystemSlugs{"spam", "trash", "drafts", "complete", "sent"};

// The page as the router loads it: its document by address, with the services as `app`.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Tarvexa.Frame
Window {
    id: w
    required property AppServices app
    visible: true
    color: "black"
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/Tarvexa/Inbox/qml/BoardPage.qml", { app: w.app })
    }
}
)";

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

} // namespace

class TestBoardView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct View
    {
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow *window = nullptr;
        BoardPage *board = nullptr;

        QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
    };

    // A seeded user whose on-demand columns are hidden as on the hosted service; `extraBoards`
    // adds own columns, `hidden` hides more.
    std::unique_ptr<View> open(QSize size, const QStringList &extraBoards = {}, const QStringList &hidden = {})
    {
        auto view = std::make_unique<View>();
        view->services = std::make_unique<BoardServices>(*m_sandbox);
        QString error;
        if (!view->services->createSignedInUser(*m_sandbox, QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        view->services->hideBoards(kSystemSlugs + hidden);
        int order = 10;
        for (const QString &name : extraBoards) {
            QJsonObject row;
            row.insert(QStringLiteral("name"), name);
            row.insert(QStringLiteral("slug"), name.toLower());
            row.insert(QStringLiteral("color"), QStringLiteral("#EC4899"));
            row.insert(QStringLiteral("display_order"), order++);
            row.insert(QStringLiteral("user_id"), view->services->email);
            awaitTask(view->services->tables.insert(data::TableQuery(QStringLiteral("boards")), row));
        }
        view->engine = std::make_unique<QQmlApplicationEngine>();
        view->engine->addImportPath(QStringLiteral("qrc:/"));
        view->engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&view->services->app)}});
        view->engine->loadData(kHost);
        if (view->engine->rootObjects().isEmpty())
            qFatal("host did not load");
        view->window = qobject_cast<QQuickWindow *>(view->engine->rootObjects().constFirst());
        view->window->resize(size);
        return view;
    }

    static bool waitReady(View &view)
    {
        QQuickItem *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = view.item(QStringLiteral("boardRow"))) != nullptr; }, 10000))
            return false;
        view.board = page->property("board").value<BoardPage *>();
        return view.board
               && QTest::qWaitFor([&] { return view.board->state() == BoardPage::PageState::Ready; }, 30000);
    }

    static void screenshot(View &view, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TARVEXA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // Width animations and the first frame of the cards settle before the grab.
        QTest::qWait(400);
        const QImage image = view.window->grabWindow();
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void columnsAndCardsAppear_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("systemColumn");
        QTest::addColumn<QString>("shot");

        for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QByteArray t = theme.toLatin1();
            QTest::newRow("wide 4 " + t) << QSize(1400, 820) << QStringList{} << QStringList{} << theme << "" << "board-wide-4-" + theme;
            QTest::newRow("wide 6 " + t) << QSize(1400, 820) << QStringList{"Travel", "Family"} << QStringList{} << theme << "" << "board-wide-6-" + theme;
            QTest::newRow("wide system " + t) << QSize(1400, 820) << QStringList{} << QStringList{} << theme << "trash" << "board-wide-trash-" + theme;
            QTest::newRow("narrow " + t) << QSize(420, 820) << QStringList{} << QStringList{} << theme << "" << "board-narrow-" + theme;
        }
    }

    void columnsAndCardsAppear()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, hidden);
        QFETCH(QString, theme);
        QFETCH(QString, systemColumn);
        QFETCH(QString, shot);

        auto view = open(size, extra, hidden);
        QVERIFY(waitReady(*view));
        view->services->theme.setTheme(theme);
        const bool narrow = size.width() <= 480;
        QCOMPARE(view->board->narrow(), narrow);

        if (!systemColumn.isEmpty()) {
            QQuickItem *toggle = view->item(QStringLiteral("toggleTrash"));
            QVERIFY(shown(toggle));
            QTest::mouseClick(view->window, Qt::LeftButton, {}, toggle->mapToScene(toggle->boundingRect().center()).toPoint());
            QTRY_VERIFY(view->board->showTrash());
            QCOMPARE(view->board->columns()->at(0)->slug(), systemColumn);
        }

        const auto columns = view->board->columns()->rows();
        QVERIFY(!columns.isEmpty());
        if (narrow) {
            QVERIFY(shown(view->item(QStringLiteral("boardTabs"))));
            QCOMPARE(view->board->columns()->at(view->board->mobileTabIndex())->slug(), QStringLiteral("new"));
            for (BoardColumn *column : columns)
                QVERIFY(view->item(QStringLiteral("tab_") + column->slug()));
            QTRY_VERIFY(shown(view->item(QStringLiteral("narrowColumn"))));
        } else {
            QVERIFY(!shown(view->item(QStringLiteral("boardTabs"))));
            // Seeded own columns: New, Clients, Projects, Receipts (Inbox is seeded hidden).
            QCOMPARE(columns.size(), 4 - hidden.size() + extra.size() + (systemColumn.isEmpty() ? 0 : 1));
            // The columns within the first four quarters are laid out and drawn.
            for (BoardColumn *column : columns.mid(0, 4))
                QTRY_VERIFY2(shown(view->item(QStringLiteral("column_") + column->slug())), qPrintable(column->slug()));
        }
        BoardColumn *newColumn = view->board->columnBySlug(QStringLiteral("new"));
        QVERIFY(newColumn->cards()->count() > 0);
        const data::Email first = newColumn->cards()->rows().first();
        QTRY_VERIFY(shown(view->item(QStringLiteral("card_") + first.id)));
        QQuickItem *card = view->item(QStringLiteral("card_") + first.id);
        QCOMPARE(card->height(), 112.0);

        // Hovering a card in the wide layout shows its quick actions.
        QTest::mouseMove(view->window, card->mapToScene(card->boundingRect().center()).toPoint());
        QQuickItem *actions = findItem(card, QStringLiteral("quickActions"));
        QVERIFY(actions);
        if (narrow)
            QVERIFY(!actions->isVisible());
        else
            QTRY_COMPARE(actions->opacity(), 1.0);
        screenshot(*view, shot);
    }
};

QTEST_MAIN(TestBoardView)
#include "test_board_view.moc"
