// The sandbox's command line and process life: argument errors, a busy port, the configuration
// line, the secrets file and a clean stop on SIGTERM.

#include "fixtures/sandbox_instance.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using tarvexa::testing::SandboxInstance;

namespace {

// Filled by runSandbox for a sandbox process that is expected to end by itself. The -1 default
// means no normal exit: the program didn't start, ran past the timeout or crashed. The tests
// compare against 0 or 2, so -1 fails them without a special case.
struct RunResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the sandbox to its end and collects what it wrote. It suits argument errors and
// --print-config, where the process quits by itself. Tests that need a live server use
// SandboxInstance, because here a sandbox that kept serving would be killed after timeoutMs.
RunResult runSandbox(const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(qEnvironmentVariable("TARVEXA_SANDBOX_BIN"), arguments);
    RunResult result;
    // Also false when the program could not be started, so a wrong path comes back as exitCode -1
    // too.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits once more after the kill, because destroying a QProcess that is still running
        // prints a warning and blocks until it has ended. The output is left out of the result in
        // this case.
        process.waitForFinished();
        return result;
    }
    // After a crash exitCode() has no meaning, so it is replaced by -1 and can't be mistaken for a
    // real exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

// All tests share one temporary folder but give the sandbox different folders below it (data,
// busy, print, print2), so secrets written by one test can't change the result of another.
class TestSandboxCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this first and skips every other test if it fails. Without the variable each
    // runSandbox call would try to start an empty program name and fail with a -1 that explains
    // nothing.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("TARVEXA_SANDBOX_BIN"), "run through ctest");
    }

    // Each row gives a command line and a part of the message it must cause. Options are written
    // both as two arguments (--seed -5) and joined with an equals sign (--port=-1), and the
    // message has to quote just the value in either form.
    void badInputExitsWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString dir = m_dir.filePath(QStringLiteral("data"));
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--verbose")}
                                        << QStringLiteral("unknown option \"--verbose\"");
        QTest::newRow("missing --data") << QStringList{QStringLiteral("--port"), QStringLiteral("0")}
                                        << QStringLiteral("missing required option --data");
        QTest::newRow("--data without value") << QStringList{QStringLiteral("--data")} << QStringLiteral("--data needs a directory");
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--port"), QStringLiteral("http")}
                                           << QStringLiteral("invalid port \"http\"");
        // 70000 is a valid number but above 65535, the highest TCP port, so this row tests the
        // range and not the number parsing.
        QTest::newRow("port too large") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--port"), QStringLiteral("70000")}
                                        << QStringLiteral("invalid port \"70000\"");
        QTest::newRow("negative port") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--port=-1")}
                                       << QStringLiteral("invalid port \"-1\"");
        QTest::newRow("bad seed") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--seed"), QStringLiteral("lots")}
                                  << QStringLiteral("invalid seed \"lots\"");
        QTest::newRow("negative seed") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--seed"), QStringLiteral("-5")}
                                       << QStringLiteral("invalid seed \"-5\"");
        QTest::newRow("bad latency") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--latency"), QStringLiteral("slow")}
                                     << QStringLiteral("invalid latency \"slow\"");
        QTest::newRow("negative latency") << QStringList{QStringLiteral("--data"), dir, QStringLiteral("--latency=-1")}
                                          << QStringLiteral("invalid latency \"-1\"");
        // A path below a regular file cannot be created, not even by root.
        QTest::newRow("unwritable data dir") << QStringList{QStringLiteral("--data"), m_blocker + QStringLiteral("/sub")}
                                             << QStringLiteral("cannot create data directory");
    }

    // Checks what all rows have in common: exit code 2, nothing on stdout and exactly one line on
    // stderr that starts with the program's name. A script reading stdout therefore never takes an
    // error for the configuration line.
    void badInputExitsWithTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const RunResult result = runSandbox(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        // Trimming drops the final line break, which would otherwise add an empty second entry.
        // Empty stderr still gives one entry, an empty one, and that fails the prefix check below.
        const QList<QByteArray> lines = result.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("tarvexa-sandbox: "), lines.first().constData());
        QVERIFY2(QString::fromUtf8(lines.first()).contains(message), lines.first().constData());
    }

    void busyPortExitsWithTwo()
    {
        QTcpServer occupant;
        // Port 0 lets the system choose a free port, so the test doesn't depend on a fixed one.
        // The occupant listens on the loopback address, the one named in the expected message, and
        // holds the port until the function returns, after the sandbox has given up.
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(occupant.serverPort());
        const RunResult result = runSandbox({QStringLiteral("--data"), m_dir.filePath(QStringLiteral("busy")),
                                             QStringLiteral("--port"), port, QStringLiteral("--seed"), QStringLiteral("empty")});
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        QCOMPARE(result.err.trimmed().split('\n').size(), 1);
        QVERIFY2(result.err.contains("port " + port.toUtf8() + " on 127.0.0.1 is already in use"), result.err.constData());
    }

    void printConfigPrintsOneLineAndKeepsSecrets()
    {
        const QString dir = m_dir.filePath(QStringLiteral("print"));
        const RunResult first = runSandbox({QStringLiteral("--data"), dir, QStringLiteral("--port"), QStringLiteral("4567"),
                                            QStringLiteral("--seed"), QStringLiteral("empty"), QStringLiteral("--print-config")});
        QCOMPARE(first.exitCode, 0);
        // One line break in the whole output means the JSON is printed compactly on a single line,
        // so a caller can read just one line and parse it.
        QCOMPARE(first.out.count('\n'), 1);
        // Output that isn't a JSON object becomes an empty object here, and the loop below then
        // fails on the first key.
        const QJsonObject config = QJsonDocument::fromJson(first.out).object();
        for (const char *key : {"backend_base_url", "auth_service_url", "auth_service_anon_key", "chat_model_base_url",
                                "update_manifest_url", "demo_email", "demo_password", "control_token"})
            QVERIFY2(!config.value(QLatin1String(key)).toString().isEmpty(), key);
        // The port from the command line must show up in the URLs. Backend and auth service share
        // one base URL, since a single process serves both.
        QCOMPARE(config.value(QStringLiteral("backend_base_url")).toString(), QStringLiteral("http://127.0.0.1:4567"));
        QCOMPARE(config.value(QStringLiteral("auth_service_url")).toString(), QStringLiteral("http://127.0.0.1:4567"));
        QCOMPARE(config.value(QStringLiteral("update_manifest_url")).toString(),
                 QStringLiteral("http://127.0.0.1:4567/downloads/latest.json"));
        const QString anonKey = config.value(QStringLiteral("auth_service_anon_key")).toString();
        QVERIFY(anonKey.startsWith(QStringLiteral("sb_publishable_")));
        // The prefix sb_publishable_ has 15 characters, which leaves 31 for the part that differs
        // between folders.
        QCOMPARE(anonKey.size(), 46);
        QVERIFY(config.value(QStringLiteral("demo_password")).toString().size() >= 16);

        // The secrets live in the data dir, readable by the owner only.
        QFile secrets(dir + QStringLiteral("/secrets.json"));
        // Checked before the permissions, because a file that isn't there reports no permission
        // bits and would pass the comparison below.
        QVERIFY(secrets.exists());
        QCOMPARE(secrets.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        // Same folder, same secrets; another folder, other secrets.
        const RunResult again = runSandbox({QStringLiteral("--data"), dir, QStringLiteral("--print-config")});
        QCOMPARE(again.exitCode, 0);
        // Only the key is compared. This run leaves out --port and --seed, so other parts of its
        // line need not match the first run.
        QCOMPARE(QJsonDocument::fromJson(again.out).object().value(QStringLiteral("auth_service_anon_key")).toString(), anonKey);
        const RunResult other = runSandbox({QStringLiteral("--data"), m_dir.filePath(QStringLiteral("print2")),
                                            QStringLiteral("--seed"), QStringLiteral("empty"), QStringLiteral("--print-config")});
        const QJsonObject otherConfig = QJsonDocument::fromJson(other.out).object();
        QVERIFY(otherConfig.value(QStringLiteral("auth_service_anon_key")).toString() != anonKey);
        QVERIFY(otherConfig.value(QStringLiteral("control_token")).toString() != config.value(QStringLiteral("control_token")).toString());
    }

    void servesOnLoopbackAndStopsCleanlyOnSigterm()
    {
        SandboxInstance sandbox;
        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
        QVERIFY(sandbox.port() > 0);
        QVERIFY(sandbox.backendUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
        QCOMPARE(sandbox.authUrl(), sandbox.backendUrl());
        int status = 0;
        // The false argument is the one that gets /__sandbox/settings refused with 403 in the next
        // test. Here the answer is 200, so /auth/status works without the control token.
        sandbox.request("GET", QStringLiteral("/auth/status"), {}, &status, false);
        QCOMPARE(status, 200);
        // stop() has to report 0, and isRunning() then confirms that the process is really gone.
        QCOMPARE(sandbox.stop(), 0);
        QVERIFY(!sandbox.isRunning());
    }

    void controlEndpointsNeedTheToken()
    {
        SandboxInstance sandbox;
        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
        int status = 0;
        // The switch and its value are valid, so the 403 can only come from the absent token. The
        // refusal still has to carry a readable detail.
        const QJsonObject denied = sandbox.request("POST", QStringLiteral("/__sandbox/settings"),
                                                   QJsonObject{{QStringLiteral("oauth_omit_email"), true}}, &status, false);
        QCOMPARE(status, 403);
        QVERIFY(!denied.value(QStringLiteral("detail")).toString().isEmpty());
        // Sends the header with a wrong value, to show that its presence alone isn't enough.
        sandbox.request("POST", QStringLiteral("/__sandbox/users"), QJsonObject{{QStringLiteral("email"), QStringLiteral("x@example.test")}},
                        &status, false, {{QByteArrayLiteral("X-Sandbox-Control"), QByteArrayLiteral("wrong")}});
        QCOMPARE(status, 403);

        // Sets a switch and reads it back with a separate GET, which proves that the running
        // server took the value and not just that the call reported success.
        QVERIFY2(sandbox.setSwitch(QStringLiteral("access_token_lifetime_seconds"), 120), qPrintable(sandbox.errorString()));
        const QJsonObject settings = sandbox.request("GET", QStringLiteral("/__sandbox/settings"), {}, &status);
        QCOMPARE(status, 200);
        QCOMPARE(settings.value(QStringLiteral("access_token_lifetime_seconds")).toInt(), 120);
        // An unknown name and a value of the wrong type (a string for a boolean switch) both have
        // to be refused, even though this call carries the right token.
        QVERIFY(!sandbox.setSwitch(QStringLiteral("no_such_switch"), true));
        QVERIFY(!sandbox.setSwitch(QStringLiteral("oauth_omit_email"), QStringLiteral("yes")));

        const QString email = SandboxInstance::uniqueEmail();
        // On success the result holds the new user. On failure it is an empty object and
        // errorString() has the reason, here the HTTP status 409 for an address that is already
        // taken.
        QCOMPARE(sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty")).value(QStringLiteral("email")).toString(), email);
        QVERIFY(sandbox.createUser(email, QStringLiteral("secret-pass")).isEmpty()); // exists already
        QVERIFY(sandbox.errorString().contains(QStringLiteral("409")));
    }

private:
    // Must stay declared before m_blocker, whose initializer already asks it for a path. Members
    // are initialized in the order of their declaration.
    QTemporaryDir m_dir;
    // Path of a regular file, created along with the test object. The "unwritable data dir" row
    // asks for a folder below it.
    QString m_blocker = [this] {
        const QString path = m_dir.filePath(QStringLiteral("a-file"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a folder");
        return path;
    }();
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestSandboxCli)
#include "tst_sandbox_cli.moc"
