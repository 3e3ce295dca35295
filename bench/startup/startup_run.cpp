/*
 * Runs the app once as a child process in a temporary home folder and turns what it prints into
 * milestones. start() prepares the folder, the config file and the log, launches the process and
 * hands it the password. After that the owner has to keep calling poll(), which passes new output
 * to the log, the kept tail and the line parser. CPU time and memory come from /proc and can be
 * read only while the process runs. stop() ends it and polls a last time before closing the log;
 * the destructor does the same.
 */
#include "startup_run.h"

#include "virtual_display.h"

#include <QDir>
#include <QProcessEnvironment>

#include <unistd.h>

namespace tarvexa::bench {

namespace {

// Has to open the line; a name, one space and a number follow, as in "tarvexa-startup:
// columns-painted 212.5".
constexpr QByteArrayView kTracePrefix = "tarvexa-startup: ";
// Looked for anywhere in a line, because the message pattern may put a time or category in front.
constexpr QByteArrayView kRendererPrefix = "Renderer: ";
constexpr qsizetype kTailBytes = 64 * 1024;

// Starts from the caller's environment, strips it and only then adds the app's own values. That
// order matters: the XDG_ and QT_ names added below would be caught by the same prefixes.
QProcessEnvironment appEnvironment(const QString &home, const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the caller's session reaches the app: not its settings, not its keychain (a bus
    // address that leads nowhere keeps the session in memory), not another display server.
    for (const QString &key : env.keys()) {
        // Except how it logs: with a time in the message pattern a run's log is a timeline.
        if (key == u"QT_MESSAGE_PATTERN")
            continue;
        if (key.startsWith(u"TARVEXA_") || key.startsWith(u"XDG_") || key.startsWith(u"QT_")
            || key.startsWith(u"QSG_"))
            env.remove(key);
    }
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=%1/runtime/no-bus").arg(home));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No renderer is forced: the program picks its own, as it does for a user, and says which in
    // the one line these rules let through.
    const QString rules = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QT_LOGGING_RULES"));
    // The caller's rules were stripped with the other QT_ names, so they are read afresh and put
    // first. Qt lets the last matching rule win: "*.info=false" becomes
    // "*.info=false;tarvexa.shell.info=true" and the renderer line still appears.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               (rules.isEmpty() ? QString() : rules + u';') + QStringLiteral("tarvexa.shell.info=true"));
    // Without it Qt may log to the system journal when no terminal is attached, and poll() would
    // not see the renderer line.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    return env;
}

} // namespace

StartupRun::~StartupRun()
{
    stop();
}

// On false, error holds the reason. Milestones, tail and renderer are not cleared here, so each
// launch needs an object of its own.
bool StartupRun::start(const Launch &launch, QString *error)
{
    m_home = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid()) {
        *error = QStringLiteral("cannot create a temporary home folder: %1").arg(m_home->errorString());
        return false;
    }
    const QString home = m_home->path();
    for (const char *sub : {"config", "data", "cache", "state", "runtime"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(home + QStringLiteral("/tarvexa.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(launch.configText) != launch.configText.size()) {
        *error = QStringLiteral("cannot write %1").arg(config.fileName());
        return false;
    }
    // Closing writes out buffered data, so the app finds the complete file when it starts.
    config.close();
    m_log.setFileName(launch.logPath);
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write the app log %1").arg(launch.logPath);
        return false;
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(launch.program);
    m_process->setArguments({QStringLiteral("--config"), config.fileName(), QStringLiteral("--demo-sign-in"),
                             launch.email, QStringLiteral("--trace-startup")});
    m_process->setProcessEnvironment(appEnvironment(home, launch.display));
    m_process->setWorkingDirectory(home);
    // Trace and log messages arrive as one stream, which is why poll() reads standard output
    // alone.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(*m_process);
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(launch.program, m_process->errorString());
        return false;
    }
    // Sent through standard input, the password stays out of the argument list. The channel closes
    // once the line is written, so the app then sees the end of its input.
    m_process->write(launch.password.toUtf8() + '\n');
    m_process->closeWriteChannel();
    return true;
}

// Asks politely for up to 5 s, then kills. Calling it before start() or a second time does no
// harm: the process is checked first, and a poll without new output writes nothing.
void StartupRun::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    // Picks up what the app wrote while shutting down, so it must come before the log is closed.
    if (m_process)
        poll();
    m_log.close();
}

// QProcess learns of an exit while events are processed, so a caller looping on this has to run
// the event loop in between.
bool StartupRun::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 StartupRun::pid() const
{
    return m_process ? m_process->processId() : 0;
}

// Makes sense only once the process has ended; before that the exit code says nothing.
QString StartupRun::exitDescription() const
{
    if (!m_process)
        return QStringLiteral("never started");
    if (m_process->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed (%1)").arg(m_process->errorString());
    return QStringLiteral("exited with code %1").arg(m_process->exitCode());
}

// Needs a process created by start(). Each call takes whatever has arrived, which may be half a
// line or many.
void StartupRun::poll()
{
    const QByteArray chunk = m_process->readAllStandardOutput();
    if (chunk.isEmpty())
        return;
    m_log.write(chunk);
    m_log.flush();
    // Bounded, so a talkative app cannot grow it; the cut may fall inside a line.
    m_tail = (m_tail + chunk).right(kTailBytes);
    // A line can be split across reads: "tarvexa-startup: load-fin" waits here until a later chunk
    // brings the rest and the newline.
    m_partialLine += chunk;
    qsizetype start = 0;
    for (qsizetype end = m_partialLine.indexOf('\n'); end >= 0; end = m_partialLine.indexOf('\n', start)) {
        // A view into m_partialLine, so that buffer must stay untouched until the loop is over.
        const QByteArrayView line(m_partialLine.constData() + start, end - start);
        if (line.startsWith(kTracePrefix)) {
            // Anything but a name and a valid number is skipped. A milestone traced twice keeps
            // the later time.
            const QList<QByteArray> words = line.sliced(kTracePrefix.size()).toByteArray().split(' ');
            bool ok = false;
            const double ms = words.size() == 2 ? words.at(1).toDouble(&ok) : 0;
            if (ok)
                m_milestones.insert(QString::fromLatin1(words.at(0)), ms);
        } else if (const qsizetype at = line.indexOf(kRendererPrefix); at >= 0 && m_renderer.isEmpty()) {
            m_renderer = QString::fromUtf8(line.sliced(at + kRendererPrefix.size())).trimmed();
        }
        start = end + 1;
    }
    // Drops the finished lines in one go; start is still 0 if no newline came, and everything is
    // kept.
    m_partialLine.remove(0, start);
}

double StartupRun::cpuSeconds() const
{
    if (!isRunning())
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses: fields count from the last ')'.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Fields 14 (utime) and 15 (stime) of proc(5); this list starts at field 3.
    if (fields.size() < 13)
        return -1;
    // Both are clock ticks since the process started: 150 + 50 at 100 ticks per second make 2 s.
    // Callers subtract two readings to get the use in between.
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

bool StartupRun::memory(qint64 *rssKb, qint64 *pssKb) const
{
    if (!isRunning())
        return false;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid()));
    if (!rollup.open(QIODevice::ReadOnly))
        return false;
    *rssKb = -1;
    *pssKb = -1;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        // Collapses the padding, so a line like "Rss:      102400 kB" splits into label, number
        // and unit.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        if (words.at(0) == "Rss:")
            *rssKb = words.at(1).toLongLong();
        else if (words.at(0) == "Pss:")
            *pssKb = words.at(1).toLongLong();
    }
    // A missing line leaves -1 and an unreadable number gives 0; both count as failure, so use the
    // values only when this is true.
    return *rssKb > 0 && *pssKb > 0;
}

QString StartupRun::logTail(int lines) const
{
    QList<QByteArray> all = m_tail.split('\n');
    // The final newline leaves an empty last element, which would otherwise use up one of the
    // requested lines.
    while (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    // With 40 lines kept and 30 asked for, it starts at index 10; with fewer than asked for, at 0.
    return QString::fromLocal8Bit(all.mid(qMax<qsizetype>(0, all.size() - lines)).join('\n'));
}

} // namespace tarvexa::bench
