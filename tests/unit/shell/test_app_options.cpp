#include "shell/app_options.h"

#include <QTest>

class TestAppOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("configFile");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("fails");

        QTest::newRow("nothing") << QStringList{"tarvexa"} << "" << "" << false;
        QTest::newRow("config") << QStringList{"tarvexa", "--config", "/tmp/a.conf"} << "/tmp/a.conf" << "" << false;
        QTest::newRow("config=") << QStringList{"tarvexa", "--config=/tmp/b.conf"} << "/tmp/b.conf" << "" << false;
        QTest::newRow("doctor") << QStringList{"tarvexa", "doctor", "--config", "c"} << "c" << "doctor" << false;
        QTest::newRow("demo sign-in") << QStringList{"tarvexa", "--demo-sign-in", "demo@x.test"} << "" << "" << false;
        QTest::newRow("demo sign-in without address") << QStringList{"tarvexa", "--demo-sign-in"} << "" << "" << true;
        QTest::newRow("config without file") << QStringList{"tarvexa", "--config"} << "" << "" << true;
        QTest::newRow("unknown option") << QStringList{"tarvexa", "--token=abc"} << "" << "" << true;
        QTest::newRow("stray word") << QStringList{"tarvexa", "hello"} << "" << "" << true;
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, configFile);
        QFETCH(QString, mode);
        QFETCH(bool, fails);
        const auto options = tarvexa::parseAppOptions(args);
        QCOMPARE(!options.error.isEmpty(), fails);
        if (!fails) {
            QCOMPARE(options.configFile, configFile);
            QCOMPARE(options.mode, mode);
        }
    }
};

QTEST_GUILESS_MAIN(TestAppOptions)
#include "test_app_options.moc"
