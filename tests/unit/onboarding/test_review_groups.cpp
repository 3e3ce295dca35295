/*
 * Covers how the mails of several board columns are turned into the groups shown for review, and
 * how a group is marked. reviewGroups() skips some columns as well as drafts and sent mails, joins
 * the rest by thread across columns, sorts the groups by their newest mail and cuts the list at a
 * maximum. toggleGroup() then works on a plain set of mail ids, which may also hold ids of other
 * groups.
 */
#include "onboarding/review_groups.h"

#include <QDateTime>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::onboarding;

namespace {

// Dates count back from a fixed noon in UTC, so results do not depend on the clock or the local
// zone: minutesAgo 50 gives 11:10. A larger number means an older mail.
data::Email mail(const QString &id, const QString &thread, int minutesAgo, bool draft = false, bool sent = false)
{
    data::Email e;
    e.id = id;
    e.threadId = thread;
    e.date = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).addSecs(-60LL * minutesAgo).toString(Qt::ISODateWithMs);
    e.isDraft = draft;
    e.isSent = sent;
    return e;
}

QStringList keys(const QList<ReviewGroup> &groups)
{
    QStringList list;
    for (const ReviewGroup &g : groups)
        list.append(g.key);
    return list;
}

} // namespace

class TestReviewGroups : public QObject
{
    Q_OBJECT
private slots:
    void leavesOutColumnsDraftsAndSent()
    {
        QList<ReviewColumn> columns;
        // These mails are one minute old, newer than those added below, so a column let through by
        // mistake would show up at the front of the keys.
        for (const QString &slug : {QStringLiteral("trash"), QStringLiteral("spam"), QStringLiteral("sent"),
                                    QStringLiteral("drafts"), QStringLiteral("pre-process")})
            columns.append({slug, {mail(slug + "-mail", {}, 1)}});
        columns.append({QStringLiteral("new"), {mail("kept", {}, 5), mail("draft", {}, 2, true), mail("sent", {}, 3, false, true)}});
        columns.append({QStringLiteral("clients"), {mail("custom", {}, 4)}});
        // A mail without a thread forms a group under its own id. "custom" (4 minutes) is newer
        // than "kept" (5 minutes) and leads, although its column was added later.
        QCOMPARE(keys(reviewGroups(columns)), (QStringList{"custom", "kept"}));
    }

    void groupsByThreadNewestFirst()
    {
        const QList<ReviewColumn> columns = {
            {QStringLiteral("new"), {mail("a1", "A", 50), mail("b1", "B", 40), mail("lone", {}, 30)}},
            {QStringLiteral("inbox"), {mail("a2", "A", 10), mail("b2", "B", 60)}},
        };
        const QList<ReviewGroup> groups = reviewGroups(columns);
        // The newest mail of each group decides: A has a2 at 10 minutes, lone is at 30, and B has
        // b1 at 40. That b2 is 60 minutes old does not matter.
        QCOMPARE(keys(groups), (QStringList{"A", "lone", "B"}));
        QCOMPARE(groups.at(0).ids(), (QStringList{"a1", "a2"}));   // oldest first, latest last
        QCOMPARE(groups.at(0).latest().id, QStringLiteral("a2"));
        QCOMPARE(groups.at(2).ids(), (QStringList{"b2", "b1"}));
    }

    void keepsTheNewestHundred()
    {
        QList<data::Email> emails;
        for (int i = 0; i < 130; ++i)
            emails.append(mail(QStringLiteral("m%1").arg(i), QStringLiteral("t%1").arg(i), i));
        const QList<ReviewGroup> groups = reviewGroups({{QStringLiteral("new"), emails}});
        // Of t0 (newest) to t129 (oldest) the cut must drop the old end, so t99 is the hundredth
        // and last group.
        QCOMPARE(groups.size(), kMaxReviewGroups);
        QCOMPARE(groups.first().key, QStringLiteral("t0"));
        QCOMPARE(groups.last().key, QStringLiteral("t99"));
    }

    void marksWholeGroups()
    {
        // Copied by value because first() refers into a temporary list that is gone after this
        // statement.
        const ReviewGroup group = reviewGroups({{QStringLiteral("new"), {mail("x1", "X", 3), mail("x2", "X", 2), mail("x3", "X", 1)}}}).first();
        QSet<QString> marked;
        toggleGroup(marked, group);
        QCOMPARE(marked, (QSet<QString>{"x1", "x2", "x3"}));
        toggleGroup(marked, group);
        QVERIFY(marked.isEmpty());
        QVERIFY(!anyMarked(marked, group));

        // Partly marked: drawn marked, and a click marks the rest.
        marked = {QStringLiteral("x2"), QStringLiteral("other")};
        QVERIFY(anyMarked(marked, group));
        // Only a fully marked group is unmarked by a toggle. Here x1 and x3 are added, and the
        // unrelated id "other" stays.
        toggleGroup(marked, group);
        QCOMPARE(marked, (QSet<QString>{"x1", "x2", "x3", "other"}));
    }
};

QTEST_GUILESS_MAIN(TestReviewGroups)
#include "test_review_groups.moc"
