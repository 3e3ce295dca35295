#include "shell/main_window_host.h"

#include <QWindow>

namespace tarvexa {

void MainWindowHost::attach(QWindow *window)
{
    if (!window || window->objectName() != QLatin1String(kWindowLabel))
        return;
    m_window = window;
    // Window managers honour the minimum as a hint only, and some platforms ignore it; the
    // layouts below 800 x 600 are not designed, so hold the floor ourselves as well.
    const auto holdMinimum = [window] {
        const QSize floor = window->minimumSize().expandedTo(window->size());
        if (floor != window->size())
            window->resize(floor);
    };
    connect(window, &QWindow::widthChanged, this, holdMinimum);
    connect(window, &QWindow::heightChanged, this, holdMinimum);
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
