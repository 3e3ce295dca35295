// The built program's command line: help and version without a display, bad arguments and a
// faulty settings file as one line on stderr, and a settings file with a name the program does
// not know still checked against the sandbox by the doctor.
#include "fixtures/sandbox_instance.h"

#include "core/app_identity.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using tarvexa::testing::SandboxInstance;

namespace {

// Starts the built program as a child process and judges it by what a shell would see: exit code,
// stdout and stderr. runProgram gives the child a cleaned environment, waits for it and returns a
// Run; lines() cuts its output up for comparing. The tests share one temporary home directory,
// which holds the settings files from writeSettings and stands in for the user's configuration.
// Help and version must exit with 0 and a silent stderr, bad input with 2 and a silent stdout, and
// the doctor with 0 against a running sandbox.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with no user settings file and no TARVEXA_* variables of the caller's.
Run runProgram(const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing entries inside the loop does not disturb the
    // iteration.
    for (const QString &key : env.keys()) {
        if (key.startsWith(QLatin1String("TARVEXA_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // Help, version and the doctor must not need a display; the window path runs headless.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVEXA_APP_BIN), arguments);
    Run run;
    // False also when the program could not be started at all, so a wrong binary path reads "did
    // not finish" too. The exit code then stays -1, which no test expects.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed child to end, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        run.err = QStringLiteral("did not finish");
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit; a crash is turned into -1 so
    // it cannot pass for 0 or 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Dropping empty parts keeps the final newline from counting as a line: "a\nb\n" gives two
// entries. Blank lines in the output go unnoticed for the same reason.
QStringList lines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // When this fails, Qt Test runs none of the test functions, so they can rely on the directory.
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("help");
        QTest::newRow("--help") << "--help" << true;
        QTest::newRow("-h") << "-h" << true;
        QTest::newRow("--version") << "--version" << false;
        QTest::newRow("-v") << "-v" << false;
    }

    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(bool, help);
        const Run run = runProgram({option}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        const QString version = QStringLiteral("%1 %2").arg(QLatin1String(tarvexa::identity::productName),
                                                            QLatin1String(tarvexa::identity::version));
        if (help) {
            QVERIFY2(run.out.startsWith(QLatin1String("Usage: ")), qPrintable(run.out));
            for (const char *entry : {"--config <file>", "--demo-sign-in <email>", "--version", "doctor"})
                QVERIFY2(run.out.contains(QLatin1String(entry)), entry);
        } else {
            // Compares the whole output, so anything printed besides name, version and one newline
            // fails.
            QCOMPARE(run.out, version + u'\n');
        }
    }

    void badInputIsOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file"); // settings written to <home>/bad.conf, passed with --config
        QTest::addColumn<QString>("line");    // after "tarvexa: "; %1 is the file

        QTest::newRow("unknown option") << QStringList{"--bogus"} << QByteArray() << "Unknown option 'bogus'.";
        QTest::newRow("stray word") << QStringList{"hello"} << QByteArray() << "unknown argument hello";
        QTest::newRow("config without file") << QStringList{"--config"} << QByteArray()
                                             << "Missing value after '--config'.";
        QTest::newRow("malformed url, window")
            << QStringList{} << QByteArray("future = 1\nbackend_base_url = ftp://x\n")
            << "config file %1 line 2: setting backend_base_url is not an absolute http(s) URL";
        QTest::newRow("malformed line, doctor")
            << QStringList{"doctor"} << QByteArray("backend_base_url\n")
            << "config file %1 line 1: expected name = value";
    }

    void badInputIsOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(QString, line);
        QString expected = line;
        // Rows without a file keep their text as it is: it has no %1, and arg() would warn about
        // that. With a file, the same path goes to --config and into the expected message.
        if (!file.isEmpty()) {
            const QString path = writeSettings(QStringLiteral("bad.conf"), file);
            arguments << QStringLiteral("--config") << path;
            expected = line.arg(path);
        }
        const Run run = runProgram(arguments, m_home.path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QStringList errors = lines(run.err);
        if (file.contains("future")) {
            // The unknown name before the fault is only a warning.
            QVERIFY(!errors.isEmpty());
            QVERIFY2(errors.takeFirst().endsWith(QLatin1String("line 1: unknown setting future ignored")),
                     qPrintable(run.err));
        }
        // Comparing the whole list checks the number of lines as well: a second error line fails
        // even when the first is right.
        QCOMPARE(errors, QStringList{QStringLiteral("tarvexa: ") + expected});
    }

    void doctorReadsPastUnknownNames()
    {
        SandboxInstance sandbox;
        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
        const tarvexa::AppConfig config = sandbox.appConfig();
        const QString path = writeSettings(
            QStringLiteral("sandbox.conf"),
            "backend_base_url = " + config.backendBaseUrl.toUtf8() + "\nsetting_from_a_newer_version = yes\n"
                + "auth_service_url = " + config.authServiceUrl.toUtf8() + "\nauth_service_anon_key = "
                + config.authServiceAnonKey.toUtf8() + "\n");
        const Run run = runProgram({QStringLiteral("doctor"), QStringLiteral("--config"), path}, m_home.path());
        QVERIFY2(run.err.contains(QStringLiteral("config file %1 line 2: unknown setting "
                                                 "setting_from_a_newer_version ignored")
                                      .arg(path)),
                 qPrintable(run.err));
        QStringList report = lines(run.out);
        // First the renderer the window would use, then one line per check.
        QCOMPARE(report.size(), 7);
        // Taking the renderer line off leaves six: mid(0, 4) covers entries 0 to 3 and mid(4) the
        // last two.
        QVERIFY2(report.takeFirst().startsWith(QLatin1String("INFO  Renderer: ")), qPrintable(run.out));
        for (const QString &check : report.mid(0, 4))
            QVERIFY2(check.startsWith(QLatin1String("OK    ")), qPrintable(run.out));
        // Signed out and without a chat model key, the agent's two lines have nothing to check.
        for (const QString &check : report.mid(4))
            QVERIFY2(check.startsWith(QLatin1String("SKIP  ")), qPrintable(run.out));
        // Skipped checks do not count as failures.
        QCOMPARE(run.exitCode, 0);
    }

private:
    QString writeSettings(const QString &name, const QByteArray &content)
    {
        const QString path = m_home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        // The file is flushed and closed as the function returns, before the caller starts the
        // program that reads it.
        return path;
    }

    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
