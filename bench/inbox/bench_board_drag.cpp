// Drags a card of the real board page across the four columns in view and back, up and down
// in each, under the software scene graph, while the New column holds 1,000 cards, and reads
// how long each frame took (between consecutive frameSwapped) while the card was held.
//
// The pointer is scripted the way QTest drives the board's own drag test: a press on the
// card, one mouse move per frame, a release. The pointer travels at a constant speed in wall
// time, so the board's sort pacing (a check at most every 50 ms) sees a hand-like drag
// whatever the frame rate; every placeholder move the drag causes shows up on the column
// models as a moved or inserted row, and those are counted. After the release the card must
// stay in the column and row its placeholder held, and the stored mailbox must agree.
//
// Run: bench_board_drag [cards in New] [pointer speed px/ms] [rounds] [seed]
// Exit status 1 when the p95 frame time is above 16 ms, when New was re-read under the drag
// (the figures would then be for a short column), or when the card does not land where it was
// let go.
#include "board_window.h"

#include "fixtures/page_window.h"
#include "fixtures/sandbox_instance.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_column_model.h"
#include "inbox/board_page.h"
#include "inbox/drag/board_drag.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tarvexa;

namespace {

constexpr double kFrameTargetMs = 16.0;

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(item->boundingRect().center()).toPoint();
}

// Warnings printed while the page runs (QML binding errors, failed stores) are product
// problems worth seeing next to the figures, so they are kept as well as printed.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A polyline walked at a fixed speed: where the pointer is after `distance` px of travel.
struct Path
{
    std::vector<QPointF> points;
    std::vector<double> lengths; // cumulative, one per point

    void add(QPointF point)
    {
        lengths.push_back(points.empty() ? 0.0 : lengths.back() + QLineF(points.back(), point).length());
        points.push_back(point);
    }
    double length() const { return lengths.empty() ? 0.0 : lengths.back(); }
    QPointF at(double distance) const
    {
        if (distance >= length())
            return points.back();
        const auto next = std::upper_bound(lengths.begin(), lengths.end(), distance);
        const auto i = std::size_t(next - lengths.begin());
        const double t = (distance - lengths.at(i - 1)) / (lengths.at(i) - lengths.at(i - 1));
        return points.at(i - 1) + (points.at(i) - points.at(i - 1)) * t;
    }
};

} // namespace

int main(int argc, char **argv)
{
    bench::useSoftwareRendering();
    QGuiApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(keepWarnings);
    const int cardTarget = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    const double speed = argc > 2 ? std::max(0.05, atof(argv[2])) : 1.0;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    const QString seed = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("demo");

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
    BoardDrag *drag = view.board->drag();
    BoardColumn *big = view.board->columnBySlug(QStringLiteral("new"));
    if (!big) {
        std::fprintf(stderr, "the board has no New column\n");
        return 1;
    }
    const int read = view.fillColumn(big, cardTarget, 1000, &error);
    if (read < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int bigCount = std::max(read, cardTarget);

    QQuickItem *bigView = view.item(QStringLiteral("column_new"));
    QQuickItem *bigList = bigView ? testing::findItem(bigView, QStringLiteral("cardList")) : nullptr;
    if (!bigList || !QTest::qWaitFor([&] { return bigList->property("count").toInt() == bigCount; }, 10000)) {
        std::fprintf(stderr, "the New column does not show its %d cards\n", bigCount);
        return 1;
    }

    // The columns that are wholly in view, left to right; their grids join 50 ms after they show.
    const qreal windowWidth = view.window->width();
    std::vector<drag_geometry::ColumnArea> columns;
    const auto inView = [&] {
        columns.clear();
        for (const drag_geometry::ColumnArea &area : drag->areas()) {
            if (area.area.left() >= 0 && area.area.right() <= windowWidth && area.area.width() > 0)
                columns.push_back(area);
        }
        std::sort(columns.begin(), columns.end(),
                  [](const auto &a, const auto &b) { return a.area.left() < b.area.left(); });
        return columns.size() >= 4 && drag->hasGrid(big->boardId());
    };
    if (!QTest::qWaitFor(inView, 10000)) {
        std::fprintf(stderr, "only %zu column grids in view\n", columns.size());
        return 1;
    }
    // The columns' width animations and the first paint settle before the clock runs.
    QTest::qWait(500);
    inView();
    columns.resize(4);
    BoardColumn *lanes[4];
    for (int i = 0; i < 4; ++i)
        lanes[i] = view.board->column(columns[i].boardId);
    if (std::none_of(std::begin(lanes), std::end(lanes), [&](BoardColumn *c) { return c == big; })) {
        std::fprintf(stderr, "the New column is not among the four in view\n");
        return 1;
    }

    BoardColumn *first = lanes[0];
    if (first->cards()->count() == 0) {
        std::fprintf(stderr, "the first column is empty\n");
        return 1;
    }
    const QString id = first->cards()->rows().first().id;
    QQuickItem *card = view.item(QStringLiteral("card_") + id);
    if (!card || !card->isVisible()) {
        std::fprintf(stderr, "the first card of %s is not on screen\n", qPrintable(first->name()));
        return 1;
    }

    // Every placeholder move lands on a column model: a move within a column, or a removal
    // from one and an insertion into another.
    int movedRows = 0;
    int insertedRows = 0;
    int intoBig = 0;
    int outOfBig = 0;
    bool counting = false;
    for (BoardColumn *lane : lanes) {
        BoardColumnModel *model = lane->cards();
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &app, [&] { movedRows += counting ? 1 : 0; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &app, [&, lane] {
            if (!counting)
                return;
            ++insertedRows;
            intoBig += lane == big ? 1 : 0;
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &app, [&, lane] {
            if (counting && lane == big)
                ++outOfBig;
        });
    }

    // The route: the pointer starts on the card's centre; the card keeps its grab offset, so
    // with the pointer on a column's centre line the card lies over that column. The outer
    // eighths of the window scroll the row sideways, which would take the columns away from
    // under the route, so the pointer stays inside them.
    const QPoint start = centreOf(card);
    const qreal zone = windowWidth / 8 + 4;
    const auto laneX = [&](int i) { return std::clamp(columns[i].area.center().x(), zone, windowWidth - zone); };
    const auto top = [&](int i) { return columns[i].area.top() + 60; };
    const auto bottom = [&](int i) { return columns[i].area.bottom() - 70; };
    const auto middle = [&](int i) { return (top(i) + bottom(i)) / 2; };
    Path path;
    path.add(start);
    for (int round = 0; round < rounds; ++round) {
        path.add({laneX(0), bottom(0)});
        path.add({laneX(1), bottom(1)});
        path.add({laneX(1), top(1)});
        path.add({laneX(2), top(2)});
        path.add({laneX(2), bottom(2)});
        path.add({laneX(3), middle(3)});
        path.add({laneX(3), top(3)});
        path.add({laneX(3), bottom(3)});
        path.add({laneX(2), middle(2)});
        path.add({laneX(1), bottom(1)});
        path.add({laneX(0), top(0)});
    }
    // Let go over a column other than the one the card came from and other than New, so the
    // drop is a move the mailbox stores.
    int dropLane = 1;
    while (dropLane < 3 && lanes[dropLane] == big)
        ++dropLane;
    path.add({laneX(dropLane), middle(dropLane)});

    QSignalSpy finished(drag, &BoardDrag::dropFinished);
    QTest::mousePress(view.window, Qt::LeftButton, {}, start);
    if (!drag->active()) {
        std::fprintf(stderr, "the press did not lift the card\n");
        return 1;
    }

    QElapsedTimer clock;
    std::vector<double> frameMs;
    std::vector<double> stepToSwapMs;
    // The figures only count while New really holds its cards; a re-read would empty it.
    int bigFewest = bigList->property("count").toInt();
    // Slow frames, and how many of them drew a placeholder that had just moved.
    int slowFrames = 0;
    int slowAfterSort = 0;
    int sortsAtStep = 0;
    qint64 lastSwap = -1;
    qint64 stepAt = -1;
    qint64 lastStep = -1;
    double travelled = 0;
    int steps = 0;
    bool done = false;
    QEventLoop loop;

    auto advance = [&] {
        const qint64 now = clock.nsecsElapsed();
        // A hand moves at its own pace whatever the frame rate; the step is what it covered
        // since the last event, at least a pixel so every step changes the frame.
        const double elapsedMs = lastStep < 0 ? 16.0 : double(now - lastStep) / 1e6;
        travelled = std::min(path.length(), travelled + std::max(1.0, speed * elapsedMs));
        lastStep = now;
        stepAt = now;
        sortsAtStep = movedRows + insertedRows;
        ++steps;
        QTest::mouseMove(view.window, path.at(travelled).toPoint());
    };
    QObject::connect(view.window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (stepAt < 0 || done)
            return;
        const qint64 now = clock.nsecsElapsed();
        if (lastSwap >= 0) {
            frameMs.push_back(double(now - lastSwap) / 1e6);
            if (frameMs.back() > kFrameTargetMs) {
                ++slowFrames;
                slowAfterSort += movedRows + insertedRows != sortsAtStep ? 1 : 0;
            }
        }
        stepToSwapMs.push_back(double(now - stepAt) / 1e6);
        bigFewest = std::min(bigFewest, bigList->property("count").toInt());
        lastSwap = now;
        stepAt = -1;
        if (travelled >= path.length()) {
            done = true;
            loop.quit();
            return;
        }
        QMetaObject::invokeMethod(view.window, advance, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // A step that changed nothing on screen would wait for a frame forever; ask for one.
    QTimer watchdog;
    watchdog.setInterval(500);
    QObject::connect(&watchdog, &QTimer::timeout, view.window, &QQuickWindow::update);
    watchdog.start();
    QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });

    counting = true;
    const double cpuBefore = bench::cpuSeconds();
    clock.start();
    advance();
    const bool timedOut = loop.exec() != 0;
    // The client's own work per frame; the interval also holds the platform's wait between a
    // requested update and its frame.
    const double cpuPerFrameMs = (bench::cpuSeconds() - cpuBefore) * 1e3 / double(frameMs.size() + 1);
    watchdog.stop();
    counting = false;
    if (timedOut || frameMs.empty()) {
        std::fprintf(stderr, "the drag did not finish (%zu frames)\n", frameMs.size());
        return 1;
    }

    // Where the placeholder stands when the button goes up is where the card must stay.
    const QPoint end = path.points.back().toPoint();
    BoardColumn *heldIn = nullptr;
    int heldRow = -1;
    for (BoardColumn *lane : lanes) {
        if (const int row = lane->cards()->rowOf(id); row >= 0) {
            heldIn = lane;
            heldRow = row;
        }
    }
    QTest::mouseRelease(view.window, Qt::LeftButton, {}, end);
    const bool dropped = finished.count() > 0 || finished.wait(15000);
    // Later notices about the moved thread settle before the check.
    QTest::qWait(BoardDrag::kRecentlyMovedMs + 200);
    const int landedRow = heldIn ? heldIn->cards()->rowOf(id) : -1;
    const QJsonArray stored =
        view.services->emailRows(QStringLiteral("id"), id, QStringLiteral("board_id"));
    const QString storedBoard = stored.isEmpty() ? QString() : stored.first()["board_id"].toString();
    const bool landed = dropped && heldIn && landedRow == heldRow && storedBoard == heldIn->boardId();

    const double p50 = bench::percentile(frameMs, 0.50);
    const double p95 = bench::percentile(frameMs, 0.95);
    const double worst = *std::max_element(frameMs.begin(), frameMs.end());
    const double stepP95 = bench::percentile(stepToSwapMs, 0.95);
    const bool frameOk = p95 <= kFrameTargetMs;
    // New may lose the held card (and gain it back); anything more means it was re-read.
    const bool bigHeld = bigFewest >= bigCount - 1;

    std::printf("board drag, software renderer (%s), %.0fx%d window, New holds %d cards (%d read, %d generated)\n",
                qPrintable(QGuiApplication::platformName()), windowWidth, view.window->height(), bigCount, read,
                std::max(0, cardTarget - read));
    std::printf("  columns in view at the press:");
    for (BoardColumn *lane : lanes)
        std::printf(" %s", qPrintable(lane->name()));
    std::printf("\n  %d rounds, %.0f px of pointer travel at %.2f px/ms, %d moves, %zu frames in %.2f s\n",
                rounds, path.length(), speed, steps, frameMs.size() + 1, double(lastSwap) / 1e9);
    std::printf("  frame time: median %.2f ms, p95 %.2f ms, worst %.2f ms (move to frame p95 %.2f ms)\n", p50, p95,
                worst, stepP95);
    std::printf("  frames over %.0f ms: %d, %d of them right after a sort move\n", kFrameTargetMs, slowFrames,
                slowAfterSort);
    std::printf("  client cpu per frame: %.2f ms; fewest cards in New during the drag: %d\n", cpuPerFrameMs,
                bigFewest);
    std::printf("  sort moves: %d within a column, %d into a column (%d into New, %d out of New)\n", movedRows,
                insertedRows, intoBig, outOfBig);
    std::printf("  let go in %s row %d; after the drop: row %d there, stored in %s%s\n",
                heldIn ? qPrintable(heldIn->name()) : "no column", heldRow, landedRow,
                storedBoard == (heldIn ? heldIn->boardId() : QString()) ? "the same column" : "another column",
                dropped ? "" : " (the drop never finished)");
    std::printf("  after the drop New holds %d cards\n", bigList->property("count").toInt());
    std::printf("  warnings printed during the run: %lld\n", qlonglong(g_warnings.size()));
    for (qsizetype i = 0; i < std::min<qsizetype>(g_warnings.size(), 10); ++i)
        std::printf("    %s\n", qPrintable(g_warnings.at(i).left(300)));
    std::printf("  %s p95 frame time %.2f ms (target <= %.0f ms)\n", frameOk ? "PASS" : "FAIL", p95, kFrameTargetMs);
    std::printf("  %s New held its %d cards through the drag\n", bigHeld ? "PASS" : "FAIL", bigCount);
    std::printf("  %s the card stays where it was let go\n", landed ? "PASS" : "FAIL");
    return frameOk && bigHeld && landed ? 0 : 1;
}
