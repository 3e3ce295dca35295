#pragma once

#include "services/data/board.h"
#include "services/data/column_options.h"

#include <QString>

namespace tarvexa {

// What the page knows about a column from its slug alone: how it is read and paged, whether
// it is one of the on-demand system columns, and on which side it opens.
namespace column_kind {

inline const QString kNew = QStringLiteral("new");
inline const QString kSpam = QStringLiteral("spam");
inline const QString kTrash = QStringLiteral("trash");
inline const QString kDrafts = QStringLiteral("drafts");
inline const QString kComplete = QStringLiteral("complete");
inline const QString kSent = QStringLiteral("sent");

// Columns read newest first; every other own column follows the user's positions.
bool isChronological(const QString &slug);
// The five columns shown only on demand.
bool isSystem(const QString &slug);
// Spam, Trash and Drafts open at the left edge, Complete and Sent at the right.
QString side(const QString &slug);
// Catalog key of a board's fixed title ("boards.new" for New), else empty: the name shows.
QString titleKey(const QString &slug);
// Columns of boards shared with the user carry their share in the row.
bool isShared(const data::Board &board);

// The read of a column's page, first or further.
data::ColumnOptions options(const QString &slug, bool firstLoad);

} // namespace column_kind
} // namespace tarvexa
