#pragma once

#include "services/data/board.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tarvexa::board_rules {

// A custom board is one the user made: a positive display order. Everything at 0 or below
// belongs to the program.
bool isCustom(const data::Board &board);
// The system boards the page lists (read-only); the pre-processing board is not one of them.
bool isListedSystem(const data::Board &board);

// The smallest positive order no custom board uses (orders 1 and 3 give 2).
qint64 freeDisplayOrder(const QList<data::Board> &boards);

// The slug of a new board named `name`, given the slugs the user's boards already hold. A slug
// is the column's identity on the board, so it never takes a system column's slug or the
// prefix of shared columns, is never empty and never repeats one of `taken`.
QString slugFor(const QString &name, const QSet<QString> &taken);

// Where a deleted board's mail goes: the "inbox" board, else the first board at order 0.
std::optional<data::Board> inboxBoard(const QList<data::Board> &boards);

// The fixed line under a system board: its purpose, else its own description.
QString systemDescription(const data::Board &board);

} // namespace tarvexa::board_rules
