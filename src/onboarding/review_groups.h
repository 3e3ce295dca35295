#pragma once

#include "services/data/email.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tarvexa::onboarding {

// One loaded column as the review reads it.
struct ReviewColumn
{
    QString slug;
    QList<data::Email> emails;
};

// A conversation of the review list: its e-mails oldest first, the latest last.
struct ReviewGroup
{
    QString key;   // thread id, or the e-mail's id without one
    QList<data::Email> emails;

    const data::Email &latest() const { return emails.constLast(); }
    QStringList ids() const;
};

inline constexpr int kMaxReviewGroups = 100;

// The newest conversations of the columns that still need the user, each e-mail once:
// drafts, sent mail and the trash, spam, sent, drafts and pre-process columns are left out.
QList<ReviewGroup> reviewGroups(const QList<ReviewColumn> &columns, int limit = kMaxReviewGroups);

// A click on a conversation: unmarks it when every e-mail is marked, else marks them all.
void toggleGroup(QSet<QString> &marked, const ReviewGroup &group);
bool anyMarked(const QSet<QString> &marked, const ReviewGroup &group);

// The date an e-mail sorts by: its date header, else its receive time.
qint64 sortTime(const data::Email &email);

} // namespace tarvexa::onboarding
