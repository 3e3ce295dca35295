#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tarvexa::bench {

// One start of the shipped `tarvexa` with `--trace-startup`, signed in as the sandbox's demo
// user (password on standard input), on an X display with its own XDG folders and no keychain.
// Its output goes to a log file; the trace's lines are collected as they arrive.
class StartupRun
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
    };

    ~StartupRun();

    bool start(const Launch &launch, QString *error);
    void stop();
    bool isRunning() const;
    qint64 pid() const;
    QString exitDescription() const;

    // Reads what the app wrote so far; the milestones it traced, in ms since it started.
    void poll();
    const QHash<QString, double> &milestones() const { return m_milestones; }
    bool has(const QString &milestone) const { return m_milestones.contains(milestone); }
    // The renderer the program chose and why, from its own log line; empty until it is seen.
    const QString &renderer() const { return m_renderer; }

    // utime + stime of the process, in seconds; -1 when it cannot be read.
    double cpuSeconds() const;
    // Rss and Pss of /proc/PID/smaps_rollup, in kB; false when they cannot be read.
    bool memory(qint64 *rssKb, qint64 *pssKb) const;
    QString logTail(int lines = 30) const;

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_process;
    QFile m_log;
    QByteArray m_partialLine;
    QByteArray m_tail;
    QHash<QString, double> m_milestones;
    QString m_renderer;
};

} // namespace tarvexa::bench
