// Loads the board of a large seeded mailbox several times and splits the time into the
// client's own CPU time (parsing, shaping, models) and the rest, which is waiting for the
// sandbox. Run: bench_board_load [runs] [seed]
#include "board_services.h"

#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"
#include "inbox/board_loader.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

using namespace tarvexa;
using namespace tarvexa::testing;

namespace {

double cpuSeconds()
{
    // This clock adds up the processor time of all threads in the process and stands still while
    // they sleep, which is what lets waiting be told apart from work.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"))
        qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    // Text that is not a number becomes 0 in atoi and is raised to 1, so the averages below never
    // divide by zero.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString seed = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("5000");

    SandboxInstance sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    BoardServices services(sandbox);
    QString error;
    if (!services.createSignedInUser(sandbox, seed, &error)) {
        std::fprintf(stderr, "user: %s\n", qPrintable(error));
        return 1;
    }
    BoardPage page;
    page.setApp(&services.app);
    page.start();
    QElapsedTimer startWait;
    startWait.start();
    while (page.state() != BoardPage::PageState::Ready && startWait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Reached on success as well as after the 60 second limit, so the state decides. This first
    // load stays out of the totals.
    if (page.state() != BoardPage::PageState::Ready) {
        std::fprintf(stderr, "board did not load: %s\n", qPrintable(page.loader()->loadError()));
        return 1;
    }

    double wallTotal = 0;
    double cpuTotal = 0;
    int cards = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer wall;
        const double cpuBefore = cpuSeconds();
        wall.start();
        // Only the reload sits between the clock readings; counting cards and printing come after
        // both have been taken.
        awaitTask(page.loader()->loadBoardsTask(false));
        const double wallSeconds = wall.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;
        wallTotal += wallSeconds;
        cpuTotal += cpu;
        // Reset for each run, so the printed count belongs to that run alone.
        cards = 0;
        for (const data::Board &board : page.boards())
            cards += page.column(board.id)->cards()->count();
        std::printf("run %d: wall %.1f ms, client cpu %.1f ms, cards %d\n", run + 1, wallSeconds * 1e3,
                    cpu * 1e3, cards);
    }
    // Several threads working at once can use more processor time than wall time: 50 ms of CPU in
    // 40 ms of wall time gives 0 here, not -10.
    const double wait = std::max(0.0, wallTotal - cpuTotal);
    // Times are averages per run, but the ratio comes from the totals: 300 ms of CPU against 600
    // ms of waiting prints 0.50. With no waiting it prints 0.00 and avoids a division by zero.
    std::printf("board load (seed %s, %d runs): wall %.1f ms, client cpu %.1f ms, network wait %.1f ms, "
                "cpu/wait ratio %.2f\n",
                qPrintable(seed), runs, wallTotal / runs * 1e3, cpuTotal / runs * 1e3, wait / runs * 1e3,
                wait > 0 ? cpuTotal / wait : 0.0);
    return 0;
}
