#pragma once

#include <QStringList>

#include "fixtures/board_window.h"

#include <QSize>
#include <QString>

#include <functional>

namespace tarvexa {
class OpenConversation;
}

namespace tarvexa::bench {

// Runs the event loop (never sleeps the GUI thread, so frames go on) until `done` holds or
// `timeoutMs` passes; `done` is checked every millisecond.
bool spinUntil(const std::function<bool()> &done, int timeoutMs);

// The board page document in a window of its own, with the viewer's panel and controller
// registered as the program registers them.
struct ViewerBoard : testing::BoardWindow
{
    using testing::BoardWindow::BoardWindow;

    // Signs the sandbox's demo user in and waits for the board's first load.
    bool open(QSize size, QString *error);
    OpenConversation &conversation() const;
};

// Memory of this process and of the Qt WebEngine processes under it (the sandbox, also a
// child, is left out), in MiB. PSS is -1 where /proc/<pid>/smaps_rollup cannot be read.
struct ProcessMemory
{
    double ownRss = 0;
    double ownPss = -1;
    double webEngineRss = 0;
    double webEnginePss = -1;
    int webEngineProcesses = 0;
    QStringList perProcess; // "type PSS" of each engine process, for finding where it goes

    double totalRss() const { return ownRss + webEngineRss; }
    double totalPss() const { return ownPss < 0 || webEnginePss < 0 ? -1 : ownPss + webEnginePss; }
};
ProcessMemory readProcessMemory();

} // namespace tarvexa::bench
