/*
 * Checks the model that lists a mail thread, reading it through index() and data() as a view
 * would. Helpers build messages, numbered lines and tool executions; a test passes a thread and
 * the id of the open message to setThread(), then makes further changes and compares the roles.
 * Threads are given newest first, so row 0 is the newest message that is not a draft. Signal spies
 * check that a change announces the right rows and roles, and a model tester watches the signals
 * in all but one test.
 */
#include "viewer/thread_entry_model.h"

#include "htmlview/body_display.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

namespace {

data::Email message(const QString &id, const QString &text, bool draft = false, const QString &html = {})
{
    data::Email email;
    email.id = id;
    email.fromEmail = id + QStringLiteral("@example.org");
    email.bodyText = text;
    email.bodyHtml = html;
    email.isDraft = draft;
    return email;
}

// Joined without a final line break, so lines(30) holds 29 breaks and splitting it gives back
// exactly 30 parts.
QString lines(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("line %1").arg(i));
    return list.join(QLatin1Char('\n'));
}

QVariant role(const ThreadEntryModel &model, int row, ThreadEntryModel::Role role)
{
    return model.data(model.index(row), role);
}

// email_id ties the action to a message; the model uses it to decide which entry shows it.
QJsonObject execution(const QString &id, const QString &emailId)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("email_id"), emailId},
                       {QStringLiteral("tool_name"), QStringLiteral("label_email")}};
}

} // namespace

class TestThreadEntryModel : public QObject
{
    Q_OBJECT

private slots:
    // A draft of the thread is not listed but counts in the positions.
    void draftsCountInPositions()
    {
        ThreadEntryModel model;
        // Turns any breach of the model contract into a test failure. It is attached before
        // setThread() so that it sees that reset too, and declared after the model so that it is
        // destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setThread({message("c", "three"), message("d", "draft", true), message("a", "one")}, QStringLiteral("a"));
        QCOMPARE(model.rowCount(), 2);
        // The total includes the draft, but the first number runs over the listed rows: "a" is
        // third in the thread, sits in row 1 and reads (2/3).
        QCOMPARE(role(model, 0, ThreadEntryModel::PositionRole).toString(), QStringLiteral("(1/3)"));
        QCOMPARE(role(model, 1, ThreadEntryModel::PositionRole).toString(), QStringLiteral("(2/3)"));
        // The open message is the one whose id was passed to setThread(), not the newest.
        QVERIFY(!role(model, 0, ThreadEntryModel::CurrentRole).toBool());
        QVERIFY(role(model, 1, ThreadEntryModel::CurrentRole).toBool());
    }

    // The limit is 30 lines and applies only when the thread has more than one message. 30 and 31
    // lines sit on either side of it.
    void collapsing_data()
    {
        QTest::addColumn<int>("threadSize");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("canExpand");
        QTest::addColumn<int>("shownLines");
        QTest::newRow("lone message of 100 lines: whole, no button") << 1 << 100 << false << 100;
        QTest::newRow("30 lines in a thread: not cut") << 2 << 30 << false << 30;
        QTest::newRow("31 lines in a thread: cut to 30") << 2 << 31 << true << 30;
    }

    void collapsing()
    {
        QFETCH(int, threadSize);
        QFETCH(int, lineCount);
        QFETCH(bool, canExpand);
        QFETCH(int, shownLines);
        QList<data::Email> thread{message("a", lines(lineCount))};
        // The second message only makes this a thread; it goes last because it is older, so "a"
        // stays in row 0.
        if (threadSize > 1)
            thread.append(message("b", QStringLiteral("older")));
        ThreadEntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setThread(thread, QStringLiteral("a"));
        QCOMPARE(role(model, 0, ThreadEntryModel::CanExpandRole).toBool(), canExpand);
        QCOMPARE(role(model, 0, ThreadEntryModel::TextRole).toString().split(QLatin1Char('\n')).size(), shownLines);
        // Only an entry that was cut is toggled, and it must then show all its lines: 31 after the
        // 30 before.
        if (canExpand) {
            model.toggleExpanded(QStringLiteral("a"));
            QCOMPARE(role(model, 0, ThreadEntryModel::TextRole).toString().split(QLatin1Char('\n')).size(), lineCount);
        }
    }

    // An HTML body whose body element holds bare text, without a text part, still renders as
    // HTML, so the text shows and never the markup.
    void bareHtmlBodyRendersAsHtml()
    {
        ThreadEntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The text part is empty, so the model has nothing but the HTML to go by.
        model.setThread({message("a", {}, false, QStringLiteral("<html><body>Hello there</body></html>"))}, QStringLiteral("a"));
        QVERIFY(role(model, 0, ThreadEntryModel::IsHtmlRole).toBool());
        QVERIFY(role(model, 0, ThreadEntryModel::HtmlRole).toString().contains(QStringLiteral("Hello there")));
        QVERIFY(role(model, 0, ThreadEntryModel::TextRole).toString().isEmpty());
    }

    // Newest first: an action sits above the message it acted on, so entry i shows those of
    // entry i + 1; the newest message's own never show, a lone message shows its own.
    void executionsSitAboveTheirMessage()
    {
        ThreadEntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setThread({message("new", "n"), message("old", "o")}, QStringLiteral("new"));
        // Action 1 belongs to the older message and appears in row 0, above it. Action 2 belongs
        // to the newest, which has no entry above it, so it appears nowhere.
        model.setExecutions({execution("1", "old"), execution("2", "new")});
        const QVariantList first = role(model, 0, ThreadEntryModel::ExecutionsRole).toList();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("1"));
        QVERIFY(role(model, 1, ThreadEntryModel::ExecutionsRole).toList().isEmpty());

        // The same model is reused, so this also checks that the rule is chosen anew for each
        // thread.
        model.setThread({message("only", "o")}, QStringLiteral("only"));
        model.setExecutions({execution("3", "only")});
        QCOMPARE(role(model, 0, ThreadEntryModel::ExecutionsRole).toList().size(), 1);
    }

    // Opening another e-mail forgets which entries were expanded.
    void anotherEmailResetsExpanded()
    {
        ThreadEntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<data::Email> thread{message("a", lines(40)), message("b", "x")};
        model.setThread(thread, QStringLiteral("a"));
        model.toggleExpanded(QStringLiteral("a"));
        QVERIFY(model.expanded(QStringLiteral("a")));
        // Setting the thread again for the same open message, as a refresh would, keeps the
        // expanded entries. In the third call the messages are identical and only the open id
        // differs, so it is the id that triggers the reset.
        model.setThread(thread, QStringLiteral("a"));
        QVERIFY(model.expanded(QStringLiteral("a")));
        model.setThread(thread, QStringLiteral("b"));
        QVERIFY(!model.expanded(QStringLiteral("a")));
    }

    // A long text body shows its first part, with the offer of the whole, which then comes as
    // a document for the isolated view; another e-mail starts from the first part again.
    void longTextShowsItsFirstPartThenTheWhole()
    {
        ThreadEntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 22 characters repeated 20000 times give 440000, far more than one part may hold. The
        // tags are ordinary characters of a plain text here, so the body must not be taken for
        // HTML.
        const QString longText = QString(QStringLiteral("a <b>line</b> of text\n")).repeated(20000);
        const QList<data::Email> lone{message("a", longText)};
        model.setThread(lone, QStringLiteral("a"));
        // A lone message counts as expanded from the start, so what shortens it here is the size
        // limit and not the 30-line one.
        QVERIFY(role(model, 0, ThreadEntryModel::ExpandedRole).toBool());
        QVERIFY(!role(model, 0, ThreadEntryModel::IsHtmlRole).toBool());
        const QString first = role(model, 0, ThreadEntryModel::TextRole).toString();
        // The part may end somewhat before the limit but must fill more than half of it, and the
        // next check wants it to be an unchanged beginning of the text.
        QVERIFY(first.size() <= textPartChars && first.size() > textPartChars / 2);
        QVERIFY(longText.startsWith(first));
        QVERIFY(role(model, 0, ThreadEntryModel::TextCutRole).toBool());

        // Created after setThread(), so the single signal counted is the one from showWholeText().
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.showWholeText(QStringLiteral("a"));
        QCOMPARE(changed.size(), 1);
        // The entry changes kind: the text role empties and the HTML role carries the whole body
        // as a document, so a view must read IsHtmlRole again and not just the text.
        QVERIFY(role(model, 0, ThreadEntryModel::IsHtmlRole).toBool());
        QVERIFY(!role(model, 0, ThreadEntryModel::TextCutRole).toBool());
        QCOMPARE(role(model, 0, ThreadEntryModel::TextRole).toString(), QString());
        QCOMPARE(role(model, 0, ThreadEntryModel::HtmlRole).toString(), preformattedDocument(longText));

        // Collapsed in a thread of two: 30 lines, and expandable.
        const QList<data::Email> two{message("b", longText), message("c", QStringLiteral("short"))};
        model.setThread(two, QStringLiteral("b"));
        // 30 lines have 29 breaks between them.
        QCOMPARE(role(model, 0, ThreadEntryModel::TextRole).toString().count(u'\n'), 29);
        QVERIFY(role(model, 0, ThreadEntryModel::CanExpandRole).toBool());
        // While collapsed, the entry offers to expand and does not report the size cut, so the two
        // offers never show together here.
        QVERIFY(!role(model, 0, ThreadEntryModel::TextCutRole).toBool());
        QVERIFY(!role(model, 1, ThreadEntryModel::CanExpandRole).toBool());
        // One unbroken line is cut by size, not by lines.
        const QList<data::Email> unbroken{message("d", QString(100000, u'x')), message("e", QStringLiteral("short"))};
        // 100000 characters without a break are a single line, which the 30-line limit would let
        // through; the size limit cuts it at exactly textPartChars and the entry still becomes
        // expandable.
        model.setThread(unbroken, QStringLiteral("d"));
        QCOMPARE(role(model, 0, ThreadEntryModel::TextRole).toString().size(), textPartChars);
        QVERIFY(role(model, 0, ThreadEntryModel::CanExpandRole).toBool());
    }

    // A file's size is written the interface language's way, and again when it changes.
    void attachmentSizesFollowTheLanguage()
    {
        data::Email email = message(QStringLiteral("a"), QStringLiteral("see the notes"));
        QJsonObject file;
        file.insert(QStringLiteral("attachment_id"), QStringLiteral("7"));
        file.insert(QStringLiteral("filename"), QStringLiteral("notes.txt"));
        // 1536 bytes are 1.5 times 1024, a value with a decimal, so the change from point to comma
        // is visible.
        file.insert(QStringLiteral("size"), 1536);
        email.attachments.append(file);
        ThreadEntryModel model;
        model.setThread({email}, QStringLiteral("a"));
        // Reads the role anew on each call, so the second comparison sees the text after
        // setDisplay(). value(0) gives an empty value for an empty list, so a missing attachment
        // fails the comparison instead of crashing.
        const auto sizeText = [&] {
            return role(model, 0, ThreadEntryModel::AttachmentsRole).toList().value(0).toMap().value(QStringLiteral("sizeText")).toString();
        };
        QCOMPARE(sizeText(), QStringLiteral("1.5 KB"));
        DisplayConventions swedish;
        swedish.language = QStringLiteral("sv");
        model.setDisplay(swedish);
        QCOMPARE(sizeText(), QStringLiteral("1,5 KB"));
    }

    // Each change after the thread is in redraws the rows and roles it touches and no others;
    // a cleared list is empty. Driven under the model tester, which checks every signal.
    void changesRedrawWhatTheyTouch_data()
    {
        // Rows count without the draft: c is 0, b is 1 and a is 2. Tags and owners arrive for the
        // whole thread and redraw all three rows, though only b gets any; reading and expanding
        // touch one row. The role lists are compared in order, so they must match the model's
        // order too.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QList<int>>("roles");
        QTest::newRow("tags") << "tags" << 0 << 2 << QList<int>{ThreadEntryModel::TagsRole};
        QTest::newRow("owners") << "owners" << 0 << 2 << QList<int>{ThreadEntryModel::OwnerRole};
        // Attachments are redrawn with the dates because their size texts depend on the same
        // display settings.
        QTest::newRow("time format") << "time format" << 0 << 2
                                     << QList<int>{ThreadEntryModel::DateTextRole, ThreadEntryModel::AttachmentsRole};
        QTest::newRow("read") << "read" << 1 << 1 << QList<int>{ThreadEntryModel::ReadRole};
        QTest::newRow("expand") << "expand" << 2 << 2
                                << QList<int>{ThreadEntryModel::ExpandedRole, ThreadEntryModel::TextRole,
                                              ThreadEntryModel::TextCutRole};
    }

    void changesRedrawWhatTheyTouch()
    {
        QFETCH(QString, change);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QFETCH(QList<int>, roles);
        ThreadEntryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both outer messages have 40 lines, over the limit of 30, so expanding "a" really changes
        // its text.
        model.setThread({message("c", lines(40)), message("d", "draft", true), message("b", "two"),
                         message("a", lines(40))},
                        QStringLiteral("c"));
        QCOMPARE(model.rowCount(), 3);
        // The spies start once the thread is in, so its own reset is not counted and the checks
        // below can expect 0 resets and 1 redraw.
        QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        if (change == u"tags") {
            data::Tag tag;
            tag.id = QStringLiteral("t1");
            tag.name = QStringLiteral("Work");
            model.setTags({{QStringLiteral("b"), {tag}}});
            QCOMPARE(role(model, 1, ThreadEntryModel::TagsRole).toList().size(), 1);
        } else if (change == u"owners") {
            model.setOwners({{QStringLiteral("b"), QStringLiteral("owner@example.org")}});
            QCOMPARE(role(model, 1, ThreadEntryModel::OwnerRole).toString(), QStringLiteral("owner@example.org"));
        } else if (change == u"time format") {
            DisplayConventions twelveHour;
            twelveHour.twelveHour = true;
            model.setDisplay(twelveHour);
            model.setDisplay(twelveHour);   // the same again redraws nothing
        } else if (change == u"read") {
            QVERIFY(!role(model, 1, ThreadEntryModel::ReadRole).toBool());
            model.markRead(QStringLiteral("b"));
            QVERIFY(role(model, 1, ThreadEntryModel::ReadRole).toBool());
        } else {
            model.toggleExpanded(QStringLiteral("a"));
            QVERIFY(role(model, 2, ThreadEntryModel::ExpandedRole).toBool());
        }
        QCOMPARE(resets.count(), 0);
        QCOMPARE(redraws.count(), 1);
        // The signal's arguments are the first index, the last index and the roles, in that order.
        QCOMPARE(redraws.first().at(0).toModelIndex().row(), firstRow);
        QCOMPARE(redraws.first().at(1).toModelIndex().row(), lastRow);
        QCOMPARE(redraws.first().at(2).value<QList<int>>(), roles);

        // Clearing is a reset, not a redraw, and also forgets that "a" was expanded. The calls
        // after it must cope with an empty list and stay silent, so the redraw count remains 1.
        model.clear();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.expanded(QStringLiteral("a")));
        model.markRead(QStringLiteral("b"));     // nothing left to redraw
        model.setTags({});
        QCOMPARE(redraws.count(), 1);
    }
};

// The model is tested without any view, so an application object without a GUI is enough. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestThreadEntryModel)
#include "test_thread_entry_model.moc"
