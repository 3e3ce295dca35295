/*
 * Checks which onboarding step is shown for a given account status. SetupProgress::fromStatus()
 * reads the JSON with defaults for absent or wrongly typed fields, and decideSetupStep() turns the
 * result into a step and a log text. The form flag is decisive first, then the state of the
 * initial fetch, and finally the review flag. Each row fixes both step and text, since two
 * different situations lead back to the form and only the text tells them apart.
 */
#include "onboarding/setup_step.h"

#include <QJsonObject>
#include <QTest>

using namespace tarvexa::onboarding;

// Makes the enum storable in a QVariant for the test table. The macro belongs at global scope,
// hence the fully qualified name.
Q_DECLARE_METATYPE(tarvexa::onboarding::SetupStep)

class TestSetupStep : public QObject
{
    Q_OBJECT
private slots:
    void decides_data()
    {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<SetupStep>("step");
        QTest::addColumn<QString>("log");
        const QString form = QStringLiteral("onboarding_initial_form_complete");
        const QString review = QStringLiteral("onboarding_set_new_emails_complete");
        const QString done = QStringLiteral("initial_fetch_complete");
        const QString total = QStringLiteral("initial_fetch_total");
        const QString progress = QStringLiteral("initial_fetch_progress");

        QTest::newRow("nothing known: form") << QJsonObject{} << SetupStep::Form
                                             << "Onboarding step 1: showing initial form";
        // An unfinished form wins over a running fetch: a total of 50 would otherwise mean
        // Syncing.
        QTest::newRow("form not done, fetch running") << QJsonObject{{form, false}, {done, false}, {total, 50}}
                                                      << SetupStep::Form << "Onboarding step 1: showing initial form";
        // A missing fetch flag counts as finished.
        QTest::newRow("form done, fetch flag missing") << QJsonObject{{form, true}} << SetupStep::Review
                                                       << "Onboarding step 2: showing email picker";
        // The complete step has nothing to announce, so its log text is empty.
        QTest::newRow("everything done") << QJsonObject{{form, true}, {done, true}, {review, true}}
                                         << SetupStep::Complete << "";
        QTest::newRow("fetch running by total") << QJsonObject{{form, true}, {done, false}, {total, 100}, {progress, 0}}
                                                << SetupStep::Syncing << "Initial fetch in progress, polling for updates...";
        // Either number above zero is enough to count as running; here the total is absent and
        // progress is 3.
        QTest::newRow("fetch running by progress") << QJsonObject{{form, true}, {done, false}, {progress, 3}}
                                                   << SetupStep::Syncing << "Initial fetch in progress, polling for updates...";
        // With both numbers at zero the fetch never began. Syncing would then poll for something
        // that is not running, so the form comes back with its own log text.
        QTest::newRow("form done, 0 of 0") << QJsonObject{{form, true}, {done, false}, {total, 0}, {progress, 0}}
                                           << SetupStep::Form << "Form complete but sync not started, showing form";
        // QJsonValue does not convert strings: "true" reads as false, so the form counts as not
        // done and the total of "9" is not even reached.
        QTest::newRow("wrong types read as defaults")
            << QJsonObject{{form, QStringLiteral("true")}, {done, false}, {total, QStringLiteral("9")}}
            << SetupStep::Form << "Onboarding step 1: showing initial form";
    }
    void decides()
    {
        QFETCH(QJsonObject, status);
        QFETCH(SetupStep, step);
        QFETCH(QString, log);
        // Both stages run together, so a wrong default in the reading shows up as a wrong step.
        const SetupDecision decision = decideSetupStep(SetupProgress::fromStatus(status));
        QCOMPARE(decision.step, step);
        QCOMPARE(decision.logText, log);
    }
};

QTEST_GUILESS_MAIN(TestSetupStep)
#include "test_setup_step.moc"
