/*
 * Tests the state behind a drop-down control without drawing it: its options, the chosen value,
 * whether the list is open, and what each key or click does to them. The value and the change
 * signal are separate matters: arrow keys move the value silently, while Return or a click on an
 * option closes the list and reports it. Options have to be set before a value can be shown by its
 * label.
 */
#include "controls/select_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

namespace {

// Value and label differ in each option, so a test can tell which of the two the control returned.
QVariantList threeOptions()
{
    QVariantList options;
    for (const char *value : {"a", "b", "c"}) {
        options << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                               {QStringLiteral("label"), QStringLiteral("Label ") + QLatin1String(value)}};
    }
    return options;
}

} // namespace

class TestSelectState : public QObject
{
    Q_OBJECT

private slots:
    void triggerShowsTheChosenLabelElseThePlaceholder()
    {
        SelectState select;
        select.setOptions(threeOptions());
        QCOMPARE(select.triggerText(), QStringLiteral("Select..."));
        QVERIFY(!select.hasSelection());
        select.setValue(QStringLiteral("b"));
        QCOMPARE(select.triggerText(), QStringLiteral("Label b"));
        QCOMPARE(select.selectedIndex(), 1);
        // A value that matches no option is treated like no choice for the trigger text, so the
        // placeholder appears.
        select.setValue(QStringLiteral("gone"));
        select.setPlaceholder(QStringLiteral("Pick one"));
        QCOMPARE(select.triggerText(), QStringLiteral("Pick one"));
    }

    // Keys pressed in turn on an open list, from a start value; what `value` is after them and
    // what `change` reported.
    void keysOnTheOpenList_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("changes");

        // The arrows change the value at once, but the list stays open and nothing is reported
        // yet.
        QTest::newRow("down moves on") << "a" << QList<int>{Qt::Key_Down} << "b" << true << QStringList{};
        QTest::newRow("down from the last wraps to the first")
            << "c" << QList<int>{Qt::Key_Down} << "a" << true << QStringList{};
        QTest::newRow("up from the first wraps to the last")
            << "a" << QList<int>{Qt::Key_Up} << "c" << true << QStringList{};
        // The empty start value matches no option, so there is no current row to move from, and
        // the direction picks the end to start at.
        QTest::newRow("down with nothing chosen takes the first")
            << "" << QList<int>{Qt::Key_Down} << "a" << true << QStringList{};
        QTest::newRow("up with nothing chosen takes the last")
            << "" << QList<int>{Qt::Key_Up} << "c" << true << QStringList{};
        // Two steps go from a through b to c, yet only the final value is reported, once.
        QTest::newRow("enter closes and reports the moved value")
            << "a" << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "c" << false
            << QStringList{"c"};
        // Down wraps from c to a, and Escape does not bring c back.
        QTest::newRow("escape keeps the moved value and reports nothing")
            << "c" << QList<int>{Qt::Key_Down, Qt::Key_Escape} << "a" << false << QStringList{};
        QTest::newRow("arrows after escape do nothing")
            << "a" << QList<int>{Qt::Key_Escape, Qt::Key_Down, Qt::Key_Up} << "a" << false << QStringList{};
    }

    void keysOnTheOpenList()
    {
        QFETCH(QString, start);
        QFETCH(QList<int>, keys);

        SelectState select;
        select.setOptions(threeOptions());
        select.setValue(start);
        select.toggle();
        QVERIFY(select.isOpen());
        // The spies start after the value is set and the list opened, so they record only what the
        // keys cause.
        QSignalSpy changes(&select, &SelectState::change);
        QSignalSpy focus(&select, &SelectState::focusTrigger);

        // An open list takes every one of these keys; once closed, arrows and Escape are left
        // to whatever holds the focus.
        for (int key : keys) {
            // Read before the press, because the press itself may close the list. The comparison
            // suits these rows only: Return on a closed list opens it and returns true, so a row
            // pressing Return after closing would fail here.
            const bool wasOpen = select.isOpen();
            QCOMPARE(select.pressKey(key), wasOpen);
        }

        QTEST(select.value(), "value");
        QTEST(select.isOpen(), "open");
        QStringList reported;
        for (const QList<QVariant> &call : changes)
            reported << call.at(0).toString();
        QTEST(reported, "changes");
        // Escape hands the focus back to the trigger; closing with Return does not ask for that.
        QCOMPARE(focus.size(), keys.contains(Qt::Key_Escape) ? 1 : 0);
    }

    // choose takes a zero-based row, so 2 is the third option, and it does in one call what arrows
    // followed by Return do.
    void clickingAnOptionChoosesClosesAndReports()
    {
        SelectState select;
        select.setOptions(threeOptions());
        select.setValue(QStringLiteral("a"));
        QSignalSpy changes(&select, &SelectState::change);
        select.toggle();
        select.choose(2);
        QCOMPARE(select.value(), QStringLiteral("c"));
        QVERIFY(!select.isOpen());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("c"));
    }

    void aClickOutsideClosesWithoutAChange()
    {
        SelectState select;
        select.setOptions(threeOptions());
        select.setValue(QStringLiteral("b"));
        QSignalSpy changes(&select, &SelectState::change);
        select.toggle();
        select.dismiss();
        QVERIFY(!select.isOpen());
        QCOMPARE(select.value(), QStringLiteral("b"));
        QCOMPARE(changes.size(), 0);
    }

    // Disabling closes a list that is already open. After that, toggling has no effect and keys
    // are returned unused, with the value unchanged.
    void aDisabledControlNeitherOpensNorTakesKeys()
    {
        SelectState select;
        select.setOptions(threeOptions());
        select.setValue(QStringLiteral("a"));
        select.toggle();
        select.setDisabled(true);
        QVERIFY(!select.isOpen());
        select.toggle();
        QVERIFY(!select.isOpen());
        QVERIFY(!select.pressKey(Qt::Key_Return));
        QVERIFY(!select.pressKey(Qt::Key_Down));
        QCOMPARE(select.value(), QStringLiteral("a"));
    }

    void theTriggerTogglesAndOpensFromTheKeyboard()
    {
        SelectState select;
        select.setOptions(threeOptions());
        QSignalSpy changes(&select, &SelectState::change);
        select.toggle();
        QVERIFY(select.isOpen());
        select.toggle();
        QVERIFY(!select.isOpen());
        // On a closed list Return opens it and chooses nothing, which is why no change has been
        // reported by the end.
        QVERIFY(select.pressKey(Qt::Key_Return));
        QVERIFY(select.isOpen());
        QCOMPARE(changes.size(), 0);
        // The list is open here, so the refusal is about the key: a letter is not taken even then.
        QVERIFY(!select.pressKey(Qt::Key_A));
    }
};

// The state needs no window or fonts, so a core application is enough.
QTEST_GUILESS_MAIN(TestSelectState)
#include "test_select_state.moc"
