#pragma once

#include "i18n/display_formats.h"
#include "services/data/tag.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tarvexa {

// Page state that every card reads besides its own e-mail: tags, thread information, the
// open e-mail, the marked sets and how dates read. One instance lives in the page and the
// column models read it, so a change is applied once and redrawn where it shows.
struct CardContext
{
    QHash<QString, QList<data::Tag>> tagsByEmail;
    QSet<QString> draftThreads;
    QHash<QString, int> threadCounts;
    QSet<QString> repliedThreads;
    QHash<QString, QString> emailOwners;      // e-mail id → owner address, shared columns only
    QString openedEmailId;
    bool markingMode = false;
    QSet<QString> markedEmailIds;
    QSet<QString> markedThreadIds;
    QString timeFormat = QStringLiteral("24h");
    // Zone, clock and language of the date on each card (the catalog's, copied when they change).
    DisplayConventions display;
    // Shown for a message without sender or subject, in the interface language.
    QString unknownSender = QStringLiteral("Unknown");
    QString noSubject = QStringLiteral("(No subject)");

    bool isMarked(const QString &emailId, const QString &threadKey) const
    {
        return markingMode
               && (markedEmailIds.contains(emailId) || markedThreadIds.contains(threadKey)
                   || markedThreadIds.contains(emailId));
    }
};

} // namespace tarvexa
