/*
 * Checks how AuthStatus is built from the JSON of the account status. Display and onboarding
 * fields of the wrong type fall back to a default and log a warning, while a wrong type for
 * "authenticated" throws ServiceError. The table test states for each row both the resulting
 * values and the number of warnings to expect.
 */
#include "services/backend/account_records.h"
#include "services/backend/service_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace tarvexa;

// The account status decides where the user goes next; a field of an odd type must not fail it.
class TestAccountRecords : public QObject
{
    Q_OBJECT

private slots:
    void statusToleratesOddFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<qint64>("progress");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("ignored");
        QTest::newRow("as promised") << QByteArray(R"({"authenticated":true,"theme":"dark","initial_fetch_progress":40,
            "onboarding_initial_form_complete":true,"onboarding_set_new_emails_complete":true})") << "dark" << qint64(40) << true << 0;
        // A fraction is still a number: 40.5 is cut to 40 and no warning is expected.
        QTest::newRow("fractional progress") << QByteArray(R"({"authenticated":true,"theme":"dark","initial_fetch_progress":40.5,
            "onboarding_initial_form_complete":true,"onboarding_set_new_emails_complete":true})") << "dark" << qint64(40) << true << 0;
        // Two fields are of the wrong type, theme as a number and progress as text, so both take
        // their defaults and two warnings are due.
        QTest::newRow("number for a text") << QByteArray(R"({"authenticated":true,"theme":7,"initial_fetch_progress":"40",
            "onboarding_initial_form_complete":true,"onboarding_set_new_emails_complete":true})") << "" << qint64(0) << true << 2;
        // The text "yes" does not count as true, so the flag falls back to false and onboarding
        // reads as unfinished. The absent progress gives 0 without a warning.
        QTest::newRow("text for a flag") << QByteArray(R"({"authenticated":true,"theme":"light",
            "onboarding_initial_form_complete":"yes","onboarding_set_new_emails_complete":true})") << "light" << qint64(0) << false << 1;
    }

    void statusToleratesOddFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, theme);
        QFETCH(qint64, progress);
        QFETCH(bool, onboarded);
        QFETCH(int, ignored);
        // Each call covers one matching warning and has to come before the parsing that logs it.
        // Qt Test fails the test if an announced warning never arrives.
        for (int i = 0; i < ignored; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring a field")));
        const AuthStatus status = AuthStatus::fromJson(QJsonDocument::fromJson(json).object());
        QVERIFY(status.authenticated);
        QCOMPARE(status.theme, theme);
        QCOMPARE(status.initialFetchProgress, progress);
        QCOMPARE(status.onboardingInitialFormComplete && status.onboardingSetNewEmailsComplete, onboarded);
    }

    // Whether the user is signed in is never guessed.
    void authenticatedMustBeAFlag()
    {
        QVERIFY_THROWS_EXCEPTION(ServiceError, AuthStatus::fromJson(QJsonObject{{"authenticated", 1}}));
    }
};

QTEST_GUILESS_MAIN(TestAccountRecords)
#include "test_account_records.moc"
