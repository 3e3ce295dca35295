/*
 * Answers how a column behaves by comparing its slug with fixed names, so an unknown slug falls to
 * the defaults: not chronological, not a system column, left side, no title key.
 */
#include "board/column_kind.h"

namespace tarvexa::column_kind {

bool isChronological(const QString &slug)
{
    return slug == kSpam || slug == kTrash || slug == kComplete || slug == kSent || slug == kNew
           || slug == kDrafts;
}

bool isSystem(const QString &slug)
{
    return slug == kSpam || slug == kTrash || slug == kDrafts || slug == kComplete || slug == kSent;
}

QString side(const QString &slug)
{
    return slug == kComplete || slug == kSent ? QStringLiteral("right") : QStringLiteral("left");
}

bool isShared(const data::Board &board)
{
    return board.raw.value(QStringLiteral("is_shared")).toBool();
}

data::ColumnOptions options(const QString &slug, bool firstLoad)
{
    data::ColumnOptions options;
    options.chronological = isChronological(slug);
    // Only a column in the user's own order gets initialLoad; the first read of "new" leaves it
    // false because that slug is chronological.
    options.initialLoad = firstLoad && !options.chronological;
    options.loadAll = slug == kNew;
    options.isSentBoard = slug == kSent;
    options.isDraftsBoard = slug == kDrafts;
    return options;
}

QString titleKey(const QString &slug)
{
    return slug == kNew ? QStringLiteral("boards.new") : QString();
}

} // namespace tarvexa::column_kind
