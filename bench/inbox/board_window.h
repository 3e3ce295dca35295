#pragma once

#include "board_services.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace tarvexa {
class BoardColumn;
class BoardPage;
}

namespace tarvexa::testing {
struct BoardWindow;
}

namespace tarvexa::bench {

// Picks the software scene graph (and the offscreen platform when there is no display), so
// that frame figures do not depend on whichever GPU driver the machine has. Call it before
// the QGuiApplication exists: both are read when the application starts.
void useSoftwareRendering();

// The value at or above which a share `p` (0..1) of the values lie, nearest-rank.
double percentile(std::vector<double> values, double p);
// CPU time of this process so far.
double cpuSeconds();

// The board page document, loaded by address into its own window the way the router loads it,
// against a signed-in sandbox user whose on-demand system columns are hidden as the hosted
// service keeps them.
struct BoardWindow
{
    BoardWindow();
    ~BoardWindow();

    // False with the reason in *error when the user, the document or the first load fails.
    bool open(testing::SandboxInstance &sandbox, const QString &seed, QSize size, QString *error);

    QQuickItem *item(const QString &name) const;

    // Tops the column up to `cards` with generated conversations (content varied by `seed`)
    // once the page has stopped refreshing, since a refresh re-reads the column and would drop
    // them. The number of cards read from the sandbox before topping up; -1 with the reason in
    // *error.
    int fillColumn(BoardColumn *column, int cards, quint32 seed, QString *error);

    std::unique_ptr<testing::BoardWindow> host;
    // Parts of `host`, once open.
    testing::BoardServices *services = nullptr;
    QQuickWindow *window = nullptr;
    QQuickItem *page = nullptr;
    BoardPage *board = nullptr;
};

} // namespace tarvexa::bench
