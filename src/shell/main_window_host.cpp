#include "shell/main_window_host.h"

#include <QWindow>

namespace tarvexa {

void MainWindowHost::attach(QWindow *window)
{
    if (window && window->objectName() == QLatin1String(kWindowLabel))
        m_window = window;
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
