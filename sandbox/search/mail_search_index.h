#pragma once

#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

// The full-text index over every e-mail's subject, sender name and address and body text: an
// FTS5 table whose content is the `emails` table itself, kept in step by triggers, so mail that
// arrives, is edited or is deleted by any code path (REST writes, delivery, seeding) is found
// at once. Moves between columns change no indexed text; the search reads the column from the
// e-mail row.
QStringList mailSearchIndexDdl();

// The words of a user's free text as the index's tokenizer sees them (letters and digits,
// lower case, each once, in the order typed); at most kMaxSearchTerms.
constexpr int kMaxSearchTerms = 16;
QStringList searchTerms(const QString &freeText);

// One term as an FTS5 string: double-quoted, so no operator, column filter or prefix star the
// user typed is ever read as query syntax.
QString ftsTerm(const QString &term);

} // namespace tarvexa::sandbox
