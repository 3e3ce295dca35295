/*
 * Checks address handling at two levels: the free functions that split text into addresses and
 * judge one address, and RecipientField, a list model with one row per chip plus the text still
 * being typed. Typed text becomes chips through commitPending, pasted text through paste or
 * pasteClipboard, and both lower-case addresses and skip repeats. Key handlers return whether they
 * used the key. A model tester watches the field in each of its tests, so row signals that don't
 * match the rows fail the test too.
 */
#include "compose/recipient_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;
using compose::parseAddresses;

// The recipient line's rules: what counts as an address, and what each key does with the text.
class TestRecipientField : public QObject
{
    Q_OBJECT

    static QStringList chips(const RecipientField &field)
    {
        // Read through index and data as a view would do it, so comparing the list checks the
        // order of the rows as well as their text.
        QStringList list;
        for (int row = 0; row < field.rowCount(); ++row)
            list << field.data(field.index(row), RecipientField::AddressRole).toString();
        return list;
    }

private slots:
    // Commas, semicolons and white space all separate, and a run of them counts as one. A piece is
    // kept if it holds an @, and is lower-cased; whether it is plausible is judged elsewhere.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("mixed separators, piece without @ dropped")
            << "Ann@Example.COM, bob@x.org;carol" << QStringList{"ann@example.com", "bob@x.org"};
        QTest::newRow("runs of separators and line feeds")
            << " ,;a@b.se \n\t ;; c@d.se\r\n" << QStringList{"a@b.se", "c@d.se"};
        // Repeats pass through here because dropping them is the field's job, which also knows the
        // chips already present.
        QTest::newRow("repeats kept") << "a@b.se a@b.se" << QStringList{"a@b.se", "a@b.se"};
        QTest::newRow("nothing") << "  ,; " << QStringList{};
        QTest::newRow("odd but with @ kept") << "@ x@" << QStringList{"@", "x@"};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, addresses);
        QCOMPARE(parseAddresses(text), addresses);
    }

    // A plausible address has one @, something before it, no space, and a domain of at least two
    // labels, none of them empty. A doubled, leading or trailing dot each makes an empty label.
    void plausible_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("plain") << "ann@example.com" << true;
        QTest::newRow("sub-domain") << "a.b+c@mail.example.co.uk" << true;
        QTest::newRow("no local part") << "@example.com" << false;
        QTest::newRow("no domain") << "ann@" << false;
        QTest::newRow("two @") << "ann@bob@example.com" << false;
        QTest::newRow("domain without dot") << "ann@localhost" << false;
        QTest::newRow("empty label") << "ann@example..com" << false;
        QTest::newRow("trailing dot") << "ann@example.com." << false;
        QTest::newRow("leading dot") << "ann@.example.com" << false;
        QTest::newRow("space") << "ann @example.com" << false;
    }
    void plausible()
    {
        QFETCH(QString, address);
        QFETCH(bool, plausible);
        QCOMPARE(compose::isPlausibleAddress(address), plausible);
    }

    // Once the text holds at least one address, the pending text is emptied completely: the last
    // piece has no @ and is dropped, not left behind for further typing.
    void separatorCommitsAddresses()
    {
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.setPendingText(QStringLiteral("Ann@Example.com,BOB@example.org;carol"));
        QVERIFY(field.commitPending());
        QCOMPARE(chips(field), (QStringList{"ann@example.com", "bob@example.org"}));
        QCOMPARE(field.pendingText(), QString());
    }

    // With no address in the text nothing is committed, so the typed name stays for the user to
    // finish, and addressesChanged is not emitted.
    void textWithoutAddressStays()
    {
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.setPendingText(QStringLiteral("carol"));
        QSignalSpy added(&field, &RecipientField::addressesChanged);
        QVERIFY(field.commitPending());   // the key is swallowed all the same
        QCOMPARE(field.pendingText(), QStringLiteral("carol"));
        QCOMPARE(field.count(), 0);
        QCOMPARE(added.count(), 0);
    }

    // Repeats are checked after lower-casing, against the existing chips and within the new text.
    // Of the three pieces the first is already a chip and the third repeats the second, so one
    // chip is added, at the end.
    void committingKeepsOrderWithoutRepeats()
    {
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.setAddresses({QStringLiteral("b@x.se"), QStringLiteral("a@x.se")});
        field.setPendingText(QStringLiteral("a@x.se c@x.se C@X.se"));
        field.commitPending();
        QCOMPARE(chips(field), (QStringList{"b@x.se", "a@x.se", "c@x.se"}));
    }

    // Pasting goes straight to the chips and leaves half-typed text alone. The second paste
    // differs only in case and adds nothing.
    void pastingTheSameAddressTwiceAddsOneChip()
    {
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.setPendingText(QStringLiteral("half"));
        field.paste(QStringLiteral("dan@example.com"));
        field.paste(QStringLiteral("Dan@Example.com"));
        QCOMPARE(chips(field), QStringList{"dan@example.com"});
        QCOMPARE(field.pendingText(), QStringLiteral("half"));
    }

    void pasteShortcutReadsTheClipboard()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("eve@example.com; frank@example.com"));
        // Some platforms don't keep what was set, so it is read back first and the test is skipped
        // instead of failing for a reason outside the field.
        if (clipboard->text().isEmpty())
            QSKIP("this platform has no clipboard");
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.pasteClipboard();
        QCOMPARE(chips(field), (QStringList{"eve@example.com", "frank@example.com"}));
    }

    // Returning false leaves the key to the text input, which then deletes a typed character. That
    // happens while text is pending and also when no chips are left.
    void backspaceRemovesTheLastChipOnlyWhenNothingIsTyped()
    {
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.setAddresses({QStringLiteral("a@x.se"), QStringLiteral("b@x.se")});
        field.setPendingText(QStringLiteral("c"));
        QVERIFY(!field.backspace());
        QCOMPARE(field.count(), 2);
        field.setPendingText({});
        QVERIFY(field.backspace());
        QCOMPARE(chips(field), QStringList{"a@x.se"});
        QVERIFY(field.backspace());
        QVERIFY(!field.backspace());
        QCOMPARE(field.count(), 0);
    }

    // An implausible address still becomes a chip, so that the user can see and correct it.
    // ValidRole marks it, and firstInvalid returns the first such chip in row order.
    void implausibleChipsAreKeptAndMarked()
    {
        RecipientField field;
        QAbstractItemModelTester tester(&field, QAbstractItemModelTester::FailureReportingMode::QtTest);
        field.setPendingText(QStringLiteral("ok@example.com bad@host x@y..z"));
        field.commitPending();
        QCOMPARE(field.count(), 3);
        QCOMPARE(field.data(field.index(0), RecipientField::ValidRole).toBool(), true);
        QCOMPARE(field.data(field.index(1), RecipientField::ValidRole).toBool(), false);
        QCOMPARE(field.data(field.index(2), RecipientField::ValidRole).toBool(), false);
        QCOMPARE(field.firstInvalid(), QStringLiteral("bad@host"));
        field.remove(1);
        QCOMPARE(field.firstInvalid(), QStringLiteral("x@y..z"));
        // Row 1 again: removing the first bad chip moved the second one up from row 2.
        field.remove(1);
        QVERIFY(!field.hasInvalid());
        QCOMPARE(field.roleNames().value(RecipientField::ValidRole), QByteArray("valid"));
    }
};

// The clipboard belongs to QGuiApplication, so this test needs the GUI main.
QTEST_MAIN(TestRecipientField)
#include "test_recipient_field.moc"
