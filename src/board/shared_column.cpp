/*
 * Turns a shared board and its e-mail rows into the column and card types that the user's own
 * boards use.
 */
#include "board/shared_column.h"

#include <QHash>

#include <algorithm>

namespace tarvexa::shared_column {

data::Board columnOf(const QJsonObject &sharedBoard)
{
    data::Board column;
    column.id = sharedBoard.value(QLatin1String("id")).toString();
    column.name = sharedBoard.value(QLatin1String("name")).toString();
    column.slug = QStringLiteral("shared-") + sharedBoard.value(QLatin1String("slug")).toString();
    column.color = sharedBoard.value(QLatin1String("color")).toString();
    column.description = sharedBoard.value(QLatin1String("description")).toString();
    // A display_order of 3 becomes 103; a missing one counts as 0 and gives 100.
    column.displayOrder = 100 + sharedBoard.value(QLatin1String("display_order")).toInteger();
    column.raw = sharedBoard;
    column.raw.insert(QStringLiteral("is_shared"), true);
    return column;
}

Cards normalizeSharedBoardEmails(const QJsonArray &rows, const QString &boardId)
{
    Cards cards;
    QHash<QString, qsizetype> slotOfThread;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        data::Email email = data::Email::fromJson(row);
        email.boardId = boardId;
        email.boardPosition = row.value(QLatin1String("shared_board_position")).toInteger(0);
        const QString owner = row.value(QLatin1String("email_owner")).toString();
        // Recorded before the conversation check, so a message dropped below still has its owner.
        // The row's email_owner wins over the user id; with neither there is no entry.
        if (!owner.isEmpty() || !email.userId.isEmpty())
            cards.owners.insert(email.id, owner.isEmpty() ? email.userId : owner);
        // A message without a thread id forms a conversation of its own under its e-mail id.
        const QString thread = email.threadId.isEmpty() ? email.id : email.threadId;
        const auto found = slotOfThread.constFind(thread);
        if (found == slotOfThread.cend()) {
            slotOfThread.insert(thread, cards.emails.size());
            cards.emails.append(std::move(email));
            continue;
        }
        // Replaced in place, so the indexes in slotOfThread stay right; the card takes over the
        // newer message's position too.
        data::Email &kept = cards.emails[*found];
        if (email.internalDate.value_or(0) > kept.internalDate.value_or(0))
            kept = std::move(email);
    }
    // Sorting has to wait until the loop is done with its indexes. Equal positions keep the order
    // in which their conversations were first read.
    std::stable_sort(cards.emails.begin(), cards.emails.end(),
                     [](const data::Email &a, const data::Email &b) { return a.boardPosition < b.boardPosition; });
    return cards;
}

} // namespace tarvexa::shared_column
