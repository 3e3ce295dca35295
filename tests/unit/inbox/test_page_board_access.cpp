#include "board/board_access.h"
#include "board/card_context.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestPageBoardAccess : public QObject
{
    Q_OBJECT

    static data::Board board(const QString &id, const QString &slug)
    {
        data::Board made;
        made.id = id;
        made.slug = slug;
        return made;
    }

    static data::Email email(const QString &id, const QString &threadId, bool read = true)
    {
        data::Email made;
        made.id = id;
        made.threadId = threadId;
        made.isReadInternal = read;
        return made;
    }

    static data::Tag tag(const QString &id)
    {
        data::Tag made;
        made.id = id;
        made.name = id;
        return made;
    }

    // A page with a New and a Drafts column; "d1" is the draft of thread "t1", whose mail "e1"
    // waits in Drafts as well as in New.
    static void fill(BoardPage &page)
    {
        BoardContents &contents = page.contents();
        contents.setBoards({board(QStringLiteral("b-new"), QStringLiteral("new")),
                            board(QStringLiteral("b-drafts"), QStringLiteral("drafts"))});
        for (const data::Board &each : contents.boards())
            contents.ensureColumn(each);
        contents.column(QStringLiteral("b-new"))->cards()->setEmails(
            {email(QStringLiteral("e1"), QStringLiteral("t1"), false), email(QStringLiteral("e2"), QStringLiteral("t2"))});
        data::Email draft = email(QStringLiteral("d1"), QStringLiteral("t1"));
        draft.isDraft = true;
        contents.column(QStringLiteral("b-drafts"))->cards()->setEmails({draft, email(QStringLiteral("e1"), QStringLiteral("t1"), false)});
        contents.editContext().draftThreads.insert(QStringLiteral("t1"));
    }

private slots:
    // Columns made after a panel connected still tell it when their cards change.
    void laterColumnsAreWatched()
    {
        BoardPage page;
        BoardAccess &access = page.access();
        QSignalSpy cards(&access, &BoardAccess::columnCardsChanged);
        BoardColumn *made = page.contents().ensureColumn(board(QStringLiteral("b"), QStringLiteral("clients")));
        made->cards()->setEmails({email(QStringLiteral("e1"), {})});
        QVERIFY(!cards.isEmpty());
        cards.clear();
        made->cards()->setEmails({});
        QVERIFY(!cards.isEmpty());
    }

    // An e-mail read turns read in every column that shows it.
    void readEverywhere()
    {
        BoardPage page;
        fill(page);
        page.access().markEmailRead(QStringLiteral("e1"));
        for (const QString &column : {QStringLiteral("b-new"), QStringLiteral("b-drafts")}) {
            const QList<data::Email> rows = page.access().columnEmails(column);
            const auto e1 = std::find_if(rows.cbegin(), rows.cend(), [](const data::Email &e) { return e.id == QLatin1String("e1"); });
            QVERIFY(e1 != rows.cend());
            QVERIFY2(e1->isReadInternal, qPrintable(column));
        }
    }

    // A tag is added once however often it is asked for, removed by id, and every change
    // reaches the panels.
    void tagsStayConsistent()
    {
        BoardPage page;
        fill(page);
        BoardAccess &access = page.access();
        QSignalSpy changed(&access, &BoardAccess::cardContextChanged);
        access.addEmailTag(QStringLiteral("e2"), tag(QStringLiteral("x")));
        access.addEmailTag(QStringLiteral("e2"), tag(QStringLiteral("x")));
        access.addEmailTag(QStringLiteral("e2"), tag(QStringLiteral("y")));
        QCOMPARE(access.cardContext().tagsByEmail.value(QStringLiteral("e2")).size(), 2);
        access.removeEmailTag(QStringLiteral("e2"), QStringLiteral("x"));
        const QList<data::Tag> left = access.cardContext().tagsByEmail.value(QStringLiteral("e2"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, QStringLiteral("y"));
        QCOMPARE(changed.count(), 4);
    }

    // A deleted draft leaves every column and its thread shows no draft; the thread's mail stays.
    void draftRemoval()
    {
        BoardPage page;
        fill(page);
        BoardAccess &access = page.access();
        QSignalSpy changed(&access, &BoardAccess::cardContextChanged);
        access.removeDraft(QStringLiteral("d1"), QStringLiteral("t1"));
        QCOMPARE(access.columnEmailIds(QStringLiteral("b-drafts")), QStringList{QStringLiteral("e1")});
        QVERIFY(!access.cardContext().draftThreads.contains(QStringLiteral("t1")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!access.findEmail(QStringLiteral("d1")));
        QVERIFY(access.findEmail(QStringLiteral("e1")));
    }

    // A shared column read again shows its new cards with their owners.
    void sharedColumnWithOwners()
    {
        BoardPage page;
        fill(page);
        BoardAccess &access = page.access();
        QSignalSpy changed(&access, &BoardAccess::cardContextChanged);
        access.showSharedColumn(QStringLiteral("b-new"), {email(QStringLiteral("s1"), {})},
                                {{QStringLiteral("s1"), QStringLiteral("owner@example.com")}});
        QCOMPARE(access.columnEmailIds(QStringLiteral("b-new")), QStringList{QStringLiteral("s1")});
        QCOMPARE(access.cardContext().emailOwners.value(QStringLiteral("s1")), QStringLiteral("owner@example.com"));
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPageBoardAccess)
#include "test_page_board_access.moc"
