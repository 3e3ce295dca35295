#include "viewer_board.h"

#include "fixtures/sandbox_instance.h"
#include "frame/panel_state.h"
#include "inbox/board_page.h"
#include "viewer/open_conversation.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ViewerPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ComposePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_HtmlViewPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_LivePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)

namespace tarvexa::bench {

namespace {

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
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/Tarvexa/Inbox/qml/BoardPage.qml", { app: w.app })
    }
}
)";

// "Name:   1234 kB" lines of /proc files, in MiB.
double kilobytesField(const QString &path, const QByteArray &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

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

bool shown(const QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.exit(0);
    });
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    poll.start();
    return loop.exec() == 0 || done();
}

ViewerBoard::ViewerBoard() = default;

ViewerBoard::~ViewerBoard()
{
    engine.reset();
}

bool ViewerBoard::open(testing::SandboxInstance &sandbox, QSize size, QString *error)
{
    services = std::make_unique<testing::BoardServices>(sandbox);
    panels.add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
    panels.add(QStringLiteral("notice"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/UnsentMessageOffer.qml")));
    panels.addController(QStringLiteral("conversation"),
                         [](BoardAccess &access) -> QObject * { return new OpenConversation(access); });
    services->app.panels = &panels;
    // The sandbox's demo user holds the mailbox seeded at its start, as large as asked.
    services->email = sandbox.demoEmail();
    try {
        testing::awaitTask(services->auth.signInWithEmail(sandbox.demoEmail(), sandbox.demoPassword()));
    } catch (const std::exception &failure) {
        *error = QStringLiteral("sign-in failed: %1").arg(QString::fromUtf8(failure.what()));
        return false;
    }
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
    if (!spinUntil([&] { return (row = item(QStringLiteral("boardRow"))) != nullptr; }, 20000)) {
        *error = QStringLiteral("the board page did not show its columns");
        return false;
    }
    board = row->property("board").value<BoardPage *>();
    if (!board || !spinUntil([&] { return board->state() == BoardPage::PageState::Ready; }, 120000)) {
        *error = QStringLiteral("the board did not load");
        return false;
    }
    return true;
}

QQuickItem *ViewerBoard::item(const QString &name) const
{
    return findItem(window->contentItem(), name);
}

OpenConversation &ViewerBoard::conversation() const
{
    return *qobject_cast<OpenConversation *>(board->panels()->controller(QStringLiteral("conversation")));
}

ProcessMemory readProcessMemory()
{
    ProcessMemory memory;
    memory.ownRss = kilobytesField(QStringLiteral("/proc/self/status"), "VmRSS");
    memory.ownPss = kilobytesField(QStringLiteral("/proc/self/smaps_rollup"), "Pss");

    // Chromium's zygote forks the renderers, so they are grandchildren: walk the whole tree.
    QHash<qint64, QList<qint64>> children;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name may hold spaces and parentheses; the fields after it do not.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(pid.toLongLong());
    }
    QList<qint64> pending{qint64(::getpid())};
    double pss = 0;
    bool pssKnown = true;
    while (!pending.isEmpty()) {
        for (qint64 child : children.value(pending.takeFirst())) {
            pending.append(child);
            QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
            if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("QtWebEngineProc"))
                continue;
            const double rss = kilobytesField(QStringLiteral("/proc/%1/status").arg(child), "VmRSS");
            const double childPss = kilobytesField(QStringLiteral("/proc/%1/smaps_rollup").arg(child), "Pss");
            if (rss < 0)
                continue;
            ++memory.webEngineProcesses;
            memory.webEngineRss += rss;
            if (childPss < 0)
                pssKnown = false;
            pss += childPss;
        }
    }
    memory.webEnginePss = pssKnown ? pss : -1;
    return memory;
}

} // namespace tarvexa::bench
