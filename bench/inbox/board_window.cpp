#include "board_window.h"

#include "fixtures/sandbox_instance.h"
#include "inbox/board_page.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_LivePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)

namespace tarvexa::bench {

namespace {

const QStringList kSystemSlugs{"spam", "trash", "drafts", "complete", "sent"};

// The router's way of showing a page: its document by address, with the services as `app`.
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

} // namespace

void useSoftwareRendering()
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"))
        qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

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

BoardWindow::BoardWindow() = default;

BoardWindow::~BoardWindow()
{
    // The document goes before the services it binds to.
    engine.reset();
    services.reset();
}

QQuickItem *BoardWindow::item(const QString &name) const
{
    return window ? findItem(window->contentItem(), name) : nullptr;
}

bool BoardWindow::open(testing::SandboxInstance &sandbox, const QString &seed, QSize size, QString *error)
{
    services = std::make_unique<testing::BoardServices>(sandbox);
    if (!services->createSignedInUser(sandbox, seed, error))
        return false;
    services->hideBoards(kSystemSlugs);
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&services->app)}});
    engine->loadData(kHost);
    if (engine->rootObjects().isEmpty()) {
        *error = QStringLiteral("the window document did not load");
        return false;
    }
    window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
    window->resize(size);
    QQuickItem *row = nullptr;
    if (!QTest::qWaitFor([&] { return (row = item(QStringLiteral("boardRow"))) != nullptr; }, 10000)) {
        *error = QStringLiteral("the board page did not load");
        return false;
    }
    page = item(QStringLiteral("pageLoader"))->property("item").value<QQuickItem *>();
    board = row->property("board").value<BoardPage *>();
    if (!page || !board) {
        *error = QStringLiteral("the board page has no controller");
        return false;
    }
    if (!QTest::qWaitFor([&] { return board->state() == BoardPage::PageState::Ready; }, 60000)) {
        *error = QStringLiteral("the board did not become ready: ") + board->loadError();
        return false;
    }
    return true;
}

} // namespace tarvexa::bench
