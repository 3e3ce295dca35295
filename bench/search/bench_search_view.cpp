// The search on the real board page (BoardPage document, software scene graph): the time from
// the search's answer being taken (`searching` turning false) to the frame that shows the
// results column's cards, and, while "budget meeting" is typed into the search field one key at
// a time, the longest a key or a frame holds the interface thread: from the key's delivery to
// the frame that shows it, and every frame's own synchronise-and-render time (sender
// suggestions answer in between). Exit status 1 past a target: paint <= 50 ms, frame <= 16 ms.

#include "board_window.h"

#include "board/board_access.h"
#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "inbox/board_page.h"
#include "search/search_session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvexa;

namespace {

constexpr double kPaintTargetMs = 50.0;
constexpr double kFrameTargetMs = 16.0;
constexpr int kSearchRuns = 15;

double ms(qint64 nanos)
{
    return nanos / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useSoftwareRendering();
    QGuiApplication app(argc, argv);
    qputenv("TARVEXA_SANDBOX_BIN", TARVEXA_SANDBOX_PATH);
    testing::SandboxInstance sandbox;
    if (!sandbox.start(60000)) {
        std::fprintf(stderr, "cannot start the sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    testing::BoardWindow view(sandbox);
    view.panels->add(QStringLiteral("filter"), QUrl(QStringLiteral("qrc:/Tarvexa/Search/qml/FilterPanelView.qml")));
    view.panels->add(QStringLiteral("results"), QUrl(QStringLiteral("qrc:/Tarvexa/Search/qml/SearchResultsColumn.qml")));
    view.panels->addController(QStringLiteral("search"),
                               [](BoardAccess &board) -> QObject * { return new SearchSession(board); });
    QString error;
    if (!view.signInNewUser(QStringLiteral("demo"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    view.hideSystemColumns();
    if (!view.show(QSize(1400, 860), &error) || !view.waitUntilReady(60000, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto *session = qobject_cast<SearchSession *>(view.board->panels()->controller(QStringLiteral("search")));
    QQuickWindow *window = view.window;

    // Every frame's own cost: from synchronising to the swap.
    QElapsedTimer clock;
    clock.start();
    qint64 syncAt = 0;
    std::vector<double> frameCosts;
    bool recordFrames = false;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { syncAt = clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (recordFrames && syncAt > 0)
            frameCosts.push_back(ms(clock.nsecsElapsed() - syncAt));
    }, Qt::DirectConnection);

    // Paint after the answer: a 50-result search, then the frame that shows its cards.
    std::vector<double> paints;
    int shownResults = 0;
    for (int run = 0; run < kSearchRuns; ++run) {
        session->clearSearch();
        QTest::qWaitFor([&] { return !view.board->panels()->searchActive(); }, 2000);
        qint64 answeredAt = -1;
        const auto connection = QObject::connect(session, &SearchSession::stateChanged, session, [&] {
            if (!session->searching() && answeredAt < 0)
                answeredAt = clock.nsecsElapsed();
        });
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        session->runSearch({}, {}, QStringLiteral("hi there"));
        if (!QTest::qWaitFor([&] { return answeredAt >= 0; }, 10000)) {
            std::fprintf(stderr, "search %d did not answer\n", run);
            return 1;
        }
        QObject::disconnect(connection);
        swapped.clear();
        if (!swapped.wait(2000)) {
            std::fprintf(stderr, "no frame after search %d\n", run);
            return 1;
        }
        paints.push_back(ms(clock.nsecsElapsed() - answeredAt));
        shownResults = session->results()->rowCount();
    }

    // Typing: each key from its delivery to the frame that shows it.
    session->clearSearch();
    session->focusSearch();
    QQuickItem *field = nullptr;
    QTest::qWaitFor([&] { return (field = testing::findItem(window->contentItem(), "freeTextField")) && field->hasActiveFocus(); }, 5000);
    if (!field) {
        std::fprintf(stderr, "no search field\n");
        return 1;
    }
    std::vector<double> keys;
    recordFrames = true;
    const QByteArray text("budget meeting");
    for (const char c : text) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        const qint64 start = clock.nsecsElapsed();
        QTest::keyClick(window, c);
        if (!swapped.wait(1000)) {
            std::fprintf(stderr, "no frame after a key\n");
            return 1;
        }
        keys.push_back(ms(clock.nsecsElapsed() - start));
        // The suggestion delay passes between some keys, as when a person pauses.
        if (c == 't')
            QTest::qWaitFor([&] { return !session->filter()->suggestionPending(); }, 2000);
    }
    QTest::qWaitFor([&] { return !session->filter()->suggestionPending(); }, 2000);
    recordFrames = false;

    const double paintMedian = bench::percentile(paints, 0.5);
    const double paintWorst = *std::max_element(paints.begin(), paints.end());
    const double keyWorst = *std::max_element(keys.begin(), keys.end());
    const double frameWorst = frameCosts.empty() ? 0 : *std::max_element(frameCosts.begin(), frameCosts.end());
    std::printf("results column painted after the answer (%d cards): median %5.1f ms, worst %5.1f ms (target %.0f ms)\n",
                shownResults, paintMedian, paintWorst, kPaintTargetMs);
    std::printf("typing %d keys: key to frame worst %5.1f ms, median %5.1f ms; %zu frames, worst frame %5.1f ms (target %.0f ms)\n",
                int(text.size()), keyWorst, bench::percentile(keys, 0.5), frameCosts.size(), frameWorst, kFrameTargetMs);
    const bool within = paintWorst <= kPaintTargetMs && keyWorst <= kFrameTargetMs && frameWorst <= kFrameTargetMs;
    return within ? 0 : 1;
}
