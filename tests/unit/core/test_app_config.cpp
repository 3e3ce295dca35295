#include "core/app_config.h"
#include "core/config_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa;

using Environment = QHash<QString, QString>;

class TestAppConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        file.write(content);
        return path;
    }

private slots:
    void laterLayersWin()
    {
        const QString user = writeFile("user.conf",
                                       "# user file\n"
                                       "backend_base_url = https://user.example.com/\n"
                                       "auth_service_url = https://user-auth.example.com\n"
                                       "auth_service_anon_key = \"from-file\"\n"
                                       "update_manifest_url = https://updates.example.com/downloads/latest.json\n");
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
        QCOMPARE(config.chatModelBaseUrl, QStringLiteral("https://generativelanguage.googleapis.com"));
        QCOMPARE(config.updateManifestUrl,
                 QStringLiteral("https://updates.example.com/downloads/latest.json"));
        QVERIFY(config.hasServices());
    }

    void trailingSlashIsDropped()
    {
        const AppConfig config = loadConfig({{}, {{"TARVEXA_BACKEND_BASE_URL", "https://api.example.com//"}}, {}});
        QCOMPARE(config.backendBaseUrl, QStringLiteral("https://api.example.com"));
        QVERIFY(!config.hasServices());
    }

    void badInputNamesTheSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Environment>("env");
        QTest::addColumn<QString>("expected");

        QTest::newRow("relative url in env")
            << QByteArray() << Environment{{"TARVEXA_BACKEND_BASE_URL", "api.example.com"}}
            << "setting backend_base_url is not an absolute http(s) URL";
        QTest::newRow("ftp url in file")
            << QByteArray("auth_service_url = ftp://x.example.com\n") << Environment{}
            << "setting auth_service_url is not an absolute http(s) URL";
        QTest::newRow("line without equals")
            << QByteArray("backend_base_url https://x\n") << Environment{}
            << "line 1: expected name = value";
        QTest::newRow("unknown setting")
            << QByteArray("\nbackend_url = https://x\n") << Environment{}
            << "line 2: unknown setting backend_url";
    }

    void badInputNamesTheSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(Environment, env);
        QFETCH(QString, expected);
        const QString path = file.isEmpty() ? QString() : writeFile("bad.conf", file);
        try {
            loadConfig({path, env, {}});
            QFAIL("bad input was accepted");
        } catch (const ConfigError &error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(expected), qPrintable(message));
            QVERIFY(!message.contains('\n'));
        }
    }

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

    void missingExplicitFileFails()
    {
        QVERIFY_THROWS_EXCEPTION(ConfigError, loadConfig({{}, {}, m_dir.filePath("nope.conf")}));
        // The user's own file is optional.
        QCOMPARE(loadConfig({m_dir.filePath("absent.conf"), {}, {}}).backendBaseUrl, QString());
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
