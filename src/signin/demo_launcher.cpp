/*
 * Starts a local sandbox process for the demo and reports its configuration once it is ready. The
 * process is ready when its first line on standard output parses as the expected JSON; until then
 * a timer, a process error or an early exit leads to giveUp(), which clears up and allows another
 * start. Before readiness the launcher owns the process, afterwards the application does, so the
 * sandbox outlives the page that started it.
 */
#include "signin/demo_launcher.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace tarvexa {

namespace {

const QString kSandboxName = QStringLiteral("tarvexa-sandbox");

// Asks the sandbox to end cleanly (it flushes its database on SIGTERM); QProcess's own
// destructor would kill it outright.
void stopSandbox(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    // This blocks the calling thread for up to five seconds before the process is killed.
    if (!process->waitForFinished(5000))
        process->kill();
}

// Keeps the process until the program quits, whatever happens to the page that started it.
void adoptByApplication(QProcess *process)
{
    QCoreApplication *app = QCoreApplication::instance();
    // As a child of the launcher, the process would be destroyed together with it.
    process->setParent(app);
    QObject::connect(app, &QCoreApplication::aboutToQuit, process, [process] { stopSandbox(process); });
}

} // namespace

DemoLauncher::DemoLauncher(QObject *parent)
    : QObject(parent)
    , m_executable(locateSandbox())
    , m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] { giveUp(QStringLiteral("it did not answer in time")); });
}

DemoLauncher::~DemoLauncher()
{
    // A start that never became ready is not the program's to keep.
    if (m_process && !m_ready) {
        stopSandbox(m_process);
        delete m_process;
    }
}

QString DemoLauncher::locateSandbox()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // The first path looks two levels above the program's directory, the second beside the
    // program; the search path comes last.
    for (const QString &candidate : {appDir + QStringLiteral("/../../sandbox/") + kSandboxName,
                                     appDir + u'/' + kSandboxName}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(kSandboxName);
}

void DemoLauncher::start()
{
    // Covers a start under way and a sandbox already running. giveUp() clears the pointer, so a
    // new try after a failure gets through.
    if (m_process)
        return;
    setErrorText({});
    // The path was found at construction, and the file may have gone since.
    if (m_executable.isEmpty() || !QFileInfo(m_executable).isExecutable()) {
        setErrorText(QStringLiteral("The local sandbox (%1) could not be found.").arg(kSandboxName));
        return;
    }
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/demo-sandbox");
    QDir().mkpath(dataDir);

    m_output.clear();
    m_ready = false;
    m_process = new QProcess(this);
    m_process->setProgram(m_executable);
    m_process->setArguments({QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--seed"), QStringLiteral("demo")});
    // Kept apart because standard output carries the configuration line, while standard error
    // supplies the reason when the process exits early.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &DemoLauncher::readConfigLine);
    // A program that cannot be launched reports only this signal and never finished(). A crash
    // reports both, and the first giveUp() cuts the connection to the second.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError) {
        if (!m_ready && m_process)
            giveUp(m_process->errorString());
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode) {
        if (m_ready || !m_process)
            return;
        const QString said = QString::fromUtf8(m_process->readAllStandardError()).trimmed();
        giveUp(said.isEmpty() ? QStringLiteral("it exited with code %1").arg(exitCode) : said);
    });
    Q_EMIT startingChanged();
    m_timeout->start(m_timeoutMs);
    m_process->start();
}

void DemoLauncher::readConfigLine()
{
    if (!m_process || m_ready)
        return;
    // Output arrives in pieces of any size, so the line is collected here until its newline has
    // come.
    m_output += m_process->readAllStandardOutput();
    const qsizetype end = m_output.indexOf('\n');
    if (end < 0)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(m_output.left(end));
    m_output.clear();
    if (!document.isObject() || !document.object().contains(QLatin1String("backend_base_url"))) {
        giveUp(QStringLiteral("its configuration line was not readable"));
        return;
    }
    // A timer left running would stop a working sandbox later on.
    m_timeout->stop();
    m_ready = true;
    // Done before the signals, so a page that closes in response cannot take the process with it.
    adoptByApplication(m_process);
    qCInfo(lcShell) << "Demo sandbox started";
    Q_EMIT startingChanged();
    Q_EMIT demoReady(document.object().toVariantMap());
}

void DemoLauncher::giveUp(const QString &reason)
{
    m_timeout->stop();
    if (QProcess *process = m_process) {
        // Cleared and disconnected before stopping, because waiting for the process can emit
        // finished(), which would call giveUp() again.
        m_process = nullptr;
        process->disconnect(this);
        stopSandbox(process);
        // giveUp() may be running inside one of this process's own signals, so it must not be
        // deleted on the spot.
        process->deleteLater();
    }
    qCWarning(lcShell).noquote() << "The demo sandbox did not start:" << reason;
    setErrorText(QStringLiteral("The local sandbox did not start: %1").arg(reason));
    Q_EMIT startingChanged();
}

void DemoLauncher::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

} // namespace tarvexa
