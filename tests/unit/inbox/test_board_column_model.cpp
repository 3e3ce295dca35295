/*
 * Checks that a column's list model changes its rows in place, and what it shows for each card.
 * Cards are written as letters, so a whole column reads as a string such as "abcd" and an expected
 * order is a plain comparison. The tests fill a model, attach signal spies and, where row identity
 * matters, persistent indexes, then apply one change and compare order, signals and surviving
 * indexes. Marks reach the model through a CardContext that the test owns and changes from
 * outside. A QAbstractItemModelTester watches each model and reports a breach of Qt's model rules
 * as a test failure.
 */
#include "board/card_context.h"
#include "inbox/board_column_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestBoardColumnModel : public QObject
{
    Q_OBJECT

    // One e-mail per letter; its id is the letter, its thread "t" + letter.
    static QList<data::Email> emails(const QString &letters)
    {
        // A repeated letter gives two e-mails with the same id, which is how the rows about
        // repeats feed duplicates to the model.
        QList<data::Email> list;
        for (const QChar c : letters) {
            data::Email email;
            email.id = QString(c);
            email.threadId = QStringLiteral("t") + c;
            email.subject = QStringLiteral("Subject ") + c;
            list.append(email);
        }
        return list;
    }

    // Splits "bd" into the ids "b" and "d", matching the ids that emails() gives out.
    static QStringList emailIds(const QString &letters)
    {
        QStringList ids;
        for (const QChar c : letters)
            ids.append(QString(c));
        return ids;
    }

    // Joining without a separator is unambiguous only because each id is a single letter.
    static QString order(const BoardColumnModel &model)
    {
        return model.emailIds().join(QString());
    }

private slots:
    // A new list is applied as row moves: no reset, and rows that stay keep their index
    // objects (which is what keeps delegates and the scroll position).
    void updatesInPlace_data()
    {
        // The removed column counts signals, one for each row that goes. New rows are counted
        // twice over: as rows, and as signals with one for each unbroken run.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("insertions"); // runs of new rows, each one signal

        QTest::newRow("same") << "abcd" << "abcd" << 0 << 0 << 0;
        QTest::newRow("new on top") << "abcd" << "xabcd" << 0 << 1 << 1;
        QTest::newRow("one gone") << "abcd" << "abd" << 1 << 0 << 0;
        QTest::newRow("swap") << "abcd" << "abdc" << 0 << 0 << 0;
        // Only the order differs, so moves must do all the work: removing and inserting again
        // would show in both counts.
        QTest::newRow("reverse") << "abcd" << "dcba" << 0 << 0 << 0;
        // From abcdef to fxbzd the rows a, c and e go, which makes three removals. The new x and z
        // are parted by b, which makes two insertions of one row each.
        QTest::newRow("mixed") << "abcdef" << "fxbzd" << 3 << 2 << 2;
        // Five new rows in three runs: xy before a, z between a and b, vw after b.
        QTest::newRow("runs of new") << "ab" << "xyazbvw" << 0 << 5 << 3;
        QTest::newRow("from empty") << "" << "abc" << 0 << 3 << 1;
        // The second a and b are dropped before rows are inserted, so they do not split the run:
        // a, b, c and d arrive in one signal.
        QTest::newRow("from empty, repeats kept once") << "" << "abacbd" << 0 << 4 << 1;
        QTest::newRow("to empty") << "abc" << "" << 3 << 0 << 0;
        QTest::newRow("repeat in list kept once") << "ab" << "abca" << 0 << 1 << 1;
    }

    void updatesInPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, insertions);

        CardContext context;
        BoardColumnModel model(&context);
        // Created before the first setEmails(), so that it also checks the filling of the empty
        // model.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEmails(emails(before));
        // A persistent index follows its row through moves and turns invalid when the row is
        // removed. One is taken for each starting row, in the order of the letters in before.
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.append(QPersistentModelIndex(model.index(i)));

        // Attached after the first filling, whose signals would otherwise be counted along with
        // those of the update.
        QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy counts(&model, &BoardColumnModel::countChanged);
        model.setEmails(emails(after));

        // Works out the expected order on its own: the first occurrence of a letter keeps its
        // place and later ones are dropped.
        QString unique;
        for (const QChar c : after)
            if (!unique.contains(c))
                unique.append(c);
        QCOMPARE(order(model), unique);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removes.count(), removed);
        QCOMPARE(inserts.count(), insertions);
        int insertedRows = 0;
        // The arguments at 1 and 2 are the first and last new row, both included, hence the 1
        // added: rows 0 to 1 are two rows.
        for (const QList<QVariant> &insert : std::as_const(inserts))
            insertedRows += insert.at(2).toInt() - insert.at(1).toInt() + 1;
        QCOMPARE(insertedRows, inserted);
        // The count is announced once for the whole update, and only if it ends up different. From
        // abcdef to fxbzd it goes from 6 to 5 with a single signal, despite five removals and
        // insertions on the way.
        QCOMPARE(counts.count(), before.size() == unique.size() ? 0 : 1);
        for (int i = 0; i < kept.size(); ++i) {
            // Row i started as letter i of before, which holds as long as no before value repeats
            // a letter.
            const QString id = before.at(i);
            if (unique.contains(id)) {
                // Being valid is not enough, as the index must still lead to the same e-mail after
                // the rows around it have moved.
                QVERIFY(kept.at(i).isValid());
                QCOMPARE(kept.at(i).data(BoardColumnModel::EmailIdRole).toString(), id);
            } else {
                QVERIFY(!kept.at(i).isValid());
            }
        }
    }

    // The sender falls back from name to address to "Unknown", and an empty subject gets a text of
    // its own.
    void cardTexts_data()
    {
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("fromEmail");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("shownSubject");

        QTest::newRow("name") << "Ada" << "ada@example.test" << "Hi" << "Ada" << "Hi";
        QTest::newRow("address only") << "" << "ada@example.test" << "Hi" << "ada@example.test" << "Hi";
        QTest::newRow("nobody") << "" << "" << "" << "Unknown" << "(No subject)";
        // The name has 1048576 characters and is shown as 199 of them plus an ellipsis, 200 in
        // all. The subject ends at its line break, with an ellipsis for what was left out.
        QTest::newRow("a sender's megabyte, capped to one line")
            << QString(1 << 20, u'n') << "ada@example.test" << "Line one\nline two" << QString(199, u'n') + u'…'
            << "Line one…";
    }

    void cardTexts()
    {
        QFETCH(QString, fromName);
        QFETCH(QString, fromEmail);
        QFETCH(QString, subject);
        QFETCH(QString, sender);
        QFETCH(QString, shownSubject);
        data::Email email;
        email.id = QStringLiteral("e1");
        email.fromName = fromName;
        email.fromEmail = fromEmail;
        email.subject = subject;
        CardContext context;
        BoardColumnModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEmails({email});
        QCOMPARE(model.index(0).data(BoardColumnModel::SenderRole).toString(), sender);
        QCOMPARE(model.index(0).data(BoardColumnModel::SubjectRole).toString(), shownSubject);
        QCOMPARE(model.index(0).data(BoardColumnModel::SnippetRole).toString(), QString());
        email.snippet = QString(1 << 20, u's');
        // The same id is set again with a snippet of 1048576 characters, of which the role may
        // hand out at most 400.
        model.setEmails({email});
        QVERIFY(model.index(0).data(BoardColumnModel::SnippetRole).toString().size() <= 400);
    }

    // Marks count by e-mail id, by thread key, and by an e-mail id put in the thread set.
    void marks_data()
    {
        QTest::addColumn<bool>("markingMode");
        QTest::addColumn<QStringList>("emailIds");
        QTest::addColumn<QStringList>("threadIds");
        QTest::addColumn<QString>("marked");

        QTest::newRow("by id") << true << QStringList{"a", "c"} << QStringList{} << "ac";
        // The thread key "tb" is the one emails() gives to the letter b.
        QTest::newRow("by thread") << true << QStringList{} << QStringList{"tb"} << "b";
        QTest::newRow("id in thread set") << true << QStringList{} << QStringList{"d"} << "d";
        // Both sets are filled, yet nothing shows as marked: the mode decides before the sets are
        // looked at.
        QTest::newRow("marking off") << false << QStringList{"a"} << QStringList{"tb"} << "";
    }

    void marks()
    {
        QFETCH(bool, markingMode);
        QFETCH(QStringList, emailIds);
        QFETCH(QStringList, threadIds);
        QFETCH(QString, marked);
        CardContext context;
        BoardColumnModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEmails(emails(QStringLiteral("abcd")));
        // Watches from after the filling, so that only the redraw caused by the context is
        // counted.
        QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
        context.markingMode = markingMode;
        context.markedEmailIds = QSet<QString>(emailIds.cbegin(), emailIds.cend());
        context.markedThreadIds = QSet<QString>(threadIds.cbegin(), threadIds.cend());
        // Called once all three fields are set. The model answers with a single dataChanged for
        // the column, not with one for each field or each of the four rows.
        model.contextChanged();
        QCOMPARE(redraws.count(), 1);
        QString shown;
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.index(i).data(BoardColumnModel::MarkedRole).toBool())
                shown.append(model.index(i).data(BoardColumnModel::EmailIdRole).toString());
        }
        QCOMPARE(shown, marked);
    }

    // A card held in a drag, a card filed away, a further page, a read card: each changes the
    // column without a new list, and rows that stay keep their index objects.
    void changesInPlace_data()
    {
        QTest::addColumn<QString>("change");   // what is done, then its arguments
        QTest::addColumn<QString>("after");

        // The second number is the row where the card ends up, counted after it has been lifted
        // out: a goes from 0 to 2 and gives bcad. Qt's own row moves name the row to insert
        // before, which would be 3 here.
        QTest::newRow("move down") << "move 0 2" << "bcad";
        QTest::newRow("move up") << "move 3 0" << "dabc";
        QTest::newRow("move to the end") << "move 1 3" << "acdb";
        QTest::newRow("move onto itself") << "move 2 2" << "abcd";
        // Row 4 does not exist in a column of four, and the move is ignored, not cut back to the
        // last row.
        QTest::newRow("move past the end") << "move 1 4" << "abcd";
        QTest::newRow("take") << "take c" << "abd";
        QTest::newRow("take one not there") << "take z" << "abcd";
        QTest::newRow("insert") << "insert 1 x" << "axbcd";
        // Inserting treats a row that is too large differently from moving: 9 is brought back to
        // the end, so the card is not lost.
        QTest::newRow("insert past the end") << "insert 9 x" << "abcdx";
        QTest::newRow("remove") << "remove bd" << "ac";
        // The a is already in the column and is skipped, while x and y are added in their order.
        QTest::newRow("append, repeats kept once") << "append xay" << "abcdxy";
    }

    void changesInPlace()
    {
        QFETCH(QString, change);
        QFETCH(QString, after);
        const QStringList words = change.split(u' ');
        CardContext context;
        BoardColumnModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEmails(emails(QStringLiteral("abcd")));
        // Taken while the column still reads abcd, so index i belongs to letter i of that string.
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.append(QPersistentModelIndex(model.index(i)));
        QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy counts(&model, &BoardColumnModel::countChanged);

        const QString &what = words.at(0);
        if (what == u"move") {
            model.moveEmail(words.at(1).toInt(), words.at(2).toInt());
        } else if (what == u"take") {
            const std::optional<data::Email> taken = model.takeEmail(words.at(1));
            // An e-mail is handed back exactly when the column got shorter, and for the unknown id
            // z the result is empty.
            QCOMPARE(taken.has_value(), after.size() < 4);
            if (taken)
                QCOMPARE(taken->id, words.at(1));
        } else if (what == u"insert") {
            model.insertEmail(words.at(1).toInt(), emails(words.at(2)).first());
        } else if (what == u"remove") {
            const QStringList ids = emailIds(words.at(1));
            // The ids go in as a set, so the order in which they are named has no bearing on the
            // result.
            model.removeEmails(QSet<QString>(ids.cbegin(), ids.cend()));
        } else {
            // Whatever is none of the words above lands here, which among the rows is only append.
            model.appendEmails(emails(words.at(1)));
        }

        QCOMPARE(order(model), after);
        QCOMPARE(resets.count(), 0);
        // The column starts with four cards, so an equal length means no signal. Removing b and d
        // together still gives one, not two.
        QCOMPARE(counts.count(), after.size() == 4 ? 0 : 1);
        for (int i = 0; i < kept.size(); ++i) {
            const QString id = QStringLiteral("abcd").at(i);
            QCOMPARE(kept.at(i).isValid(), after.contains(id));
            if (kept.at(i).isValid()) {
                // The index must have followed its card: after "insert 1 x" the index of b has
                // gone from row 1 to row 2.
                QCOMPARE(kept.at(i).row(), int(after.indexOf(id)));
                QCOMPARE(kept.at(i).data(BoardColumnModel::EmailIdRole).toString(), id);
            }
        }
    }

    // The viewer read a card: that row alone redraws its unread mark, once.
    void markReadRedrawsOneRow()
    {
        CardContext context;
        BoardColumnModel model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEmails(emails(QStringLiteral("abc")));
        // An e-mail from emails() starts out unread, without which the change below would have
        // nothing to show.
        QVERIFY(model.index(1).data(BoardColumnModel::UnreadRole).toBool());
        QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
        model.markRead(QStringLiteral("b"));
        // Neither the repeat nor the unknown id z may cause a redraw, so the count after the three
        // calls is still one.
        model.markRead(QStringLiteral("b"));
        model.markRead(QStringLiteral("z"));
        QCOMPARE(redraws.count(), 1);
        // The first two arguments of dataChanged are the corners of the changed area. Row 1 in
        // both means that the neighbours are left alone.
        QCOMPARE(redraws.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(redraws.first().at(1).toModelIndex().row(), 1);
        // Naming just this role lets a view refresh the unread mark without fetching the card's
        // other texts again.
        QCOMPARE(redraws.first().at(2).value<QList<int>>(), QList<int>{BoardColumnModel::UnreadRole});
        QVERIFY(!model.index(1).data(BoardColumnModel::UnreadRole).toBool());
        QVERIFY(model.index(0).data(BoardColumnModel::UnreadRole).toBool());
    }
};

// The macro supplies a main with a QCoreApplication, which is enough here because the model is
// tested without any view.
QTEST_GUILESS_MAIN(TestBoardColumnModel)
#include "test_board_column_model.moc"
