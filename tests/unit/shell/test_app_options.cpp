/*
 * Checks how the command line is turned into options, and the help and version texts. Each table
 * row is a whole argument list with the program name first, passed to parseAppOptions(), whose
 * result holds the values, an error text and the answers derived from them. An empty error means
 * the line was accepted. Options that belong to Qt also give an error at first, and
 * mayHoldQtOptions() marks that case.
 */
#include "shell/app_options.h"

#include "core/app_identity.h"

#include <QTest>

class TestAppOptions : public QObject
{
    Q_OBJECT
private slots:
    // Covers both spellings of an option's value, the mode word beside an option, and the lines
    // that must be refused: a missing value, an unknown option, a stray word and a repeated mode.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("configFile");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("demoSignIn");
        QTest::addColumn<QString>("flags"); // "help", "version" or ""
        QTest::addColumn<bool>("fails");

        QTest::newRow("nothing") << QStringList{"tarvexa"} << "" << "" << "" << "" << false;
        QTest::newRow("config") << QStringList{"tarvexa", "--config", "/tmp/a.conf"} << "/tmp/a.conf" << "" << ""
                                << "" << false;
        QTest::newRow("config=") << QStringList{"tarvexa", "--config=/tmp/b.conf"} << "/tmp/b.conf" << "" << ""
                                 << "" << false;
        QTest::newRow("doctor") << QStringList{"tarvexa", "doctor", "--config", "c"} << "c" << "doctor" << "" << ""
                                << false;
        QTest::newRow("demo sign-in") << QStringList{"tarvexa", "--demo-sign-in", "demo@x.test"} << "" << ""
                                      << "demo@x.test" << "" << false;
        QTest::newRow("help") << QStringList{"tarvexa", "--help"} << "" << "" << "" << "help" << false;
        QTest::newRow("-h") << QStringList{"tarvexa", "-h"} << "" << "" << "" << "help" << false;
        // Qt's command line parser adds --help-all next to --help; both must set the same help
        // flag.
        QTest::newRow("help-all") << QStringList{"tarvexa", "--help-all"} << "" << "" << "" << "help" << false;
        QTest::newRow("version") << QStringList{"tarvexa", "--version"} << "" << "" << "" << "version" << false;
        QTest::newRow("-v") << QStringList{"tarvexa", "-v"} << "" << "" << "" << "version" << false;
        QTest::newRow("demo sign-in without address") << QStringList{"tarvexa", "--demo-sign-in"} << "" << "" << ""
                                                      << "" << true;
        QTest::newRow("config without file") << QStringList{"tarvexa", "--config"} << "" << "" << "" << "" << true;
        QTest::newRow("unknown option") << QStringList{"tarvexa", "--token=abc"} << "" << "" << "" << "" << true;
        QTest::newRow("stray word") << QStringList{"tarvexa", "hello"} << "" << "" << "" << "" << true;
        // The mode is taken once, so the second "doctor" is refused like any other stray word.
        QTest::newRow("doctor twice") << QStringList{"tarvexa", "doctor", "doctor"} << "" << "" << "" << "" << true;
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, configFile);
        QFETCH(QString, mode);
        QFETCH(QString, demoSignIn);
        QFETCH(QString, flags);
        QFETCH(bool, fails);
        const auto options = tarvexa::parseAppOptions(args);
        QCOMPARE(!options.error.isEmpty(), fails);
        // After an error the other fields are not compared. These rows hold no Qt window options,
        // so mayHoldQtOptions() must be false for each of them, including --token=abc.
        if (fails) {
            QVERIFY(!options.mayHoldQtOptions());
            return;
        }
        QCOMPARE(options.configFile, configFile);
        QCOMPARE(options.mode, mode);
        QCOMPARE(options.demoSignIn, demoSignIn);
        QCOMPARE(options.help, flags == u"help");
        QCOMPARE(options.version, flags == u"version");
        // Help, version and doctor are the cases that need only a console; a config file or a demo
        // sign-in alone leaves this false.
        QCOMPARE(options.isConsoleOnly(), !flags.isEmpty() || mode == u"doctor");
    }

    // Before QGuiApplication has taken its own options out, they are unknown to the reader; the
    // program tells those apart from its own mistakes.
    void qtWindowOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("mayHoldQtOptions");
        QTest::newRow("platform") << QStringList{"tarvexa", "-platform", "offscreen"} << true;
        // -reverse stands alone while -style takes a value, so the reader has to know which Qt
        // options consume the next word; otherwise "Fusion" would look like a stray word.
        QTest::newRow("reverse and style") << QStringList{"tarvexa", "-reverse", "-style", "Fusion"} << true;
        QTest::newRow("with one of ours") << QStringList{"tarvexa", "-platform", "xcb", "--config", "a"} << true;
        // One unknown option that is not Qt's is enough to turn the answer to false, even next to
        // a valid Qt one.
        QTest::newRow("with an unknown one") << QStringList{"tarvexa", "-platform", "xcb", "--bogus"} << false;
    }

    // The error is set in every row, also where the answer is true. A caller must therefore look
    // at both before treating the line as wrong.
    void qtWindowOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, mayHoldQtOptions);
        const auto options = tarvexa::parseAppOptions(args);
        QVERIFY(!options.error.isEmpty());
        QCOMPARE(options.mayHoldQtOptions(), mayHoldQtOptions);
    }

    void traceStartup_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("trace");
        QTest::newRow("without") << QStringList{"tarvexa", "--config", "a"} << false;
        QTest::newRow("alone") << QStringList{"tarvexa", "--trace-startup"} << true;
        QTest::newRow("with the demo") << QStringList{"tarvexa", "--demo-sign-in", "d@x.test", "--trace-startup"} << true;
    }

    // Tracing is an addition to a normal start: it must not make the run console-only, whether
    // given alone or with the demo sign-in.
    void traceStartup()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, trace);
        const auto options = tarvexa::parseAppOptions(args);
        // Passing the error as the message makes a failed row print what the parser objected to.
        QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
        QCOMPARE(options.traceStartup, trace);
        QVERIFY(!options.isConsoleOnly());
    }

    // A word with a scheme is kept as a link, where a plain word such as "hello" is an error in
    // parse().
    void links_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("an invitation") << QStringList{"tarvexa", "tarvexa://invite/abcdefghijklmnop"}
                                       << QStringList{"tarvexa://invite/abcdefghijklmnop"};
        // "a" is consumed as the value of --config, so just one link is left, with its query
        // unchanged.
        QTest::newRow("with an option") << QStringList{"tarvexa", "--config", "a", "tarvexa://settings/integrations?connected=x"}
                                        << QStringList{"tarvexa://settings/integrations?connected=x"};
        // The reader does not judge the scheme; it hands the link on as it came.
        QTest::newRow("a mail link, for the router to refuse") << QStringList{"tarvexa", "mailto:a@b.c"} << QStringList{"mailto:a@b.c"};
        QTest::newRow("none") << QStringList{"tarvexa"} << QStringList{};
    }

    void links()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, links);
        const auto options = tarvexa::parseAppOptions(args);
        QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
        QCOMPARE(options.links, links);
        QVERIFY(!options.isConsoleOnly());
    }

    // Looks for fragments, not the whole text, so the wording around them can change freely. A new
    // option needs its own entry in this list to be covered.
    void helpDescribesEverything()
    {
        const QString help = tarvexa::appHelpText();
        for (const char *entry : {"--help", "--version", "--config <file>", "--demo-sign-in <email>",
                                  "--trace-startup", "doctor", "[doctor]", "standard input", "TARVEXA_"}) {
            // The entry doubles as the failure message, which names the missing fragment.
            QVERIFY2(help.contains(QLatin1String(entry)), entry);
        }
        // Name and version come from the identity constants, so a new version number needs no
        // change here.
        QVERIFY(help.contains(QLatin1String(tarvexa::identity::version)));
        QCOMPARE(tarvexa::appVersionText(), QStringLiteral("%1 %2").arg(QLatin1String(tarvexa::identity::productName),
                                                                         QLatin1String(tarvexa::identity::version)));
    }
};

QTEST_GUILESS_MAIN(TestAppOptions)
#include "test_app_options.moc"
