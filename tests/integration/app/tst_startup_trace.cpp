// `tarvexa --trace-startup` (or TARVEXA_TRACE_STARTUP=1): the built program, signed in to the
// sandbox's demo user, writes each start-up milestone once on stderr, in the order a start-up
// passes them; without either it writes none.
#include "fixtures/sandbox_instance.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using tarvexa::testing::SandboxInstance;

namespace {

// Starts the built program against one shared sandbox and reads the start-up milestones from its
// stderr. milestones() signs in, waits until the sandbox has seen the load's last request, stops
// the program and then checks names, times and dependencies in the collected text. The keychain
// test starts a private session bus instead and looks only at what is written before the session
// read can end. Both give each run a home directory of its own and an environment from
// appEnvironment. The order of this list is not itself asserted, since some milestones may change
// places.
const QStringList kMilestones = {QStringLiteral("window-shown"),   QStringLiteral("session-read"),
                                 QStringLiteral("status-answered"), QStringLiteral("boards-read"),
                                 QStringLiteral("columns-painted"), QStringLiteral("load-finished")};

} // namespace

class TestStartupTrace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY2(m_sandbox.start(20000), qPrintable(m_sandbox.errorString()));
    }

    void milestones_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("environment"); // TARVEXA_TRACE_STARTUP, unset when empty
        QTest::addColumn<bool>("traced");
        QTest::newRow("option") << true << QString() << true;
        QTest::newRow("environment") << false << QStringLiteral("1") << true;
        QTest::newRow("off") << false << QString() << false;
        // Being set is not enough to switch tracing on: the value 0 has to count as off.
        QTest::newRow("environment 0") << false << QStringLiteral("0") << false;
    }

    void milestones()
    {
        QFETCH(bool, option);
        QFETCH(QString, environment);
        QFETCH(bool, traced);
        // The sandbox serves all rows and its counts keep growing, so each row waits for a rise
        // above its own starting value. A -1 must not become that value, or a later count of 0
        // would look like a rise.
        const qint64 countsBefore = suggestionCounts();
        QVERIFY(countsBefore >= 0);

        QTemporaryDir home(m_home.filePath(QStringLiteral("run-XXXXXX")));
        QVERIFY(home.isValid());
        QProcess app;
        QStringList arguments{QStringLiteral("--config"), writeSettings(home.path()), QStringLiteral("--demo-sign-in"),
                              m_sandbox.demoEmail()};
        if (option)
            arguments << QStringLiteral("--trace-startup");
        app.setProcessEnvironment(appEnvironment(home.path(), environment));
        app.start(QStringLiteral(TARVEXA_APP_BIN), arguments);
        QVERIFY(app.waitForStarted(10000));
        // The password goes in on stdin, not among the arguments; closing the channel afterwards
        // gives the program an end of file after that one line.
        app.write(m_sandbox.demoPassword().toUtf8() + '\n');
        app.closeWriteChannel();
        QByteArray errors;
        // Each read empties QProcess's buffer, so the pieces are gathered in errors. That lets the
        // waiting macro call this again and again without losing a line.
        const auto readErrors = [&] {
            errors += app.readAllStandardError();
            return errors;
        };

        // Counting the pending suggestions is the load's last read.
        QTRY_VERIFY_WITH_TIMEOUT(suggestionCounts() > countsBefore || app.state() != QProcess::Running, 60000);
        QCOMPARE(app.state(), QProcess::Running);
        // The sandbox having seen the request does not mean that the program has handled the
        // answer or painted. Either of the two milestones may come last, so both are awaited.
        if (traced)
            QTRY_VERIFY_WITH_TIMEOUT(readErrors().contains("tarvexa-startup: load-finished")
                                         && errors.contains("tarvexa-startup: columns-painted"),
                                     30000);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        // Picks up what was written between the last poll and the exit. For the untraced rows this
        // is the first read of all.
        readErrors();

        // A line such as "tarvexa-startup: boards-read 412.3" yields "boards-read" and 412.3. The
        // multiline option lets ^ and $ match at every line, so other output on stderr is passed
        // over.
        static const QRegularExpression line(QStringLiteral("^tarvexa-startup: ([a-z-]+) (\\d+\\.\\d)$"),
                                             QRegularExpression::MultilineOption);
        QHash<QString, double> at;
        QStringList order;
        for (auto match = line.globalMatch(QString::fromUtf8(errors)); match.hasNext();) {
            const auto found = match.next();
            // Has to come before the insert, which would silently replace the first time with the
            // second.
            QVERIFY2(!at.contains(found.captured(1)), qPrintable(found.captured(1) + QStringLiteral(" written twice")));
            at.insert(found.captured(1), found.captured(2).toDouble());
            order.append(found.captured(1));
        }
        if (!traced) {
            QVERIFY2(order.isEmpty(), errors.constData());
            // The pattern sees only well-formed lines; this search of the raw text catches a
            // malformed one as well.
            QVERIFY(!errors.contains("tarvexa-startup"));
            return;
        }
        // Sorted copies are compared, so a missing or extra name fails but the order does not
        // matter here. order itself keeps the sequence as written for the time check below.
        QStringList names = order;
        names.sort();
        QStringList expected = kMilestones;
        expected.sort();
        QCOMPARE(names, expected);
        // Times count from the process start, so even the first one is past the loading of Qt.
        for (const QString &name : kMilestones)
            QVERIFY2(at.value(name) > 0 && at.value(name) < 60000, qPrintable(name));
        // Each milestone is written as it happens: the lines are in time order.
        for (qsizetype i = 1; i < order.size(); ++i)
            QVERIFY2(at.value(order.at(i - 1)) <= at.value(order.at(i)), qPrintable(order.join(u' ')));
        // What depends on what: the session before its status and the boards (which are read
        // side by side), the boards before their columns and the end of the load.
        QVERIFY(at.value(QStringLiteral("session-read")) <= at.value(QStringLiteral("status-answered")));
        // Equal times pass, since with a single decimal two milestones can fall on the same value.
        QVERIFY(at.value(QStringLiteral("session-read")) <= at.value(QStringLiteral("boards-read")));
        QVERIFY(at.value(QStringLiteral("boards-read")) <= at.value(QStringLiteral("columns-painted")));
        QVERIFY(at.value(QStringLiteral("boards-read")) <= at.value(QStringLiteral("load-finished")));
    }

    // A keychain that takes its time (an unlock prompt the user has not answered yet) does not
    // keep the window away: it is shown while the session read is still waiting. The session
    // bus here starts a secret service that never comes up, so the read waits for as long as
    // the test looks.
    void windowShowsWhileTheKeychainIsStillAnswering()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon to run a session bus on");
        QTemporaryDir home(m_home.filePath(QStringLiteral("keychain-XXXXXX")));
        QVERIFY(home.isValid());
        const QDir dir(home.path());
        QVERIFY(dir.mkpath(QStringLiteral("services")));
        // The first call to this name makes the bus start sleep, which never claims it, so the
        // caller is left waiting. Its 45 seconds outlast the 20 that the test allows for the
        // window.
        writeFile(dir.filePath(QStringLiteral("services/org.freedesktop.secrets.service")),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 45\n");
        // The only service directory is the test's own, so the machine's real secret service
        // cannot be started from here. The open policy keeps the bus from refusing the call, which
        // would end the read early.
        writeFile(dir.filePath(QStringLiteral("bus.conf")),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                  "<servicedir>" + dir.filePath(QStringLiteral("services")).toUtf8() + "</servicedir>"
                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        QProcess bus;
        // The address comes out on stdout, descriptor 1, as one line. Without forking, the daemon
        // stays this QProcess's child, and terminate() reaches it.
        bus.start(daemon, {QStringLiteral("--config-file=") + dir.filePath(QStringLiteral("bus.conf")),
                           QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        QVERIFY(bus.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 10000);
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();

        QProcess app;
        QProcessEnvironment env = appEnvironment(home.path(), QStringLiteral("1"));
        // Replaces the dead address that appEnvironment has put in.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TARVEXA_APP_BIN), {QStringLiteral("--config"), writeSettings(home.path())});
        QVERIFY(app.waitForStarted(10000));
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += app.readAllStandardError()).contains("tarvexa-startup: window-shown")
                                     || app.state() != QProcess::Running,
                                 20000);
        QCOMPARE(app.state(), QProcess::Running);
        // Judged on the same bytes in which window-shown was found, so a session-read that arrived
        // together with it fails too.
        QVERIFY2(!errors.contains("tarvexa-startup: session-read"), errors.constData());
        // The program stops before its bus, so it does not lose the connection while still
        // running. It also has to quit within 10 seconds although the read is pending.
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        bus.terminate();
        QVERIFY(bus.waitForFinished(10000));
    }

private:
    // Aborts on failure, because a QVERIFY in here would only leave the helper and let the test go
    // on.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // How often the pending suggestions were counted so far; -1 when the sandbox cannot say.
    qint64 suggestionCounts()
    {
        int status = 0;
        const QJsonObject counts = m_sandbox.request("GET", QStringLiteral("/__sandbox/requests"), {}, &status);
        if (status != 200)
            return -1;
        // Sums over the request methods: {"GET": 2, "HEAD": 1} gives 3. Without an entry for
        // suggestions the object is empty and the total 0, which means not asked yet, not an
        // error.
        qint64 total = 0;
        const QJsonObject methods = counts.value(QLatin1String("suggestions")).toObject();
        for (const QJsonValue &count : methods)
            total += count.toInteger();
        return total;
    }

    QString writeSettings(const QString &home)
    {
        const QString path = QDir(home).filePath(QStringLiteral("tarvexa.conf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        const QJsonObject config = m_sandbox.config();
        for (const char *key : {"backend_base_url", "auth_service_url", "auth_service_anon_key"})
            file.write(QByteArray(key) + " = " + config.value(QLatin1String(key)).toString().toUtf8() + '\n');
        return path;
    }

    // Nothing of the caller's session: no settings, no keychain (the session stays in memory),
    // no display.
    static QProcessEnvironment appEnvironment(const QString &home, const QString &trace)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &key : env.keys()) {
            // Whole prefixes go, not just the names set below. This must run before the inserts,
            // which use the same prefixes.
            if (key.startsWith(u"TARVEXA_") || key.startsWith(u"XDG_") || key.startsWith(u"QT_"))
                env.remove(key);
        }
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        // Nothing creates no-bus in the fresh home, so connecting fails and the user's own
        // keychain stays out of reach.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(home));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Lets Qt Quick paint without a GPU; columns-painted depends on painting taking place.
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // Empty leaves the variable unset, which is a different case from passing 0.
        if (!trace.isEmpty())
            env.insert(QStringLiteral("TARVEXA_TRACE_STARTUP"), trace);
        return env;
    }

    // Holds the home directories of all runs, so whatever a run leaves behind goes with it.
    QTemporaryDir m_home;
    SandboxInstance m_sandbox{QStringLiteral("demo")};
};

QTEST_GUILESS_MAIN(TestStartupTrace)
#include "tst_startup_trace.moc"
