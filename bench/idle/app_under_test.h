#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tarvexa::bench {

// The shipped `tarvexa` executable, signed in as the sandbox's demo user the way scripts/demo
// does it (password on standard input), on an X display with its own XDG folders. Its output
// goes to a log file; the scene graph's per-frame timing lines are counted as painted frames.
class AppUnderTest : public QObject
{
public:
    struct Launch
    {
        QString program;
        QString display;
        QByteArray configText; // the --config file
        QString email;
        QString password;
        QString logPath;
        QString extraLogRules; // more QT_LOGGING_RULES for the app, for digging into a figure
    };

    ~AppUnderTest() override;

    bool start(const Launch &launch, QString *error);
    // SIGTERM, then SIGKILL after a grace period.
    void stop();
    bool isRunning() const;
    qint64 pid() const;
    QString exitDescription() const;

    // utime + stime of the whole process (all threads) from /proc/PID/stat, in seconds; -1 when
    // it cannot be read.
    double cpuSeconds() const;
    qint64 framesPainted() const { return m_frames; }
    // The renderer the program chose and why, from its log line; empty until it is seen.
    const QString &renderer() const { return m_renderer; }
    QString logTail(int lines = 30) const;

private:
    void readOutput();

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_process;
    QFile m_log;
    QByteArray m_partialLine;
    QByteArray m_tail;
    qint64 m_frames = 0;
    QString m_renderer;
};

} // namespace tarvexa::bench
