// `tarvexa tools` and the doctor's agent lines, run as the built program against the sandbox.
#include "fixtures/sandbox_instance.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using tarvexa::testing::SandboxInstance;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// No user settings file, no TARVEXA_* variables of the caller's, no display.
Run runProgram(const QStringList &arguments, const QString &home, const QByteArray &input = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys()) {
        if (key.startsWith(QLatin1String("TARVEXA_")))
            env.remove(key);
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARVEXA_APP_BIN), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestAgentCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        const tarvexa::AppConfig config = m_sandbox.appConfig();
        QString key = m_sandbox.config().value(QStringLiteral("chat_model_api_key")).toString();
        if (key.isEmpty())
            key = config.chatModelApiKey;
        m_withKey = writeSettings(QStringLiteral("with-key.conf"), config, key);
        m_withoutKey = writeSettings(QStringLiteral("without-key.conf"), config, QString());
    }

    // What the model would see: every tool of every page, each parameters schema an OBJECT.
    void toolsPrintsDeclarations()
    {
        const Run run = runProgram({QStringLiteral("tools"), QStringLiteral("--config"), m_withoutKey,
                                    QStringLiteral("--sign-in"), m_sandbox.demoEmail()},
                                   m_home.path(), m_sandbox.demoPassword().toUtf8() + '\n');
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        QVERIFY2(document.isArray(), qPrintable(error.errorString() + u' ' + run.out.left(200)));
        const QJsonArray tools = document.array();
        QStringList names;
        for (const QJsonValue &tool : tools) {
            names << tool.toObject().value("name").toString();
            const QJsonValue parameters = tool.toObject().value("parameters");
            QVERIFY(parameters.isUndefined() || parameters.toObject().value("type").toString() == u"OBJECT");
        }
        // More than one page of the server's list.
        QVERIFY2(tools.size() > 20, qPrintable(names.join(u' ')));
        for (const char *expected : {"get_all_boards", "search_emails", "create_email", "move_emails", "get_suggestion"})
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void toolsFailsInOneLine_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("starts");
        QTest::newRow("no session") << false << QString() << "tarvexa: not signed in";
        QTest::newRow("wrong password") << true << "invalid-password" << "tarvexa: ";
    }

    void toolsFailsInOneLine()
    {
        QFETCH(bool, signIn);
        QFETCH(QString, password);
        QFETCH(QString, starts);
        QStringList arguments{QStringLiteral("tools"), QStringLiteral("--config"), m_withoutKey};
        if (signIn)
            arguments << QStringLiteral("--sign-in") << m_sandbox.demoEmail();
        const Run run = runProgram(arguments, m_home.path(), password.toUtf8() + '\n');
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.last().startsWith(starts), qPrintable(run.err));
        // Only the keychain's own notice may come before the one line.
        for (const QString &line : lines.mid(0, lines.size() - 1))
            QVERIFY2(!line.startsWith(QLatin1String("tarvexa:")), qPrintable(run.err));
    }

    void doctorAgentLines_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("tools");
        QTest::addColumn<QString>("model");
        QTest::newRow("signed in with key") << true << true << "OK    tool service: " << "OK    chat model: gemini-3-flash-preview answered";
        QTest::newRow("nothing to check with") << false << false << "SKIP  tool service: not signed in"
                                               << "SKIP  chat model: no API key; set TARVEXA_CHAT_MODEL_API_KEY";
    }

    void doctorAgentLines()
    {
        QFETCH(bool, signIn);
        QFETCH(bool, key);
        QFETCH(QString, tools);
        QFETCH(QString, model);
        QStringList arguments{QStringLiteral("doctor"), QStringLiteral("--config"), key ? m_withKey : m_withoutKey};
        if (signIn)
            arguments << QStringLiteral("--sign-in") << m_sandbox.demoEmail();
        const Run run = runProgram(arguments, m_home.path(), m_sandbox.demoPassword().toUtf8() + '\n');
        QStringList report = run.out.split(u'\n', Qt::SkipEmptyParts);
        // The renderer the window would use comes first, then one line per check.
        QCOMPARE(report.size(), 7);
        QVERIFY2(report.takeFirst().startsWith(QLatin1String("INFO  Renderer: ")), qPrintable(run.out));
        QVERIFY2(report[4].startsWith(tools), qPrintable(run.out));
        QVERIFY2(report[5].startsWith(model), qPrintable(run.out));
        QCOMPARE(run.exitCode, 0);
    }

    void doctorWrongKeyFails()
    {
        const QString path = writeSettings(QStringLiteral("wrong-key.conf"), m_sandbox.appConfig(),
                                           QStringLiteral("AIzaWrongWrongWrongWrongWrongWrongWrong"));
        const Run run = runProgram({QStringLiteral("doctor"), QStringLiteral("--config"), path}, m_home.path());
        QStringList report = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(report.size(), 7);
        QVERIFY2(report.takeFirst().startsWith(QLatin1String("INFO  Renderer: ")), qPrintable(run.out));
        QVERIFY2(report[5].startsWith(QLatin1String("FAIL  chat model: The chat model's API key is not valid")),
                 qPrintable(run.out));
        QVERIFY(!run.out.contains(QLatin1String("AIzaWrong")) && !run.err.contains(QLatin1String("AIzaWrong")));
        QCOMPARE(run.exitCode, 1);
    }

private:
    QString writeSettings(const QString &name, const tarvexa::AppConfig &config, const QString &key)
    {
        const QString path = m_home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        QByteArray text = "backend_base_url = " + config.backendBaseUrl.toUtf8() + "\nauth_service_url = "
                          + config.authServiceUrl.toUtf8() + "\nauth_service_anon_key = "
                          + config.authServiceAnonKey.toUtf8() + "\nchat_model_base_url = "
                          + config.chatModelBaseUrl.toUtf8() + "\n";
        if (!key.isEmpty())
            text += "chat_model_api_key = " + key.toUtf8() + "\n";
        file.write(text);
        return path;
    }

    QTemporaryDir m_home;
    SandboxInstance m_sandbox{QStringLiteral("demo")};
    QString m_withKey;
    QString m_withoutKey;
};

QTEST_GUILESS_MAIN(TestAgentCommands)
#include "tst_agent_commands.moc"
