/*
 * Checks which boards visibleColumns shows, in what order, and which repeats it reports. Each case
 * is written as comma-separated text: boards turns one string into the board list, toggles turns
 * another into the system switches, and the results are joined back into text. The expected order
 * is spam, trash and drafts at the left, then own boards, shared boards, and complete and sent at
 * the right.
 */
#include "inbox/visible_columns.h"

#include <QTest>

using namespace tarvexa;

class TestVisibleColumns : public QObject
{
    Q_OBJECT

    // "slug" with optional "!" (hidden) and "@" (shared); the id is the slug unless given as
    // "slug=id".
    static QList<data::Board> boards(const QString &spec)
    {
        QList<data::Board> list;
        // Skipping empty parts makes an empty string give no boards at all, rather than one board
        // with an empty slug.
        for (QString item : spec.split(u',', Qt::SkipEmptyParts)) {
            data::Board board;
            board.isHidden = item.contains(u'!');
            if (item.contains(u'@'))
                board.raw.insert(QStringLiteral("is_shared"), true);
            // The marks must go before the split, or they would end up in the slug or the id.
            item.remove(u'!').remove(u'@');
            const QStringList parts = item.split(u'=');
            board.slug = parts.first();
            // "clients=c1" gives slug "clients" and id "c1", while plain "clients" uses the slug
            // for both.
            board.id = parts.value(1, board.slug);
            board.name = board.slug;
            list.append(board);
        }
        return list;
    }

    static SystemToggles toggles(const QString &spec)
    {
        SystemToggles toggles;
        // Names not listed leave their switch off, so an empty string means no system column is
        // asked for.
        const QStringList on = spec.split(u',', Qt::SkipEmptyParts);
        toggles.spam = on.contains(u"spam");
        toggles.trash = on.contains(u"trash");
        toggles.drafts = on.contains(u"drafts");
        toggles.complete = on.contains(u"complete");
        toggles.sent = on.contains(u"sent");
        return toggles;
    }

private slots:
    void columns_data()
    {
        QTest::addColumn<QString>("boardList");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("dropped");

        // The "!" boards are hidden in the ordinary list and appear only through a switch or the
        // narrow layout. "pre-process" has no switch here and is expected in none of the results.
        const QString mailbox = "new,inbox,complete!,sent!,drafts!,spam!,trash!,pre-process!,clients,projects";
        QTest::newRow("own columns in order") << mailbox << "" << false << "new,inbox,clients,projects" << "";
        QTest::newRow("spam opens left") << mailbox << "spam" << false << "spam,new,inbox,clients,projects" << "";
        QTest::newRow("drafts opens left") << mailbox << "drafts" << false << "drafts,new,inbox,clients,projects" << "";
        QTest::newRow("complete opens right") << mailbox << "complete" << false << "new,inbox,clients,projects,complete" << "";
        QTest::newRow("sent opens right") << mailbox << "sent" << false << "new,inbox,clients,projects,sent" << "";
        // No switch is on, yet all five system columns appear, because narrow alone brings them
        // in.
        QTest::newRow("narrow offers every system column")
            << mailbox << "" << true << "spam,trash,drafts,new,inbox,clients,projects,complete,sent" << "";
        QTest::newRow("shared after own") << "new,team@,clients" << "" << false << "new,clients,team" << "";
        QTest::newRow("shared before right side") << "new,team@,complete!" << "complete" << false << "new,team,complete" << "";
        // A switch for a board the mailbox lacks adds nothing.
        QTest::newRow("missing system board is absent") << "new,clients" << "trash,sent" << false << "new,clients" << "";
        // Spam qualifies twice, by its switch and as an unhidden board. The left place wins and
        // the second occurrence is reported as a duplicate.
        QTest::newRow("unhidden spam shown once at left")
            << "new,spam,clients" << "spam" << false << "spam,new,clients" << "spam";
        QTest::newRow("unhidden system boards in narrow")
            << "new,spam,trash,clients" << "" << true << "spam,trash,new,clients" << "spam,trash";
        // Repeats are found by id, not slug: both boards have "c1", so "projects" is dropped
        // although its slug is new.
        QTest::newRow("repeated id keeps first")
            << "new,clients=c1,projects=c1" << "" << false << "new,clients" << "projects";
        // Being hidden keeps an own board out of the list but not a shared one.
        QTest::newRow("hidden shared still shown") << "new,team!@" << "" << false << "new,team" << "";
        QTest::newRow("no boards") << "" << "spam" << false << "" << "";
    }

    void columns()
    {
        QFETCH(QString, boardList);
        QFETCH(QString, shown);
        QFETCH(bool, narrow);
        QFETCH(QString, expected);
        QFETCH(QString, dropped);
        const VisibleColumns visible = visibleColumns(boards(boardList), toggles(shown), narrow);
        QStringList slugs;
        for (const data::Board &board : visible.boards)
            slugs.append(board.slug);
        QStringList repeats;
        for (const data::Board &board : visible.duplicates)
            repeats.append(board.slug);
        // Slugs are compared because boards dropped as repeats share their id with a shown one.
        QCOMPARE(slugs.join(u','), expected);
        QCOMPARE(repeats.join(u','), dropped);
    }
};

QTEST_GUILESS_MAIN(TestVisibleColumns)
#include "test_visible_columns.moc"
