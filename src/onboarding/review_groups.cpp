/*
 * Builds the review's conversation list from the loaded columns and handles the marks on it.
 * reviewGroups filters the e-mails, gathers them by thread key, sorts inside each group, then
 * sorts the groups and cuts the list. Marks are kept as e-mail ids in a set the caller owns, so
 * they do not depend on the groups being kept.
 */
#include "onboarding/review_groups.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace tarvexa::onboarding {

namespace {

// The match is exact and case-sensitive; a slug not listed here stays in the review.
bool columnLeftOut(const QString &slug)
{
    static const QSet<QString> leftOut = {QStringLiteral("trash"), QStringLiteral("spam"), QStringLiteral("sent"),
                                          QStringLiteral("drafts"), QStringLiteral("pre-process")};
    return leftOut.contains(slug);
}

} // namespace

QStringList ReviewGroup::ids() const
{
    QStringList list;
    for (const data::Email &email : emails)
        list.append(email.id);
    return list;
}

qint64 sortTime(const data::Email &email)
{
    // An empty or non-ISO date is invalid and falls back to email.time, which must also be
    // milliseconds since the epoch to compare correctly.
    const QDateTime date = QDateTime::fromString(email.date, Qt::ISODateWithMs);
    return date.isValid() ? date.toMSecsSinceEpoch() : email.time;
}

QList<ReviewGroup> reviewGroups(const QList<ReviewColumn> &columns, int limit)
{
    QList<ReviewGroup> groups;
    // Stores positions rather than pointers, since appending to groups can move its elements.
    QHash<QString, qsizetype> byKey;
    QSet<QString> seen;
    for (const ReviewColumn &column : columns) {
        if (columnLeftOut(column.slug))
            continue;
        for (const data::Email &email : column.emails) {
            // A column's page and a thread read can both hold an e-mail: count it once.
            if (email.isDraft || email.isSent || seen.contains(email.id))
                continue;
            seen.insert(email.id);
            const QString key = email.threadKey();
            auto at = byKey.constFind(key);
            if (at == byKey.constEnd()) {
                // The size before the append is the new group's index, so the insert must come
                // first.
                at = byKey.insert(key, groups.size());
                groups.append(ReviewGroup{key, {}});
            }
            // A new group gets its first e-mail at once, so none is empty and latest() has an
            // element to return.
            groups[*at].emails.append(email);
        }
    }
    for (ReviewGroup &group : groups) {
        // Must run before the groups are sorted, because latest() takes the last e-mail.
        std::stable_sort(group.emails.begin(), group.emails.end(),
                         [](const data::Email &a, const data::Email &b) { return sortTime(a) < sortTime(b); });
    }
    std::stable_sort(groups.begin(), groups.end(), [](const ReviewGroup &a, const ReviewGroup &b) {
        return sortTime(a.latest()) > sortTime(b.latest());
    });
    // Cutting after the sort drops the oldest conversations: of 130 groups with a limit of 100,
    // the 30 oldest go.
    if (groups.size() > limit)
        groups.resize(limit);
    return groups;
}

bool anyMarked(const QSet<QString> &marked, const ReviewGroup &group)
{
    return std::any_of(group.emails.cbegin(), group.emails.cend(),
                       [&marked](const data::Email &email) { return marked.contains(email.id); });
}

void toggleGroup(QSet<QString> &marked, const ReviewGroup &group)
{
    // Settled before the loop, which changes the set. With one of three e-mails marked this is
    // false, so all three become marked; the next click clears them.
    const bool allMarked = std::all_of(group.emails.cbegin(), group.emails.cend(),
                                       [&marked](const data::Email &email) { return marked.contains(email.id); });
    for (const data::Email &email : group.emails) {
        if (allMarked)
            marked.remove(email.id);
        else
            marked.insert(email.id);
    }
}

} // namespace tarvexa::onboarding
