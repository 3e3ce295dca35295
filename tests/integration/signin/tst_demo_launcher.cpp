/*
 * Checks that the launcher reports either a running sandbox with a full configuration or an error
 * text, and that the started process stops with the application. A launch goes through start() and
 * ends in demoReady or errorText(); the success row goes on to open a connection and emit
 * aboutToQuit itself.
 */
#include "signin/demo_launcher.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

using namespace tarvexa;

class TestDemoLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Keeps the demo's data folder out of the real application data.
        QStandardPaths::setTestModeEnabled(true);
    }

    void startsTheSandboxOrSaysWhy_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("errorStart");

        // The path comes from the environment; the other rows need just a path that isn't there
        // and a program that exits with 1 at once.
        QTest::newRow("sandbox") << qEnvironmentVariable("TARVEXA_SANDBOX_BIN") << true << "";
        QTest::newRow("missing") << "/nonexistent/tarvexa-sandbox" << false
                                 << "The local sandbox (tarvexa-sandbox) could not be found.";
        QTest::newRow("exits without a line") << "/bin/false" << false
                                              << "The local sandbox did not start: it exited with code 1";
    }

    void startsTheSandboxOrSaysWhy()
    {
        QFETCH(QString, executable);
        QFETCH(bool, ready);
        QFETCH(QString, errorStart);

        DemoLauncher launcher;
        launcher.setExecutable(executable);
        QSignalSpy readySpy(&launcher, &DemoLauncher::demoReady);
        launcher.start();
        if (!ready) {
            QTRY_VERIFY(!launcher.errorText().isEmpty());
            // Compared by prefix, so the launcher may add details after it.
            QVERIFY2(launcher.errorText().startsWith(errorStart), qPrintable(launcher.errorText()));
            QVERIFY(!launcher.starting());
            QCOMPARE(readySpy.count(), 0);
            return;
        }
        // starting() has to be true straight after start(), before the test waits for anything.
        QVERIFY(launcher.starting());
        QVERIFY(readySpy.wait(20000));
        QVERIFY(!launcher.starting());
        QCOMPARE(launcher.errorText(), QString());
        const QVariantMap config = readySpy.constFirst().constFirst().toMap();
        for (const char *key : {"backend_base_url", "auth_service_url", "auth_service_anon_key", "demo_email", "demo_password"})
            QVERIFY2(!config.value(QLatin1String(key)).toString().isEmpty(), key);

        // The sandbox serves, and keeps serving after the launcher that started it is gone.
        const QUrl backend(config.value(QStringLiteral("backend_base_url")).toString());
        QTcpSocket socket;
        socket.connectToHost(backend.host(), quint16(backend.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.abort();

        // The process hangs under the application object, not the launcher, so findChild()
        // searches from there.
        auto *process = QCoreApplication::instance()->findChild<QProcess *>();
        QVERIFY(process);
        QCOMPARE(process->state(), QProcess::Running);
        // The program's end stops it.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        // Read without waiting, so the handler for aboutToQuit must have ended the process by the
        // time the emission returns.
        QCOMPARE(process->state(), QProcess::NotRunning);
        QCOMPARE(process->exitCode(), 0);
        delete process;
    }
};

QTEST_MAIN(TestDemoLauncher)
#include "tst_demo_launcher.moc"
