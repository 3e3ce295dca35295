// Scrolls the New column of the real board page through 2,000 cards, one fixed step per
// frame, under the software scene graph, and reads two things off the run: how long each
// frame took (between consecutive frameSwapped) and how many card delegates are alive at
// each frame compared with how many fit in the column.
//
// The page is the shipped BoardPage document against a sandbox user; the New column is read
// from the sandbox and then filled up to the card count with generated conversations through
// the column's own model, as a later page would append them.
//
// Run: bench_board_scroll [cards] [step px per frame] [seed]
// Exit status 1 when a target is missed: p95 frame time <= 16 ms, delegates <= 3x visible.
#include "board_window.h"

#include "fixtures/page_window.h"
#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tarvexa;

namespace {

constexpr double kFrameTargetMs = 16.0;
constexpr double kDelegateFactor = 3.0;
// A card's slot in the list: the card and the gap under it.
constexpr double kSlot = 120.0;

int liveCards(QQuickItem *contentItem)
{
    int n = 0;
    for (const QQuickItem *child : contentItem->childItems()) {
        if (child->objectName().startsWith(QLatin1String("card_")))
            ++n;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useSoftwareRendering();
    QGuiApplication app(argc, argv);
    const int cardTarget = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    const double step = argc > 2 ? std::max(1.0, atof(argv[2])) : 96.0;
    const QString seed = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("demo");

    testing::SandboxInstance sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    bench::BoardWindow view;
    QString error;
    if (!view.open(sandbox, seed, QSize(1400, 820), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    BoardColumn *column = view.board->columnBySlug(QStringLiteral("new"));
    if (!column) {
        std::fprintf(stderr, "the board has no New column\n");
        return 1;
    }
    const int read = view.fillColumn(column, cardTarget, 2000, &error);
    if (read < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int cardCount = std::max(read, cardTarget);

    QQuickItem *columnView = view.item(QStringLiteral("column_new"));
    QQuickItem *list = columnView ? testing::findItem(columnView, QStringLiteral("cardList")) : nullptr;
    if (!list) {
        std::fprintf(stderr, "the New column has no card list on screen\n");
        return 1;
    }
    auto *contentItem = list->property("contentItem").value<QQuickItem *>();
    if (!QTest::qWaitFor([&] { return list->property("count").toInt() == cardCount; }, 10000)) {
        std::fprintf(stderr, "the card list holds %d cards, not %d\n", list->property("count").toInt(), cardCount);
        return 1;
    }
    // The columns' width animations and the first paint settle before the clock runs.
    QTest::qWait(500);

    const qreal originY = list->property("originY").toReal();
    const qreal start = originY;
    const qreal end = originY + list->property("contentHeight").toReal() - list->height();
    const int visible = int(std::ceil(list->height() / kSlot)) + 1;
    if (end <= start) {
        std::fprintf(stderr, "the column does not scroll (content %.0f, view %.0f)\n",
                     list->property("contentHeight").toReal(), list->height());
        return 1;
    }

    QElapsedTimer clock;
    std::vector<double> frameMs;      // between consecutive frames of the scroll
    std::vector<double> stepToSwapMs; // from setting contentY to the frame that shows it
    std::vector<int> alive;
    qreal y = start;
    qint64 lastSwap = -1;
    qint64 stepAt = -1;
    bool done = false;
    QEventLoop loop;

    auto advance = [&] {
        y = std::min(end, y + step);
        stepAt = clock.nsecsElapsed();
        list->setProperty("contentY", y);
    };
    QObject::connect(view.window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (stepAt < 0 || done)
            return;
        const qint64 now = clock.nsecsElapsed();
        if (lastSwap >= 0)
            frameMs.push_back(double(now - lastSwap) / 1e6);
        stepToSwapMs.push_back(double(now - stepAt) / 1e6);
        lastSwap = now;
        stepAt = -1;
        alive.push_back(liveCards(contentItem));
        if (y >= end) {
            done = true;
            loop.quit();
            return;
        }
        // The next step after this frame is out, as a scripted wheel would give it.
        QMetaObject::invokeMethod(list, advance, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // A step that changed nothing on screen would wait for a frame forever; ask for one.
    QTimer watchdog;
    watchdog.setInterval(500);
    QObject::connect(&watchdog, &QTimer::timeout, view.window, &QQuickWindow::update);
    watchdog.start();
    QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });

    const double cpuBefore = bench::cpuSeconds();
    clock.start();
    list->setProperty("contentY", start);
    advance();
    const bool timedOut = loop.exec() != 0;
    // The client's own work per frame; the interval also holds the platform's wait between a
    // requested update and its frame.
    const double cpuPerFrameMs = (bench::cpuSeconds() - cpuBefore) * 1e3 / double(std::max<std::size_t>(1, alive.size()));
    watchdog.stop();
    if (timedOut || frameMs.empty()) {
        std::fprintf(stderr, "the scroll did not finish (%zu frames)\n", frameMs.size());
        return 1;
    }

    if (list->property("count").toInt() != cardCount) {
        std::fprintf(stderr, "the column changed under the scroll: %d cards, not %d\n",
                     list->property("count").toInt(), cardCount);
        return 1;
    }

    const double p50 = bench::percentile(frameMs, 0.50);
    const double p95 = bench::percentile(frameMs, 0.95);
    const double worst = *std::max_element(frameMs.begin(), frameMs.end());
    const double stepP95 = bench::percentile(stepToSwapMs, 0.95);
    const int maxAlive = *std::max_element(alive.begin(), alive.end());
    std::vector<double> aliveValues(alive.begin(), alive.end());
    const double medianAlive = bench::percentile(aliveValues, 0.5);
    const double ratio = double(maxAlive) / visible;
    const bool frameOk = p95 <= kFrameTargetMs;
    const bool delegatesOk = maxAlive <= kDelegateFactor * visible;

    std::printf("board scroll, software renderer (%s), New column of %d cards (%d read, %d generated)\n",
                qPrintable(QGuiApplication::platformName()), list->property("count").toInt(), read,
                std::max(0, cardTarget - read));
    std::printf("  scrolled %.0f px in %.0f px steps, list %.0f px high, %zu frames in %.2f s\n", end - start,
                step, list->height(), alive.size(), double(lastSwap) / 1e9);
    std::printf("  frame time: median %.2f ms, p95 %.2f ms, worst %.2f ms (step to frame p95 %.2f ms)\n", p50, p95,
                worst, stepP95);
    std::printf("  client cpu per frame: %.2f ms\n", cpuPerFrameMs);
    std::printf("  delegates alive: max %d, median %.0f; visible %d; max/visible %.2f\n", maxAlive, medianAlive,
                visible, ratio);
    std::printf("  %s p95 frame time %.2f ms (target <= %.0f ms)\n", frameOk ? "PASS" : "FAIL", p95,
                kFrameTargetMs);
    std::printf("  %s delegates %d <= %.0f x %d visible = %.0f\n", delegatesOk ? "PASS" : "FAIL", maxAlive,
                kDelegateFactor, visible, kDelegateFactor * visible);
    return frameOk && delegatesOk ? 0 : 1;
}
