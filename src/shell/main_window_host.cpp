#include "shell/main_window_host.h"

#include "core/startup_trace.h"

#include <QQuickWindow>
#include <QWindow>

namespace tarvexa {

void MainWindowHost::attach(QWindow *window)
{
    if (!window || window->objectName() != QLatin1String(kWindowLabel))
        return;
    m_window = window;
    // Window managers honour the minimum as a hint only, and some platforms ignore it; below
    // the narrow layout's 360 px (and 600 px of height) nothing is laid out, so hold the floor
    // ourselves as well.
    const auto holdMinimum = [window] {
        const QSize floor = window->minimumSize().expandedTo(window->size());
        if (floor != window->size())
            window->resize(floor);
    };
    connect(window, &QWindow::widthChanged, this, holdMinimum);
    connect(window, &QWindow::heightChanged, this, holdMinimum);
    // Frames reach the screen on the render thread with some scene graph backends: the trace
    // takes them there, without a hop through the event loop that would delay its reading.
    if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && startup_trace::enabled())
        connect(quick, &QQuickWindow::frameSwapped, this, &startup_trace::frameSwapped, Qt::DirectConnection);
}

void MainWindowHost::showMainWindow()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace tarvexa
