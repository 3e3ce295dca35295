#pragma once

#include "services/data/board.h"
#include "services/data/email.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarvexa::shared_column {

// A shared board as a column of the user's board: its id, "shared-" and its slug, after the
// user's own columns (100 + its order), never hidden; the record keeps the board as the
// backend sent it (permission, team, …).
data::Board columnOf(const QJsonObject &sharedBoard);

struct Cards
{
    QList<data::Email> emails;
    // E-mail id to the address of its owner, for every e-mail read (not only those shown).
    QHash<QString, QString> owners;
};

// A shared board's e-mails as its column shows them: each placed on the column at its shared
// position (0 when absent), one card per conversation (the newest message by internal date;
// on equal dates the first read), in ascending position.
Cards normalizeSharedBoardEmails(const QJsonArray &rows, const QString &boardId);

} // namespace tarvexa::shared_column
