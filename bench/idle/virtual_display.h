#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

namespace tarvexa::bench {

// A private Xvfb server and the X tools that drive a window on it: xdotool for the pointer and
// keyboard (real XTEST input, so the app sees what a user would send) and ImageMagick's
// `import` for looking at what the window shows.
class VirtualDisplay
{
public:
    ~VirtualDisplay();

    // Xvfb picks a free display itself (-displayfd), so parallel runs never collide.
    bool start(QString *error);
    void stop();
    QString name() const { return m_name; }
    QString errorOutput();

    // A mapped window of `pid` at least `minimum` wide and high, or an empty string; `seen`
    // lists the process's windows for the error message.
    QString findWindow(qint64 pid, QSize minimum, QString *seen, QString *error);

    bool focus(const QString &window, QString *error);
    bool movePointer(const QString &window, QPoint at, QString *error);
    bool click(QString *error);
    bool pressKey(const QString &keysym, QString *error);
    QImage grab(const QString &window, QString *error);

private:
    bool tool(const QString &program, const QStringList &arguments, QByteArray *output, QString *error,
              int timeoutMs = 10000);

    std::unique_ptr<QProcess> m_xvfb;
    QString m_name;
    QByteArray m_stderr;
};

// Pixels whose colour differs by more than a small tolerance in any channel, inside `area`
// (the whole image when empty). -1 when the images are not the same size.
qint64 changedPixels(const QImage &before, const QImage &after, QRect area = {});

// Children end with this process even when it is killed outright (no destructor runs then).
void endWithParent(QProcess &process);

} // namespace tarvexa::bench
