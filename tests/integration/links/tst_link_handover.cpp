// The built program twice: a second start hands its link to the first one's window and exits.

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Nothing of the caller's: no settings, no keychain, no display.
QProcessEnvironment handoverEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing from env inside the loop is fine. The clearing
    // must come before the inserts below; in the other order it would delete the XDG_ and QT_
    // values set there.
    for (const QString &key : env.keys()) {
        if (key.startsWith(u"TARVEXA_") || key.startsWith(u"XDG_") || key.startsWith(u"QT_"))
            env.remove(key);
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // The path lies inside the temporary home, where the test creates no bus, so the program
    // cannot reach the caller's session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(home));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

} // namespace

class TestLinkHandover : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Gives the exit code, or -1 for a start that fails, crashes or runs longer than 20 seconds,
    // so comparing with 0 covers them all. *err is written only when the process ended by itself.
    int runLater(const QStringList &arguments, QString *err = nullptr)
    {
        QProcess later;
        later.setProcessEnvironment(handoverEnvironment(m_home.path()));
        later.start(QStringLiteral(TARVEXA_APP_BIN), arguments);
        if (!later.waitForFinished(20000)) {
            later.kill();
            later.waitForFinished();
            return -1;
        }
        if (err)
            *err = QString::fromUtf8(later.readAllStandardError());
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

private Q_SLOTS:
    void aSecondStartHandsItsLinkToTheFirst()
    {
        QVERIFY(m_home.isValid());
        QProcess first;
        first.setProcessEnvironment(handoverEnvironment(m_home.path()));
        first.start(QStringLiteral(TARVEXA_APP_BIN), QStringList{});
        QVERIFY(first.waitForStarted());
        const QString socket = m_home.filePath(QStringLiteral("tarvexa.sock"));
        // waitForStarted() only says that the process exists. Without this wait the later start
        // could find nobody listening, become the running window itself and time out in
        // runLater().
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socket).exists(), 30000);

        QString err;
        QCOMPARE(runLater({QStringLiteral("tarvexa://invite/AbCdEfGhIjKlMnOpQrStUvWx")}, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // A link to no known page: taken over all the same, and refused by the running window.
        QCOMPARE(runLater({QStringLiteral("tarvexa://settings/teams?x=1")}), 0);
        QByteArray firstErr;
        // Each read empties the pipe, so the pieces are added up: a message split over two polls
        // is still found, and the token check below sees everything read so far.
        QTRY_VERIFY_WITH_TIMEOUT((firstErr += first.readAllStandardError()).contains("[Links] Refused a link that opens no known page"),
                                 10000);
        QVERIFY2(!firstErr.contains("AbCdEfGh"), firstErr.constData());
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        // The first process must be gone before the next one starts, or that one would hand its
        // link over and exit.
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished();
        }
        // Without a running window the next start runs by itself (and replaces the old socket).
        QProcess next;
        next.setProcessEnvironment(handoverEnvironment(m_home.path()));
        next.start(QStringLiteral(TARVEXA_APP_BIN), {QStringLiteral("tarvexa://invite/AbCdEfGhIjKlMnOpQrStUvWx")});
        QVERIFY(next.waitForStarted());
        // The file's existence proves nothing here, since a killed process leaves its socket file
        // behind. Only a connection that succeeds shows a listener.
        const auto listening = [&socket] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(500);
        };
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);
        QCOMPARE(next.state(), QProcess::Running);
        next.terminate();
        if (!next.waitForFinished(10000)) {
            next.kill();
            next.waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkHandover)
#include "tst_link_handover.moc"
