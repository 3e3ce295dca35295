#pragma once

#include "board_services.h"

#include <QSize>
#include <QString>

#include <memory>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace tarvexa {
class BoardPage;
}

namespace tarvexa::bench {

// Picks the software scene graph (and the offscreen platform when there is no display), so
// that frame figures do not depend on whichever GPU driver the machine has. Call it before
// the QGuiApplication exists: both are read when the application starts.
void useSoftwareRendering();

QQuickItem *findItem(QQuickItem *root, const QString &name);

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

    std::unique_ptr<testing::BoardServices> services;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QQuickItem *page = nullptr;
    BoardPage *board = nullptr;
};

} // namespace tarvexa::bench
