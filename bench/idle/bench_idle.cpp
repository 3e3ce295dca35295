// The shipped app left alone after signing in: how much of one core it burns while nobody
// touches it, right after the board loaded, after a card was opened and closed, and after the
// sync panel came and went. Anything that keeps animating or polling in the background shows up
// here. Runs the real `tarvexa` and `tarvexa-sandbox` on a private Xvfb display and drives the
// window with real X input.
//
// Painted frames are counted from the scene graph's per-frame log line; writing those lines
// costs the app a little while it paints, nothing while it is really idle. The app's output
// and pictures of each step (idle-*.png) land next to the log, the working folder by default.
//
//   ctest -L bench -R idle
//   bench_idle [--seconds N] [--app PATH] [--log FILE] [--log-rules 'qt.quick.dirty=true']

#include "app_under_test.h"
#include "virtual_display.h"

#include "fixtures/sandbox_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QList>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace tarvexa;
using namespace tarvexa::bench;

namespace {

constexpr double kTargetPercent = 1.0;
// Inside the first column's first card in the 1200 x 800 window: under the 52 px header, the
// board's 8 px margin, the 32 px column title and its 6 px gap the card spans y 98-210; with the
// keychain notice above the board (no keychain here) about 57 px lower. This point hits both.
constexpr QPoint kFirstCard{150, 190};
constexpr QSize kWindowSize{1000, 700};
// The sync panel's corner: 320 px wide, 16 px from the right and bottom edges.
constexpr int kPanelCornerWidth = 360;
constexpr int kPanelCornerHeight = 260;

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figure
{
    QString situation;
    double percent = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    qint64 frames = 0;
    qint64 requests = 0;
};

class IdleBench
{
public:
    IdleBench(int seconds, QString appPath, QString logPath, QString logRules)
        : m_seconds(seconds)
        , m_appPath(std::move(appPath))
        , m_logPath(std::move(logPath))
        , m_logRules(std::move(logRules))
    {
    }

    int run()
    {
        if (!setUp() || !settle(QStringLiteral("loading the board"), 90000))
            return 1;
        if (!measure(QStringLiteral("after sign-in and board load")))
            return 1;
        if (!openAndCloseCard() || !settle(QStringLiteral("closing the card"), 45000))
            return 1;
        if (!measure(QStringLiteral("after opening and closing a card")))
            return 1;
        if (!showAndHideSyncPanel() || !settle(QStringLiteral("hiding the sync panel"), 45000))
            return 1;
        if (!measure(QStringLiteral("after the sync panel showed and hid")))
            return 1;

        bool pass = true;
        for (const Figure &figure : std::as_const(m_figures))
            pass = pass && figure.percent <= kTargetPercent;
        std::printf("idle: %s (target: at most %.2f %% of one core in every situation)\n",
                    pass ? "PASS" : "FAIL", kTargetPercent);
        return pass ? 0 : 1;
    }

private:
    bool fail(const QString &step, const QString &reason)
    {
        std::printf("idle: FAIL: %s: %s\n", qPrintable(step), qPrintable(reason));
        if (m_app.pid() > 0) {
            const QString tail = m_app.logTail();
            if (!tail.isEmpty())
                std::printf("idle: last lines of the app's output (%s):\n%s\n", qPrintable(m_logPath),
                            qPrintable(tail));
        }
        std::fflush(stdout);
        return false;
    }

    bool setUp()
    {
        if (!m_sandbox.start(20000))
            return fail(QStringLiteral("starting tarvexa-sandbox"), m_sandbox.errorString());
        QString error;
        if (!m_display.start(&error))
            return fail(QStringLiteral("starting Xvfb"), error);

        const QJsonObject config = m_sandbox.config();
        QByteArray configText;
        for (const char *key : {"backend_base_url", "auth_service_url", "auth_service_anon_key",
                                "chat_model_base_url", "update_manifest_url"})
            configText += QByteArray(key) + " = " + config.value(QLatin1String(key)).toString().toUtf8()
                          + '\n';
        AppUnderTest::Launch launch{
            m_appPath, m_display.name(), configText, m_sandbox.demoEmail(), m_sandbox.demoPassword(),
            m_logPath, m_logRules};
        if (!m_app.start(launch, &error))
            return fail(QStringLiteral("starting tarvexa"), error);

        const QDeadlineTimer deadline(60000);
        QString seen;
        while (m_window.isEmpty()) {
            if (!m_app.isRunning())
                return fail(QStringLiteral("waiting for the window"),
                            QStringLiteral("the app %1").arg(m_app.exitDescription()));
            m_window = m_display.findWindow(m_app.pid(), kWindowSize, &seen, &error);
            if (!error.isEmpty())
                return fail(QStringLiteral("waiting for the window"), error);
            if (m_window.isEmpty() && deadline.hasExpired())
                return fail(QStringLiteral("waiting for the window"),
                            QStringLiteral("no window of at least %1x%2 within 60 s (windows of the app:%3)")
                                .arg(kWindowSize.width())
                                .arg(kWindowSize.height())
                                .arg(seen.isEmpty() ? QStringLiteral(" none") : seen));
            if (m_window.isEmpty())
                pause(250);
        }
        std::printf("idle: tarvexa (pid %lld) on Xvfb %s, window %s, sandbox %s, renderer %s; app output in %s\n",
                    static_cast<long long>(m_app.pid()), qPrintable(m_display.name()), qPrintable(m_window),
                    qPrintable(m_sandbox.backendUrl()),
                    m_app.renderer().isEmpty() ? "(not reported)" : qPrintable(m_app.renderer()),
                    qPrintable(m_logPath));
        std::fflush(stdout);
        return true;
    }

    // Table requests the sandbox has answered so far, over every table and method; -1 when it
    // cannot tell.
    qint64 tableRequests()
    {
        int status = 0;
        const QJsonObject counts = m_sandbox.request("GET", QStringLiteral("/__sandbox/requests"), {},
                                                     &status);
        if (status != 200)
            return -1;
        qint64 total = 0;
        for (const QJsonValue &table : counts) {
            const QJsonObject methods = table.toObject();
            for (const QJsonValue &count : methods)
                total += count.toInteger();
        }
        return total;
    }

    // Loaded and quiet: the app has made table requests, none for 3 s, and its CPU use over the
    // last 2 s is low. An app that never calms down (the very fault this looks for) still gets
    // measured once its requests have stopped for 10 s.
    bool settle(const QString &after, int timeoutMs)
    {
        constexpr int kTickMs = 250;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTotal = -2;
        qint64 stableSince = 0;
        std::deque<std::pair<qint64, double>> cpu;
        while (clock.elapsed() < timeoutMs) {
            if (!m_app.isRunning())
                return fail(QStringLiteral("waiting for the app to settle after %1").arg(after),
                            QStringLiteral("the app %1").arg(m_app.exitDescription()));
            const qint64 now = clock.elapsed();
            const qint64 total = tableRequests();
            if (total < 0)
                return fail(QStringLiteral("waiting for the app to settle after %1").arg(after),
                            QStringLiteral("the sandbox does not answer GET /__sandbox/requests: %1")
                                .arg(m_sandbox.errorString()));
            cpu.emplace_back(now, m_app.cpuSeconds());
            while (cpu.size() > 1 && now - cpu.front().first > 2000)
                cpu.pop_front();
            if (total != lastTotal) {
                lastTotal = total;
                stableSince = now;
            }
            const qint64 quietFor = now - stableSince;
            const double span = double(now - cpu.front().first) / 1000.0;
            const double recentPercent = span > 1.5 ? (cpu.back().second - cpu.front().second) / span * 100.0
                                                    : 100.0;
            if (total > 0 && quietFor >= 3000 && (recentPercent < 5.0 || quietFor >= 10000))
                return true;
            pause(kTickMs);
        }
        return fail(
            QStringLiteral("waiting for the app to settle after %1").arg(after),
            lastTotal <= 0
                ? QStringLiteral("the app read no table within %1 s: the board never loaded (did the demo"
                                 " sign-in fail?)")
                      .arg(timeoutMs / 1000)
                : QStringLiteral("table requests did not stop within %1 s (%2 so far)")
                      .arg(timeoutMs / 1000)
                      .arg(lastTotal));
    }

    bool measure(const QString &situation)
    {
        const qint64 requestsBefore = tableRequests();
        const qint64 framesBefore = m_app.framesPainted();
        QElapsedTimer wall;
        const double cpuBefore = m_app.cpuSeconds();
        wall.start();
        pause(m_seconds * 1000);
        const double cpuAfter = m_app.cpuSeconds();
        const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        if (cpuBefore < 0 || cpuAfter < 0)
            return fail(QStringLiteral("measuring %1").arg(situation),
                        m_app.isRunning() ? QStringLiteral("cannot read /proc/%1/stat").arg(m_app.pid())
                                          : QStringLiteral("the app %1").arg(m_app.exitDescription()));
        Figure figure{
            situation,   (cpuAfter - cpuBefore) / wallSeconds * 100.0, cpuAfter - cpuBefore,
            wallSeconds, m_app.framesPainted() - framesBefore,         tableRequests() - requestsBefore};
        std::printf("idle %-38s %6.2f %% of one core (%.2f s CPU in %.1f s; %lld frames painted, %lld table "
                    "requests) %s\n",
                    qPrintable(situation + u':'), figure.percent, figure.cpuSeconds, figure.wallSeconds,
                    static_cast<long long>(figure.frames), static_cast<long long>(figure.requests),
                    figure.percent <= kTargetPercent ? "ok" : "OVER TARGET");
        std::fflush(stdout);
        m_figures.append(figure);
        return true;
    }

    // Keeps what the window showed at each step next to the log, for when a step fails.
    void keep(const QImage &image, const char *name)
    {
        const QString path = QFileInfo(m_logPath).dir().filePath(
            QStringLiteral("idle-%1.png").arg(QLatin1String(name)));
        if (!image.isNull())
            image.save(path);
    }

    // Grabs the window until `done` accepts the picture or `timeoutMs` passes; returns the last
    // picture (null on a grab failure, with `error` set).
    QImage grabUntil(const std::function<bool(const QImage &)> &done, int timeoutMs, QString *error)
    {
        const QDeadlineTimer deadline(timeoutMs);
        QImage image;
        do {
            image = m_display.grab(m_window, error);
            if (image.isNull() || done(image))
                return image;
            pause(200);
        } while (!deadline.hasExpired());
        return image;
    }

    bool openAndCloseCard()
    {
        const QString step = QStringLiteral("opening and closing a card");
        QString error;
        // Hover first, so the picture before the click already shows the hovered card.
        if (!m_display.focus(m_window, &error) || !m_display.movePointer(m_window, kFirstCard, &error))
            return fail(step, error);
        pause(1000);
        const QImage before = m_display.grab(m_window, &error);
        if (before.isNull())
            return fail(step, error);
        const qint64 area = qint64(before.width()) * before.height();
        if (!m_display.click(&error))
            return fail(step, error);
        // The detail pane opens beside the column in place of the others: mostly white on white,
        // but its frame, the columns it covers and the opened card's border change about 5 %.
        const qint64 openedAt = area / 40;
        const qint64 closedBelow = area / 200;
        const QImage opened = grabUntil(
            [&](const QImage &now) { return changedPixels(before, now) > openedAt; }, 5000, &error);
        if (opened.isNull())
            return fail(step, error);
        keep(before, "card-before");
        keep(opened, "card-open");
        const qint64 openChange = changedPixels(before, opened);
        if (openChange <= openedAt)
            return fail(step,
                        QStringLiteral(
                            "no detail pane opened after a click at (%1, %2): only %3 of %4 pixels changed;"
                            " is the first column's first card still there?")
                            .arg(kFirstCard.x())
                            .arg(kFirstCard.y())
                            .arg(openChange)
                            .arg(area));
        pause(500);
        if (!m_display.pressKey(QStringLiteral("Escape"), &error))
            return fail(step, error);
        const QImage closed = grabUntil(
            [&](const QImage &now) { return changedPixels(before, now) < closedBelow; }, 5000, &error);
        if (closed.isNull())
            return fail(step, error);
        keep(closed, "card-closed");
        const qint64 closeChange = changedPixels(before, closed);
        std::printf(
            "idle: the card's pane changed %lld pixels when it opened, %lld were left when it closed\n",
            static_cast<long long>(openChange), static_cast<long long>(closeChange));
        if (closeChange >= closedBelow)
            return fail(step, QStringLiteral("Escape did not close the detail pane: %1 of %2 pixels still "
                                             "differ from before the click")
                                  .arg(closeChange)
                                  .arg(area));
        return true;
    }

    bool pushSync(const QJsonObject &progress, const QString &step)
    {
        // The channel may still be connecting; a message nobody received does not count.
        const QDeadlineTimer deadline(30000);
        const QJsonObject body{{QStringLiteral("email"), m_sandbox.demoEmail()},
                               {QStringLiteral("push"), progress}};
        do {
            int status = 0;
            const QJsonObject answer = m_sandbox.request("POST", QStringLiteral("/__sandbox/sync"), body,
                                                         &status);
            if (status != 200)
                return fail(step, QStringLiteral("POST /__sandbox/sync answered %1").arg(status));
            if (answer.value(QLatin1String("delivered")).toInt() > 0)
                return true;
            pause(500);
        } while (!deadline.hasExpired());
        return fail(step, QStringLiteral("the app has no sync channel open (nothing delivered within 30 s)"));
    }

    bool showAndHideSyncPanel()
    {
        const QString step = QStringLiteral("showing and hiding the sync panel");
        QString error;
        const QImage before = m_display.grab(m_window, &error);
        if (before.isNull())
            return fail(step, error);
        const QRect corner(before.width() - kPanelCornerWidth, before.height() - kPanelCornerHeight,
                           kPanelCornerWidth, kPanelCornerHeight);
        constexpr qint64 kShownChange = 1000;
        constexpr qint64 kHiddenChange = 100;
        const QJsonObject running{{QStringLiteral("stage"), QStringLiteral("fetching")},
                                  {QStringLiteral("percentage"), 40},
                                  {QStringLiteral("message"), QStringLiteral("Fetching new mail")}};
        if (!pushSync(running, step))
            return false;
        const QImage arriving = grabUntil(
            [&](const QImage &now) { return changedPixels(before, now, corner) > kShownChange; }, 5000,
            &error);
        if (arriving.isNull())
            return fail(step, error);
        keep(before, "sync-before");
        keep(arriving, "sync-shown");
        if (changedPixels(before, arriving, corner) <= kShownChange)
            return fail(step, QStringLiteral("the sync panel did not appear in the lower right corner"));
        // Past its 300 ms slide-in, for the picture and the figure below.
        pause(1500);
        const QImage shown = m_display.grab(m_window, &error);
        if (shown.isNull())
            return fail(step, error);
        keep(shown, "sync-shown");
        const QJsonObject complete{{QStringLiteral("stage"), QStringLiteral("complete")},
                                   {QStringLiteral("percentage"), 100},
                                   {QStringLiteral("message"), QStringLiteral("All mail fetched")}};
        if (!pushSync(complete, step))
            return false;
        QElapsedTimer sinceComplete;
        sinceComplete.start();
        const QImage hidden = grabUntil(
            [&](const QImage &now) { return changedPixels(before, now, corner) < kHiddenChange; }, 15000,
            &error);
        if (hidden.isNull())
            return fail(step, error);
        keep(hidden, "sync-hidden");
        if (changedPixels(before, hidden, corner) >= kHiddenChange)
            return fail(step,
                        QStringLiteral("the sync panel was still showing 15 s after the complete stage"));
        std::printf("idle: the sync panel changed %lld pixels of its corner, and hid %.1f s after the "
                    "complete stage\n",
                    static_cast<long long>(changedPixels(before, shown, corner)),
                    double(sinceComplete.elapsed()) / 1000.0);
        return true;
    }

    int m_seconds;
    QString m_appPath;
    QString m_logPath;
    QString m_logRules;
    // Declared in start order: destroyed (stopped) in reverse, the app first.
    testing::SandboxInstance m_sandbox{QStringLiteral("demo")};
    VirtualDisplay m_display;
    AppUnderTest m_app;
    QString m_window;
    QList<Figure> m_figures;
};

std::unique_ptr<IdleBench> runningBench;
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Ctrl-C or a SIGTERM still stop the app, the sandbox and Xvfb and remove their folders. (A
// SIGKILL cannot be caught: the children then end through their parent-death signal.)
void stopOnSignals(QObject *context)
{
    if (::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        std::printf("idle: FAIL: interrupted; stopping the app, the sandbox and Xvfb\n");
        runningBench.reset();
        std::fflush(stdout);
        ::_exit(1);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int seconds = 20;
    // Beside the other benchmarks' logs in the temporary folder, never in the build tree.
    QString logPath = QDir::temp().filePath(QStringLiteral("tarvexa-bench-idle.log"));
    QString logRules;
    QString appPath = QStringLiteral(TARVEXA_APP_PATH);
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (arguments.at(i) == u"--seconds" && value.toInt() > 0)
            seconds = value.toInt();
        else if (arguments.at(i) == u"--log" && !value.isEmpty())
            logPath = QFileInfo(value).absoluteFilePath();
        else if (arguments.at(i) == u"--app" && !value.isEmpty())
            appPath = value;
        else if (arguments.at(i) == u"--log-rules" && !value.isEmpty())
            logRules = value;
        else {
            std::fprintf(stderr,
                         "usage: bench_idle [--seconds N] [--app PATH] [--log FILE] [--log-rules RULES]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"))
        qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    stopOnSignals(&application);
    runningBench = std::make_unique<IdleBench>(seconds, appPath, logPath, logRules);
    const int status = runningBench->run();
    runningBench.reset();
    return status;
}
