/*
 * Prints start-up milestones to stderr, each at most once, timed from the process start rather
 * than from main(). enable() measures how long the process had already run and starts a timer;
 * later readings add the two. The inline wrappers in the header test the flag and forward to the
 * detail functions, where atomics decide who prints and which frame counts for the columns.
 */
#include "core/startup_trace.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace tarvexa::startup_trace {

namespace {

// LoadFinished must stay the last enumerator: the array below is sized from it and indexed by
// milestone.
constexpr int kMilestones = int(Milestone::LoadFinished) + 1;

std::atomic<bool> written[kMilestones];
std::atomic<bool> columnsAwaitPaint{false};

// Monotonic clock readings are comparable with the process start the kernel records (both
// count from boot), so the time before main() is included.
double processStartOffsetMs = 0;
QElapsedTimer sinceEnable;

double bootClockMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Field 22 of /proc/self/stat: the process's start in clock ticks after boot; -1 when unknown.
double processStartBootMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The last ')' is searched for, as the name itself may contain one.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    // The command name may hold spaces: fields count from after it, starting at field 3.
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Field 3 sits at index 0 after the split, so field 22 is at index 19.
    constexpr int kStartTimeField = 22 - 3;
    if (fields.size() <= kStartTimeField)
        return -1;
    bool ok = false;
    const qlonglong ticks = fields.at(kStartTimeField).toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return -1;
    // At 100 ticks per second, 250 ticks give 2500 ms.
    return double(ticks) * 1000.0 / double(perSecond);
}

} // namespace

void enable()
{
    if (detail::enabled)
        return;
    sinceEnable.start();
    const double start = processStartBootMs();
    // With an unknown start the offset is 0, and times count from enable() instead.
    processStartOffsetMs = start >= 0 ? std::max(0.0, bootClockMs() - start) : 0.0;
    detail::enabled = true;
}

double millisecondsSinceProcessStart()
{
    if (!sinceEnable.isValid())
        return -1;
    return processStartOffsetMs + double(sinceEnable.nsecsElapsed()) / 1e6;
}

const char *name(Milestone milestone)
{
    switch (milestone) {
    case Milestone::WindowShown:
        return "window-shown";
    case Milestone::SessionRead:
        return "session-read";
    case Milestone::StatusAnswered:
        return "status-answered";
    case Milestone::BoardsRead:
        return "boards-read";
    case Milestone::ColumnsPainted:
        return "columns-painted";
    case Milestone::LoadFinished:
        return "load-finished";
    }
    return "unknown";
}

namespace detail {

void mark(Milestone milestone)
{
    // The exchange lets one caller through, even when two threads mark the same milestone at once.
    if (written[int(milestone)].exchange(true))
        return;
    std::fprintf(stderr, "tarvexa-startup: %s %.1f\n", name(milestone), millisecondsSinceProcessStart());
    std::fflush(stderr);
}

void columnsShown()
{
    if (!written[int(Milestone::ColumnsPainted)].load())
        columnsAwaitPaint.store(true);
}

void frameSwapped()
{
    startup_trace::mark(Milestone::WindowShown);
    // Taking the flag back with the same step means one request is answered by one frame.
    if (columnsAwaitPaint.exchange(false))
        startup_trace::mark(Milestone::ColumnsPainted);
}

} // namespace detail

} // namespace tarvexa::startup_trace
