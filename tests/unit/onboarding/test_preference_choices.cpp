/*
 * Checks which typed fetch limits are accepted, and that the offered presets and time zones are
 * consistent. Typed text goes through isValidFetchLimitText() and the numeric presets through
 * isValidFetchLimit(), so a preset outside the accepted limits is noticed.
 */
#include "onboarding/preference_choices.h"

#include <QSet>
#include <QTest>

using namespace tarvexa::onboarding;

class TestPreferenceChoices : public QObject
{
    Q_OBJECT
private slots:
    void fetchLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("below the minimum") << "5" << false;
        QTest::newRow("above the maximum") << "1005" << false;
        // 55 lies between 10 and 1000, so only the step can rule it out.
        QTest::newRow("off the step") << "55" << false;
        QTest::newRow("minimum") << "10" << true;
        QTest::newRow("a preset") << "250" << true;
        QTest::newRow("maximum") << "1000" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-10" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("fraction") << "100.5" << false;
        // Read as a number, 1e2 would be 100 and valid, but this notation is refused. Spaces
        // around plain digits, as in the next row, are tolerated.
        QTest::newRow("exponent") << "1e2" << false;
        QTest::newRow("spaces around") << " 100 " << true;
    }
    void fetchLimit()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidFetchLimitText(text), valid);
    }

    void presetsAreValidLimits()
    {
        for (int preset : fetchLimitPresets())
            QVERIFY2(isValidFetchLimit(preset), qPrintable(QString::number(preset)));
        QCOMPARE(fetchLimitPresets(), (QList<int>{50, 100, 250, 500}));
    }

    void timezonesAreDistinctWithAutoFirst()
    {
        const auto &choices = timezoneChoices();
        QCOMPARE(choices.size(), 14);
        QCOMPARE(choices.first().value, QStringLiteral("auto"));
        // A repeated value collapses in the set and leaves it smaller than the list of choices.
        QSet<QString> values;
        for (const auto &choice : choices) {
            QVERIFY(!choice.label.isEmpty());
            values.insert(choice.value);
        }
        QCOMPARE(values.size(), choices.size());
    }
};

QTEST_GUILESS_MAIN(TestPreferenceChoices)
#include "test_preference_choices.moc"
