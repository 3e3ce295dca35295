/*
 * Tests loadConfig, which builds the settings from three layers: the user's file, a map of
 * environment variables and an explicitly named file, each overriding the one before. An empty
 * path or map leaves its layer out. The environment is passed in as a map, so the tests don't
 * depend on the variables of the process running them. Bad values and malformed lines throw a
 * ConfigError that records where they came from, whereas unknown names only give a warning.
 * Fixture files are written to one temporary directory shared by the tests.
 */
#include "core/app_config.h"
#include "core/config_error.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;

using Environment = QHash<QString, QString>;

class TestAppConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opening for writing truncates, so data rows can reuse one file name. The file is flushed and
    // closed when the local QFile goes out of scope, before the caller loads it.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Ends the run with qFatal because QVERIFY returns without a value and cannot be used in a
        // function that returns a string.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        file.write(content);
        return path;
    }

private slots:
    // The auth service address is set in all three layers and the explicit file wins. The backend
    // address is set in the first two, so the environment wins. The anon key comes from the user's
    // file alone and loses its quotes.
    void laterLayersWin()
    {
        const QString user = writeFile("user.conf",
                                       "# user file\n"
                                       "backend_base_url = https://user.example.com/\n"
                                       "auth_service_url = https://user-auth.example.com\n"
                                       "auth_service_anon_key = \"from-file\"\n"
                                       "update_manifest_url = https://updates.example.com/downloads/latest.json\n");
        // The section header is accepted but adds nothing to the setting's name, which matches the
        // one in the user's file.
        const QString explicitFile = writeFile("explicit.conf",
                                               "[services]\n"
                                               "auth_service_url = https://explicit.example.com\n");
        const QHash<QString, QString> env = {
            {"TARVEXA_BACKEND_BASE_URL", "http://127.0.0.1:9000"},
            {"TARVEXA_AUTH_SERVICE_URL", "http://127.0.0.1:9001"},
            {"TARVEXA_CHAT_MODEL_API_KEY", "secret"},
        };

        const AppConfig config = loadConfig({user, env, explicitFile});
        QCOMPARE(config.backendBaseUrl, QStringLiteral("http://127.0.0.1:9000"));   // env over file
        QCOMPARE(config.authServiceUrl, QStringLiteral("https://explicit.example.com")); // --config last
        QCOMPARE(config.authServiceAnonKey, QStringLiteral("from-file"));
        QCOMPARE(config.chatModelApiKey, QStringLiteral("secret"));
        // No layer sets this one, so it shows the built-in default.
        QCOMPARE(config.chatModelBaseUrl, QStringLiteral("https://generativelanguage.googleapis.com"));
        QCOMPARE(config.updateManifestUrl,
                 QStringLiteral("https://updates.example.com/downloads/latest.json"));
        QVERIFY(config.hasServices());
    }

    // Without a setting the base stays empty. A custom scheme is refused, since only absolute http
    // and https addresses pass.
    void invitationLinkBaseIsASetting()
    {
        QCOMPARE(loadConfig({{}, {}, {}}).invitationLinkBase, QString()); // the backend's address then
        const AppConfig config = loadConfig({{}, {{"TARVEXA_INVITATION_LINK_BASE", "https://app.tarvexa.com"}}, {}});
        QCOMPARE(config.invitationLinkBase, QStringLiteral("https://app.tarvexa.com"));
        const QString bad = writeFile("links.conf", "invitation_link_base = tarvexa://invite\n");
        QVERIFY_THROWS_EXCEPTION(ConfigError, loadConfig({bad, {}, {}}));
    }

    // Both slashes at the end go, not just one. A backend address alone is not enough for
    // hasServices; the first test has the auth settings as well.
    void trailingSlashIsDropped()
    {
        const AppConfig config = loadConfig({{}, {{"TARVEXA_BACKEND_BASE_URL", "https://api.example.com//"}}, {}});
        QCOMPARE(config.backendBaseUrl, QStringLiteral("https://api.example.com"));
        QVERIFY(!config.hasServices());
    }

    // The expected text leaves out the file prefix, because the path lies in a temporary directory
    // known only at run time. Line is 0 when the fault came from the environment, and variable is
    // empty when it came from a file.
    void badInputNamesTheSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Environment>("env");
        QTest::addColumn<QString>("expected"); // after "config file <path> " for a file
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("setting");

        QTest::newRow("relative url in env")
            << QByteArray() << Environment{{"TARVEXA_BACKEND_BASE_URL", "api.example.com"}}
            << "environment variable TARVEXA_BACKEND_BASE_URL: setting backend_base_url is not an absolute http(s) URL"
            << 0 << "TARVEXA_BACKEND_BASE_URL" << "backend_base_url";
        QTest::newRow("ftp url in file")
            << QByteArray("# services\n\nauth_service_url = ftp://x.example.com\n") << Environment{}
            << "line 3: setting auth_service_url is not an absolute http(s) URL" << 3 << "" << "auth_service_url";
        QTest::newRow("url without host after an unknown name")
            << QByteArray("future_setting = 1\nprivacy_policy_url = \"https://\"\n") << Environment{}
            << "line 2: setting privacy_policy_url is not an absolute http(s) URL" << 2 << ""
            << "privacy_policy_url";
        // Without an equals sign there is no name to blame, so the error carries a line number but
        // an empty setting.
        QTest::newRow("line without equals")
            << QByteArray("backend_base_url https://x\n") << Environment{} << "line 1: expected name = value" << 1
            << "" << "";
        QTest::newRow("line without a name")
            << QByteArray("[a]\n= https://x\n") << Environment{} << "line 2: expected name = value" << 2 << ""
            << "";
    }

    void badInputNamesTheSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(Environment, env);
        QFETCH(QString, expected);
        QFETCH(int, line);
        QFETCH(QString, variable);
        QFETCH(QString, setting);
        // Rows without file content test the environment: no file is written, and the empty path
        // later leaves the prefix out of the expected message.
        const QString path = file.isEmpty() ? QString() : writeFile("bad.conf", file);
        // Has to be registered before loading. An expected message that never arrives fails the
        // test, so this also proves that the warning is given.
        if (file.contains("future_setting"))
            QTest::ignoreMessage(QtWarningMsg, qPrintable("config file " + path + " line 1: unknown setting future_setting ignored"));
        // Caught by hand because the message and each part of the origin are compared. QFAIL
        // returns from the function and does not throw, so the handler below cannot swallow it.
        try {
            loadConfig({path, env, {}});
            QFAIL("bad input was accepted");
        } catch (const ConfigError &error) {
            const QString prefix = path.isEmpty() ? QString() : QStringLiteral("config file %1 ").arg(path);
            QCOMPARE(QString::fromUtf8(error.what()), prefix + expected);
            QCOMPARE(error.origin().file, path);
            QCOMPARE(error.origin().line, line);
            QCOMPARE(error.origin().variable, variable);
            QCOMPARE(error.origin().setting, setting);
        }
    }

    // A name the program does not know (a newer version's setting, a typo) is reported and
    // skipped; the settings around it still count.
    void unknownNamesAreWarnedAndSkipped_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("unknown"); // "line name" as warned, in order

        QTest::newRow("one unknown") << QByteArray("backend_url = https://typo.example.com\n"
                                                   "backend_base_url = https://api.example.com\n")
                                     << QStringList{"1 backend_url"};
        QTest::newRow("several, in a section")
            << QByteArray("[future]\nsync_interval = 5\nbackend_base_url = https://api.example.com\n"
                          "  theme = \"dark\"  \n# comment = not a setting\n")
            << QStringList{"2 sync_interval", "4 theme"};
        QTest::newRow("none") << QByteArray("backend_base_url = https://api.example.com/\n") << QStringList{};
    }

    void unknownNamesAreWarnedAndSkipped()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, unknown);
        const QString path = writeFile("lenient.conf", file);
        // Each entry is split at its first blank into line and name. The three values are filled
        // in with one arg call, so a percent sign in the path can't be taken for a placeholder.
        for (const QString &entry : unknown) {
            const QString line = entry.section(u' ', 0, 0);
            const QString name = entry.section(u' ', 1);
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("config file %1 line %2: unknown setting %3 ignored")
                                                              .arg(path, line, name)));
        }
        // The pattern matches any warning that has text. Together with the messages expected
        // above, the list must therefore be exact: one warning too many fails as surely as one
        // missing.
        QTest::failOnWarning(QRegularExpression("."));
        const AppConfig config = loadConfig({path, {}, {}});
        QCOMPARE(config.backendBaseUrl, QStringLiteral("https://api.example.com"));
    }

    // The key stands on the line before the bad address, so it has already been read when the
    // error is raised, and its value must still not appear in the message.
    void secretsStayOutOfErrors()
    {
        const QString path = writeFile("secret.conf", "chat_model_api_key = hunter2\nauth_service_url = nope\n");
        try {
            loadConfig({path, {}, {}});
            QFAIL("bad url was accepted");
        } catch (const ConfigError &error) {
            QVERIFY(!QString::fromUtf8(error.what()).contains("hunter2"));
        }
    }

    // A file named explicitly must exist, otherwise loading throws; an absent user file counts as
    // an empty layer.
    void missingExplicitFileFails()
    {
        QVERIFY_THROWS_EXCEPTION(ConfigError, loadConfig({{}, {}, m_dir.filePath("nope.conf")}));
        // The user's own file is optional.
        QCOMPARE(loadConfig({m_dir.filePath("absent.conf"), {}, {}}).backendBaseUrl, QString());
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
