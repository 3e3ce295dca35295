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

    static QString order(const BoardColumnModel &model)
    {
        return model.emailIds().join(QString());
    }

private slots:
    // A new list is applied as row moves: no reset, and rows that stay keep their index
    // objects (which is what keeps delegates and the scroll position).
    void updatesInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("insertions"); // runs of new rows, each one signal

        QTest::newRow("same") << "abcd" << "abcd" << 0 << 0 << 0;
        QTest::newRow("new on top") << "abcd" << "xabcd" << 0 << 1 << 1;
        QTest::newRow("one gone") << "abcd" << "abd" << 1 << 0 << 0;
        QTest::newRow("swap") << "abcd" << "abdc" << 0 << 0 << 0;
        QTest::newRow("reverse") << "abcd" << "dcba" << 0 << 0 << 0;
        QTest::newRow("mixed") << "abcdef" << "fxbzd" << 3 << 2 << 2;
        QTest::newRow("runs of new") << "ab" << "xyazbvw" << 0 << 5 << 3;
        QTest::newRow("from empty") << "" << "abc" << 0 << 3 << 1;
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
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEmails(emails(before));
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept.append(QPersistentModelIndex(model.index(i)));

        QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy counts(&model, &BoardColumnModel::countChanged);
        model.setEmails(emails(after));

        QString unique;
        for (const QChar c : after)
            if (!unique.contains(c))
                unique.append(c);
        QCOMPARE(order(model), unique);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removes.count(), removed);
        QCOMPARE(inserts.count(), insertions);
        int insertedRows = 0;
        for (const QList<QVariant> &insert : std::as_const(inserts))
            insertedRows += insert.at(2).toInt() - insert.at(1).toInt() + 1;
        QCOMPARE(insertedRows, inserted);
        QCOMPARE(counts.count(), before.size() == unique.size() ? 0 : 1);
        for (int i = 0; i < kept.size(); ++i) {
            const QString id = before.at(i);
            if (unique.contains(id)) {
                QVERIFY(kept.at(i).isValid());
                QCOMPARE(kept.at(i).data(BoardColumnModel::EmailIdRole).toString(), id);
            } else {
                QVERIFY(!kept.at(i).isValid());
            }
        }
    }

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
        model.setEmails({email});
        QCOMPARE(model.index(0).data(BoardColumnModel::SenderRole).toString(), sender);
        QCOMPARE(model.index(0).data(BoardColumnModel::SubjectRole).toString(), shownSubject);
        QCOMPARE(model.index(0).data(BoardColumnModel::SnippetRole).toString(), QString());
    }

    // Marks count by e-mail id, by thread key, and by an e-mail id put in the thread set.
    void marks_data()
    {
        QTest::addColumn<bool>("markingMode");
        QTest::addColumn<QStringList>("emailIds");
        QTest::addColumn<QStringList>("threadIds");
        QTest::addColumn<QString>("marked");

        QTest::newRow("by id") << true << QStringList{"a", "c"} << QStringList{} << "ac";
        QTest::newRow("by thread") << true << QStringList{} << QStringList{"tb"} << "b";
        QTest::newRow("id in thread set") << true << QStringList{} << QStringList{"d"} << "d";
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
        model.setEmails(emails(QStringLiteral("abcd")));
        QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
        context.markingMode = markingMode;
        context.markedEmailIds = QSet<QString>(emailIds.cbegin(), emailIds.cend());
        context.markedThreadIds = QSet<QString>(threadIds.cbegin(), threadIds.cend());
        model.contextChanged();
        QCOMPARE(redraws.count(), 1);
        QString shown;
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.index(i).data(BoardColumnModel::MarkedRole).toBool())
                shown.append(model.index(i).data(BoardColumnModel::EmailIdRole).toString());
        }
        QCOMPARE(shown, marked);
    }
};

QTEST_GUILESS_MAIN(TestBoardColumnModel)
#include "test_board_column_model.moc"
