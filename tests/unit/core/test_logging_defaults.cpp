// The program's logging categories write warnings and errors only, until a rule turns a lower
// level on: their debug and informational lines carry the user's mail (draft rows, subjects,
// tool results), which must not reach stderr of a default run.

#include "core/logging.h"
#include "services/agent/agent_log.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

using CategoryFunction = const QLoggingCategory &(*)();

QStringList s_written;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_written.append(message);
}

// Writes one line at each level and answers the ones that came out.
QStringList writeEveryLevel(CategoryFunction category)
{
    s_written.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&capture);
    qCDebug(category) << "debug line";
    qCInfo(category) << "info line";
    qCWarning(category) << "warning line";
    qInstallMessageHandler(previous);
    return s_written;
}

} // namespace

Q_DECLARE_METATYPE(CategoryFunction)

class TestLoggingDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void categoriesWriteWarningsOnly_data()
    {
        QTest::addColumn<CategoryFunction>("category");
        QTest::newRow("shell") << CategoryFunction(&lcShell);
        QTest::newRow("config") << CategoryFunction(&lcConfig);
        QTest::newRow("backend") << CategoryFunction(&lcBackend);
        QTest::newRow("auth") << CategoryFunction(&lcAuth);
        QTest::newRow("data") << CategoryFunction(&lcData);
        QTest::newRow("realtime") << CategoryFunction(&lcRealtime);
        QTest::newRow("frame") << CategoryFunction(&lcFrame);
        QTest::newRow("inbox") << CategoryFunction(&lcInbox);
        QTest::newRow("agent") << CategoryFunction(&lcAgent);
    }

    void categoriesWriteWarningsOnly()
    {
        QFETCH(CategoryFunction, category);
        QVERIFY(QByteArrayView(category().categoryName()).startsWith("tarvexa."));
        QVERIFY(!category().isDebugEnabled());
        QVERIFY(!category().isInfoEnabled());
        QVERIFY(category().isWarningEnabled());
        QCOMPARE(writeEveryLevel(category), QStringList{QStringLiteral("warning line")});

        // A rule for the category turns its lower levels on, and they go again with the rule.
        const QString name = QString::fromLatin1(category().categoryName());
        QLoggingCategory::setFilterRules(name + QStringLiteral(".debug=true\n") + name + QStringLiteral(".info=true"));
        QCOMPARE(writeEveryLevel(category),
                 (QStringList{QStringLiteral("debug line"), QStringLiteral("info line"), QStringLiteral("warning line")}));
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(writeEveryLevel(category), QStringList{QStringLiteral("warning line")});
    }
};

// The test runner sets QT_LOGGING_RULES for every test, and a developer may keep a
// qtlogging.ini; either would hide the defaults this test is about. Cleared before the
// application object reads the rules.
static int runTests(int argc, char **argv)
{
    qunsetenv("QT_LOGGING_RULES");
    qunsetenv("QT_LOGGING_CONF");
    qputenv("XDG_CONFIG_HOME", "/nonexistent/tarvexa-test-config");
    qputenv("XDG_CONFIG_DIRS", "/nonexistent/tarvexa-test-config");
    QCoreApplication app(argc, argv);
    TestLoggingDefaults test;
    return QTest::qExec(&test, argc, argv);
}
TARVEXA_TEST_ENTRY(runTests)
#include "test_logging_defaults.moc"
