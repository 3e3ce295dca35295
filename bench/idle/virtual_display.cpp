/*
 * Runs a private Xvfb display and drives a window on it through short-lived xdotool and import
 * processes, so the bench sees and handles the app from outside. A successful start() fixes the
 * display name, which each helper then receives through its environment. findWindow() turns a
 * process id into the window id that focus(), movePointer() and grab() take, while click() and
 * pressKey() act on the current pointer and focus. Calls block until the helper ends, and failures
 * come back as a false, empty or null result with text for the caller.
 */
#include "virtual_display.h"

#include <QDeadlineTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace tarvexa::bench {

// Must be called before the process starts: the modifier runs in the child between fork and exec,
// and the parent-death signal set there survives the exec.
void endWithParent(QProcess &process)
{
#ifdef Q_OS_LINUX
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

// Blocks until the server has reported its display number, so clients can connect as soon as this
// returns true. On failure m_name is left unset.
bool VirtualDisplay::start(QString *error)
{
    m_xvfb = std::make_unique<QProcess>();
    m_xvfb->setProgram(QStringLiteral("Xvfb"));
    // -noreset: a desktop's display server keeps running its state while clients come and go
    // (its window manager stays); Xvfb would otherwise start afresh each time its last client
    // leaves, some 20 ms that a program's first connection then waits for.
    m_xvfb->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    endWithParent(*m_xvfb);
    m_xvfb->start();
    if (!m_xvfb->waitForStarted(5000)) {
        *error = QStringLiteral("cannot start Xvfb (%1); install it with scripts/setup-deps")
                     .arg(m_xvfb->errorString());
        return false;
    }
    QByteArray out;
    const QDeadlineTimer deadline(15000);
    // The number may arrive in pieces, so reading goes on to the newline. An early exit of Xvfb
    // ends the loop too, instead of using up the 15 s.
    while (!out.contains('\n') && m_xvfb->state() == QProcess::Running && !deadline.hasExpired()) {
        // At least 1 ms, because a negative timeout would make Qt wait forever.
        m_xvfb->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_xvfb->readAllStandardOutput();
    }
    bool ok = false;
    // Empty output fails the conversion, so a dead or silent server lands in the error branch;
    // "99\n" becomes display ":99".
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb reported no display within 15 s: %1").arg(errorOutput());
        return false;
    }
    m_name = QStringLiteral(":%1").arg(number);
    return true;
}

// May be called repeatedly or after a failed start, as it returns at once when nothing runs.
// SIGTERM gets 5 s before SIGKILL.
void VirtualDisplay::stop()
{
    if (!m_xvfb || m_xvfb->state() == QProcess::NotRunning)
        return;
    m_xvfb->terminate();
    if (!m_xvfb->waitForFinished(5000)) {
        m_xvfb->kill();
        m_xvfb->waitForFinished(2000);
    }
}

// Reading drains the pipe, so the text is gathered in m_stderr and a later call still has the
// earlier part. Only the last 2000 bytes are returned.
QString VirtualDisplay::errorOutput()
{
    if (m_xvfb)
        m_stderr += m_xvfb->readAllStandardError();
    return QString::fromLocal8Bit(m_stderr.right(2000)).trimmed();
}

// Runs one helper to its end and succeeds only on a normal exit with code 0. A null output drops
// what the helper printed; otherwise it is filled even when the exit code reports failure.
bool VirtualDisplay::tool(const QString &program, const QStringList &arguments, QByteArray *output,
                          QString *error, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    process.setProcessEnvironment(env);
    endWithParent(process);
    process.start(program, arguments);
    const QString command = program + u' ' + arguments.join(u' ');
    if (!process.waitForStarted(5000)) {
        *error = QStringLiteral("cannot run %1 (%2); install it with scripts/setup-deps")
                     .arg(program, process.errorString());
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        *error = QStringLiteral("%1 did not finish within %2 ms").arg(command).arg(timeoutMs);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed (exit %2): %3")
                     .arg(command)
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Meant for polling: an empty result with an empty error means no fitting window yet. Returns the
// first visible window that reaches the minimum in both directions.
QString VirtualDisplay::findWindow(qint64 pid, QSize minimum, QString *seen, QString *error)
{
    QByteArray ids;
    QString none;
    // Exits 1 while no window matches yet.
    if (!tool(QStringLiteral("xdotool"),
              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
               QString::number(pid)},
              &ids, &none)) {
        // Only a helper that could not be launched is passed on, recognised by how tool() begins
        // that message; trying again would not cure it.
        if (none.startsWith(QStringLiteral("cannot run")))
            *error = none;
        return {};
    }
    seen->clear();
    for (const QByteArray &line : ids.split('\n')) {
        const QString id = QString::fromLatin1(line.trimmed());
        QByteArray shell;
        // A window can vanish between the search and this query, so a failed query just skips it.
        if (id.isEmpty()
            || !tool(QStringLiteral("xdotool"),
                     {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &shell, &none))
            continue;
        // Starts out as -1 x -1, so a missing field cannot satisfy a positive minimum.
        QSize size;
        for (const QByteArray &field : shell.split('\n')) {
            if (field.startsWith("WIDTH="))
                size.setWidth(field.mid(6).toInt());
            else if (field.startsWith("HEIGHT="))
                size.setHeight(field.mid(7).toInt());
        }
        *seen += QStringLiteral(" %1 (%2x%3)").arg(id).arg(size.width()).arg(size.height());
        if (size.width() >= minimum.width() && size.height() >= minimum.height())
            return id;
    }
    return {};
}

bool VirtualDisplay::focus(const QString &window, QString *error)
{
    // No window manager runs here: XSetInputFocus is what makes Qt see the window as active.
    return tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window},
                nullptr, error);
}

// The point is relative to the window's top left corner, not the screen's.
bool VirtualDisplay::movePointer(const QString &window, QPoint at, QString *error)
{
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window,
                 QString::number(at.x()), QString::number(at.y())},
                nullptr, error);
}

// Presses the left button wherever the pointer is, so movePointer() comes first.
bool VirtualDisplay::click(QString *error)
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}, nullptr, error);
}

bool VirtualDisplay::pressKey(const QString &keysym, QString *error)
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym}, nullptr, error);
}

QImage VirtualDisplay::grab(const QString &window, QString *error)
{
    QByteArray png;
    // "png:-" sends the picture to standard output, which avoids a temporary file.
    if (!tool(QStringLiteral("import"),
              {QStringLiteral("-silent"), QStringLiteral("-display"), m_name, QStringLiteral("-window"),
               window, QStringLiteral("png:-")},
              &png, error, 20000))
        return {};
    QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        *error = QStringLiteral("import gave no readable picture of window %1").arg(window);
    // changedPixels() reads rows as 32-bit QRgb values, which this format guarantees. A null image
    // stays null.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Counts pixels that differ visibly within the area, or in the whole picture when the area is
// empty. Pictures that cannot be compared give -1, which no real count can be.
qint64 changedPixels(const QImage &before, const QImage &after, QRect area)
{
    if (before.isNull() || before.size() != after.size())
        return -1;
    // Clipping to the picture keeps the row pointers below in bounds.
    const QRect region = area.isEmpty() ? before.rect() : area.intersected(before.rect());
    constexpr int kTolerance = 24;
    qint64 changed = 0;
    // QRect's bottom() and right() are inclusive, hence <=: a height of 800 from 0 ends at row
    // 799.
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x) {
            // One channel is enough: a red value going from 100 to 125 counts, from 100 to 124
            // does not.
            if (qAbs(qRed(a[x]) - qRed(b[x])) > kTolerance || qAbs(qGreen(a[x]) - qGreen(b[x])) > kTolerance
                || qAbs(qBlue(a[x]) - qBlue(b[x])) > kTolerance)
                ++changed;
        }
    }
    return changed;
}

} // namespace tarvexa::bench
