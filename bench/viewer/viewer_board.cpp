/*
 * Opens a board window with the viewer's panels and adds up the memory of this process and its web
 * engine descendants. ViewerBoard::open() registers panels and controller first, then signs in,
 * shows the window and waits, stopping at the first step that fails; conversation() relies on that
 * registration. readProcessMemory() stands apart from the window: it reads Linux's /proc, where -1
 * marks a figure that could not be read.
 */
#include "viewer_board.h"

#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "inbox/board_page.h"
#include "viewer/open_conversation.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <unistd.h>

namespace tarvexa::bench {

namespace {

// "Name:   1234 kB" lines of /proc files, in MiB.
double kilobytesField(const QString &path, const QByteArray &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The colon is part of the match, so "Pss" does not pick up a "Pss_Anon:" line. "VmRSS:
        // 2048 kB" is cut to "2048 kB", then "2048", and returns 2.0.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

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
    // The loop is also the timer's context object, so a timeout still pending on return is dropped
    // with it and never touches a dead loop.
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    poll.start();
    // The last check counts a condition that came true between the final poll and the timeout.
    return loop.exec() == 0 || done();
}

bool ViewerBoard::open(QSize size, QString *error)
{
    panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
    panels->add(QStringLiteral("notice"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/UnsentMessageOffer.qml")));
    panels->addController(QStringLiteral("conversation"),
                          [](BoardAccess &access) -> QObject * { return new OpenConversation(access); });
    // The sandbox's demo user holds the mailbox seeded at its start, as large as asked.
    return signInDemo(error) && show(size, error) && waitUntilReady(120000, error);
}

// The name must match the one registered in open(), since the cast's result is dereferenced at
// once.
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
        // After the last ')' come the state and then the parent's pid: "42 (a b) S 7 ..." leaves
        // "S 7 ...", so 42 is filed under 7.
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(pid.toLongLong());
    }
    QList<qint64> pending{qint64(::getpid())};
    double pss = 0;
    bool pssKnown = true;
    while (!pending.isEmpty()) {
        for (qint64 child : children.value(pending.takeFirst())) {
            // Queued before the name test, so engine processes below a process of another name are
            // still reached.
            pending.append(child);
            QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
            // The kernel cuts comm to 15 characters, hence the shortened name.
            if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("QtWebEngineProc"))
                continue;
            const double rss = kilobytesField(QStringLiteral("/proc/%1/status").arg(child), "VmRSS");
            const double childPss = kilobytesField(QStringLiteral("/proc/%1/smaps_rollup").arg(child), "Pss");
            // A process may have ended since /proc was listed; it is then left out of the count as
            // well.
            if (rss < 0)
                continue;
            ++memory.webEngineProcesses;
            memory.webEngineRss += rss;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child));
            QString type = QStringLiteral("zygote?");
            if (cmdline.open(QIODevice::ReadOnly)) {
                for (const QByteArray &argument : cmdline.readAll().split('\0')) {
                    if (argument.startsWith("--type="))
                        type = QString::fromLatin1(argument.mid(7));
                    else if (argument == "--zygote" || argument.startsWith("--zygote"))
                        type += QStringLiteral("(zygote)");
                }
            }
            memory.perProcess << QStringLiteral("%1 %2").arg(type).arg(childPss, 0, 'f', 1);
            if (childPss < 0)
                pssKnown = false;
            pss += childPss;
        }
    }
    // One unreadable PSS makes the whole sum unknown rather than too low. With no engine processes
    // the sum is 0, not -1.
    memory.webEnginePss = pssKnown ? pss : -1;
    return memory;
}

} // namespace tarvexa::bench
