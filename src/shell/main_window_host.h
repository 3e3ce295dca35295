#pragma once

#include <QObject>
#include <QPointer>

#include <QWindow>

namespace tarvexa {

// The native side of the one window: it answers the show_main_window command. The window is
// created hidden and stays so until the main page has drawn, so the user never sees an empty
// frame.
class MainWindowHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static constexpr const char *kWindowLabel = "main";

    void attach(QWindow *window);
    QWindow *window() const { return m_window; }

    // Shows and focuses the window labelled "main". Without one nothing happens; errors of the
    // window system are not reported, the command always succeeds.
    void showMainWindow();

private:
    QPointer<QWindow> m_window;
};

} // namespace tarvexa
