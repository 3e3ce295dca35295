// Start-up as the user sees it: the shipped app, started afresh for every run, signs in as the
// sandbox's demo user on a private Xvfb display with the renderer it picks itself (printed with
// every run) and writes its start-up trace. Each run gives when the columns were first painted
// with their cards and when the last start-up read was answered (ms since the process started);
// at 5,000 and 50,000 e-mails also the app's RSS and PSS 30 s after its start and its CPU share
// over the following 20 s. Five runs per
// mailbox size and network delay (the sandbox's latency); the medians are held to the targets
// below, and the program exits non-zero when one is missed.
//
//   ctest -L bench -R startup
//   bench_startup [--runs N] [--sizes 5000,20000,50000] [--latencies 0,80] [--quick] [--app PATH] [--logs DIR]
//
// The app's logs go to DIR, by default tarvexa-bench-startup in the temporary folder, never into
// the build tree.
// --quick leaves out the memory and idle figures (the 50 s wait of each such run).

#include "startup_run.h"
#include "virtual_display.h"

#include "fixtures/sandbox_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace tarvexa;
using namespace tarvexa::bench;

namespace {

// The mailbox whose memory and idle share are measured.
// The mailboxes whose memory and idle share are measured, with the RSS each may take.
struct MemoryTarget
{
    // Compared for equality with an entry of --sizes. 20000 has no row, so runs of that mailbox
    // skip the memory and idle part.
    int size;
    // In units of 1024 kB, the same division once() applies to the kB figures from /proc.
    double rssMb;
};
constexpr MemoryTarget kMemoryTargets[] = {{5000, 100}, {50000, 140}};
// Counted from just before the app is launched, not from the end of its loading: an app that needs
// 3 s to load is left alone for about 27 s more.
constexpr int kMemoryAfterMs = 30000;
constexpr int kIdleMs = 20000;

// Also decides whether memory is measured at all: run() takes an empty result as "leave it out for
// this size".
std::optional<double> rssTargetFor(int size)
{
    for (const MemoryTarget &target : kMemoryTargets) {
        if (target.size == size)
            return target.rssMb;
    }
    return std::nullopt;
}
// A process that kept two cores busy would read 200, so 1.0 allows 0.2 s of CPU time within the 20
// s window.
constexpr double kIdleTargetPercent = 1.0;

// One judged pair of mailbox size and latency. A pair without a row is still measured and printed,
// but its times cannot fail the bench.
struct Target
{
    int size;
    int latency;
    double columnsMs;
    double loadedMs;
};

// Medians of five, release build as shipped, this machine (no GPU: the program picks the
// software renderer).
constexpr Target kTargets[] = {
    {5000, 0, 220, 400},
    {5000, 80, 700, 1100},
    {20000, 0, 400, 700},
    {50000, 0, 600, 700},
};

// Both values must match a row exactly; nothing is interpolated. With the default settings 20000
// at 80 ms and 50000 at 80 ms find no row.
std::optional<Target> targetFor(int size, int latency)
{
    for (const Target &target : kTargets) {
        if (target.size == size && target.latency == latency)
            return target;
    }
    return std::nullopt;
}

// Runs an event loop rather than sleeping, so that QProcess can take in the app's output and
// notice its exit meanwhile. A coarse timer may be off by about 5 %, a whole second over the 20 s
// idle window, hence the precise one.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sorts its own copy, so the caller's list keeps the order of the runs. An even count gives the
// mean of the two middle values: 300, 200, 260, 240 sorts to 200, 240, 260, 300 and yields 250. An
// empty list yields -1.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// What one run yields. -1 stands for "not measured"; the last three fields keep it in runs without
// the memory part.
struct Figures
{
    double columnsMs = -1;
    double loadedMs = -1;
    double rssMb = -1;
    double pssMb = -1;
    double idlePercent = -1;
};

// Holds one X display for the whole bench, one sandbox per mailbox size and one app process per
// run. run() drives the loops, once() makes a single run and report() judges the runs of one size
// and latency.
class StartupBench
{
public:
    struct Settings
    {
        // Must be above zero, which main() checks: the median of no runs is -1 and would count as
        // meeting every target.
        int runs = 5;
        QList<int> sizes{5000, 20000, 50000};
        QList<int> latencies{0, 80};
        bool quick = false;
        QString appPath;
        QString logDir;
    };

    explicit StartupBench(Settings settings)
        : m_settings(std::move(settings))
    {
    }

    // Gives the exit code. A missed target is remembered and the remaining groups still run, while
    // a step that cannot be carried out ends the bench at once with 1.
    int run()
    {
        QString error;
        // Comes before everything else because each app start is handed this display's name.
        if (!m_display.start(&error))
            return fail(QStringLiteral("starting Xvfb"), error);
        bool pass = true;
        for (const int size : std::as_const(m_settings.sizes)) {
            // Lives for one pass of the loop: all latencies and runs of a size share this mailbox,
            // and the object is gone before the next size begins.
            testing::SandboxInstance sandbox(QString::number(size));
            if (!sandbox.start(180000))
                return fail(QStringLiteral("starting tarvexa-sandbox with %1 e-mails").arg(size),
                            sandbox.errorString());
            for (const int latency : std::as_const(m_settings.latencies)) {
                if (!sandbox.setLatency(latency))
                    return fail(QStringLiteral("setting the sandbox's latency to %1 ms").arg(latency),
                                sandbox.errorString());
                // With the default settings this holds for 5000 and 50000, at both latencies;
                // --quick turns it off for all sizes.
                const bool withMemory = !m_settings.quick && rssTargetFor(size).has_value();
                QList<Figures> runs;
                for (int i = 1; i <= m_settings.runs; ++i) {
                    const std::optional<Figures> figures = once(sandbox, size, latency, i, withMemory);
                    if (!figures)
                        return 1;
                    runs.append(*figures);
                }
                // report() stands left of && on purpose: the other way round, the first miss would
                // short-circuit every later report away.
                pass = report(size, latency, runs, withMemory) && pass;
            }
        }
        std::printf("startup: %s\n", pass ? "PASS" : "FAIL (a median missed its target)");
        return pass ? 0 : 1;
    }

private:
    // Prints the reason and returns 1, so run() can return the call itself. once() ignores the
    // value and returns an empty optional instead. Pass the app where one exists, to have the end
    // of its output printed too.
    int fail(const QString &step, const QString &reason, StartupRun *app = nullptr)
    {
        std::printf("startup: FAIL: %s: %s\n", qPrintable(step), qPrintable(reason));
        if (app) {
            const QString tail = app->logTail();
            if (!tail.isEmpty())
                std::printf("startup: last lines of the app's output:\n%s\n", qPrintable(tail));
        }
        std::fflush(stdout);
        return 1;
    }

    // Makes one run: start the app, wait for both milestones, measure memory and idle share if
    // asked, stop it. A failure has already been printed when the result comes back empty, so the
    // caller only has to leave.
    std::optional<Figures> once(testing::SandboxInstance &sandbox, int size, int latency, int index,
                                bool withMemory)
    {
        const QString label = QStringLiteral("%1 e-mails, %2 ms, run %3").arg(size).arg(latency).arg(index);
        const QJsonObject config = sandbox.config();
        QByteArray configText;
        // These entries of the sandbox's configuration become the app's config file, one "key =
        // value" line each, which points the app at the sandbox.
        for (const char *key : {"backend_base_url", "auth_service_url", "auth_service_anon_key",
                                "chat_model_base_url", "update_manifest_url"})
            configText += QByteArray(key) + " = " + config.value(QLatin1String(key)).toString().toUtf8() + '\n';
        // For example startup-5000-80ms-3.log. The name is the same in the next bench, and start()
        // truncates the file, so a folder holds the latest log of each run.
        const QString logPath = QDir(m_settings.logDir)
                                    .filePath(QStringLiteral("startup-%1-%2ms-%3.log").arg(size).arg(latency).arg(index));
        // Being local, it stops the app in its destructor on every early return below.
        StartupRun app;
        QString error;
        QElapsedTimer sinceStart;
        // Started ahead of the launch, so the 30 s before the memory reading include creating the
        // process.
        sinceStart.start();
        if (!app.start({m_settings.appPath, m_display.name(), configText, sandbox.demoEmail(),
                        sandbox.demoPassword(), logPath},
                       &error)) {
            fail(label, error, &app);
            return std::nullopt;
        }
        const QDeadlineTimer deadline(60000);
        // Both milestones are required and may arrive in either order. An app that dies or stays
        // silent is caught inside the loop, which keeps it from waiting forever.
        while (!(app.has(QStringLiteral("columns-painted")) && app.has(QStringLiteral("load-finished")))) {
            if (!app.isRunning() || deadline.hasExpired()) {
                fail(label,
                     app.isRunning() ? QStringLiteral("the trace did not report columns painted and load finished "
                                                      "within 60 s (log: %1)")
                                           .arg(logPath)
                                     : QStringLiteral("the app %1").arg(app.exitDescription()),
                     &app);
                return std::nullopt;
            }
            // The interval does not blur the figures: they are the times the app wrote into its
            // trace, not the moment they are noticed here.
            pause(20);
            app.poll();
        }
        Figures figures;
        figures.columnsMs = app.milestones().value(QStringLiteral("columns-painted"));
        figures.loadedMs = app.milestones().value(QStringLiteral("load-finished"));
        // The first run that names a renderer sets it for the headings of all reports.
        if (m_renderer.isEmpty())
            m_renderer = app.renderer();
        QString line = QStringLiteral("startup %1: columns painted %2 ms, load finished %3 ms")
                           .arg(label)
                           .arg(figures.columnsMs, 0, 'f', 0)
                           .arg(figures.loadedMs, 0, 'f', 0);
        const QStringList order{QStringLiteral("window-shown"), QStringLiteral("session-read"),
                                QStringLiteral("status-answered"), QStringLiteral("boards-read")};
        QStringList steps;
        // These steps only explain the figures. One the app did not trace shows as -1 and does not
        // fail the run.
        for (const QString &name : order)
            steps << QStringLiteral("%1 %2").arg(name).arg(app.milestones().value(name, -1), 0, 'f', 0);
        line += QStringLiteral(" (%1)").arg(steps.join(QStringLiteral(", ")));

        if (withMemory) {
            // Memory 30 s after the start, then the CPU share over the next 20 s.
            while (sinceStart.elapsed() < kMemoryAfterMs) {
                // Short slices keep the app's output flowing into the log; the last one is cut to
                // fit, so at 29,900 ms it waits 100 ms rather than 250.
                pause(int(std::min<qint64>(250, kMemoryAfterMs - sinceStart.elapsed())));
                app.poll();
            }
            qint64 rss = 0;
            qint64 pss = 0;
            const double cpuBefore = app.cpuSeconds();
            if (!app.memory(&rss, &pss) || cpuBefore < 0) {
                fail(label,
                     app.isRunning() ? QStringLiteral("cannot read /proc/%1").arg(app.pid())
                                     : QStringLiteral("the app %1").arg(app.exitDescription()),
                     &app);
                return std::nullopt;
            }
            QElapsedTimer wall;
            // The share is divided by the time that really passed, since pause() can return later
            // than asked.
            wall.start();
            pause(kIdleMs);
            app.poll();
            const double cpuAfter = app.cpuSeconds();
            if (cpuAfter < 0) {
                fail(label, QStringLiteral("the app %1 while idle").arg(app.exitDescription()), &app);
                return std::nullopt;
            }
            figures.rssMb = double(rss) / 1024.0;
            figures.pssMb = double(pss) / 1024.0;
            // CPU seconds used per second of wall time: going from 1.50 s to 1.62 s within 20.0 s
            // gives 0.6 %.
            figures.idlePercent = (cpuAfter - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9) * 100.0;
            line += QStringLiteral("; RSS %1 MB, PSS %2 MB, idle %3 % of one core")
                        .arg(figures.rssMb, 0, 'f', 1)
                        .arg(figures.pssMb, 0, 'f', 1)
                        .arg(figures.idlePercent, 0, 'f', 2);
        }
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        app.stop();
        return figures;
    }

    // Prints the medians of one group and returns false if any judged one misses. Each figure gets
    // its own median, so the values shown need not come from the same run.
    bool report(int size, int latency, const QList<Figures> &runs, bool withMemory)
    {
        QList<double> columns, loaded, rss, pss, idle;
        for (const Figures &figures : runs) {
            columns << figures.columnsMs;
            loaded << figures.loadedMs;
            rss << figures.rssMb;
            pss << figures.pssMb;
            idle << figures.idlePercent;
        }
        const std::optional<Target> target = targetFor(size, latency);
        bool pass = true;
        // Supplies the printed word and records a miss in pass through the reference, so a figure
        // counts towards the result only if it goes through here. PSS does not and is for
        // information.
        const auto verdict = [&pass](bool met) {
            pass = pass && met;
            return met ? "ok" : "MISSED";
        };
        std::printf("startup median of %lld, %d e-mails, latency %d ms, renderer %s:\n",
                    static_cast<long long>(runs.size()), size, latency,
                    m_renderer.isEmpty() ? "(not reported)" : qPrintable(m_renderer));
        if (target) {
            std::printf("  columns painted %6.0f ms  (target <= %.0f ms) %s\n", median(columns), target->columnsMs,
                        verdict(median(columns) <= target->columnsMs));
            std::printf("  load finished   %6.0f ms  (target <= %.0f ms) %s\n", median(loaded), target->loadedMs,
                        verdict(median(loaded) <= target->loadedMs));
        } else {
            std::printf("  columns painted %6.0f ms  (no target)\n", median(columns));
            std::printf("  load finished   %6.0f ms  (no target)\n", median(loaded));
        }
        if (withMemory) {
            // The fallback is not reached: withMemory is set only for sizes that have an RSS
            // target.
            const double rssTarget = rssTargetFor(size).value_or(0);
            std::printf("  RSS after 30 s  %6.1f MB  (target <= %.0f MB) %s\n", median(rss), rssTarget,
                        verdict(median(rss) <= rssTarget));
            std::printf("  PSS after 30 s  %6.1f MB\n", median(pss));
            std::printf("  idle CPU        %6.2f %%   (target <= %.2f %% of one core) %s\n", median(idle),
                        kIdleTargetPercent, verdict(median(idle) <= kIdleTargetPercent));
        }
        std::fflush(stdout);
        return pass;
    }

    Settings m_settings;
    VirtualDisplay m_display;
    QString m_renderer;
};

// Reads a list such as "0,80". Zero is accepted, as a latency needs it; an empty, negative or
// non-numeric word clears ok, so "5000,,20000" is refused. The list is returned even then, and the
// caller has to look at ok first.
QList<int> numbers(const QString &text, bool *ok)
{
    QList<int> values;
    *ok = !text.isEmpty();
    for (const QString &word : text.split(u',')) {
        bool valid = false;
        const int value = word.toInt(&valid);
        *ok = *ok && valid && value >= 0;
        values << value;
    }
    return values;
}

} // namespace

// Exits with 2 for unusable arguments or a log folder that cannot be made, otherwise with the
// result of the bench, 0 or 1.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Line buffering shows each line as it is finished, even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StartupBench::Settings settings;
    settings.appPath = QStringLiteral(TARVEXA_APP_PATH);
    settings.logDir = QDir::temp().filePath(QStringLiteral("tarvexa-bench-startup"));
    const QStringList arguments = QCoreApplication::arguments();
    bool usable = true;
    for (qsizetype i = 1; i < arguments.size() && usable; ++i) {
        const QString &option = arguments.at(i);
        if (option == u"--quick") {
            settings.quick = true;
            continue;
        }
        // Every option except --quick takes the next argument, and the increment keeps that from
        // being read as an option. A trailing "--runs" gets an empty value and ends in the usage
        // text.
        const QString value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
        bool ok = !value.isEmpty();
        if (option == u"--runs")
            settings.runs = value.toInt(&ok);
        else if (option == u"--sizes")
            settings.sizes = numbers(value, &ok);
        else if (option == u"--latencies")
            settings.latencies = numbers(value, &ok);
        else if (option == u"--app")
            settings.appPath = value;
        else if (option == u"--logs")
            settings.logDir = QFileInfo(value).absoluteFilePath();
        else
            ok = false;
        usable = ok && settings.runs > 0;
    }
    if (!usable) {
        std::fprintf(stderr, "usage: bench_startup [--runs N] [--sizes 5000,20000,50000] [--latencies 0,80] [--quick] "
                             "[--app PATH] [--logs DIR]\n");
        return 2;
    }
    // A sandbox binary named by the caller wins; the built-in path only fills the gap.
    if (qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"))
        qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    // The folder has to exist before the first run, because StartupRun::start() opens the log file
    // without creating folders.
    if (!QDir().mkpath(settings.logDir)) {
        std::fprintf(stderr, "bench_startup: cannot create the log folder %s\n", qPrintable(settings.logDir));
        return 2;
    }
    std::printf("startup: the app's logs go to %s\n", qPrintable(settings.logDir));
    StartupBench bench(settings);
    return bench.run();
}
