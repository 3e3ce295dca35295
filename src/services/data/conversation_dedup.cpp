/*
 * Thins out message lists in two independent ways, by conversation and by provider message id.
 * Both take the list by value and move the survivors into a new one.
 */
#include "services/data/conversation_dedup.h"

#include "services/data/column_row.h"

#include <QSet>

namespace tarvexa::data {

QList<Email> onePerThread(QList<Email> emails, bool latestWins)
{
    std::vector<ColumnRow> rows;
    rows.reserve(emails.size());
    std::vector<qsizetype> all;
    all.reserve(emails.size());
    for (const Email &e : std::as_const(emails)) {
        all.push_back(qsizetype(rows.size()));
        // Grouping looks only at the thread key and the time, so the other fields are filled with
        // neutral values.
        rows.push_back({e.threadKey(), e.time, 0, 0, false});
    }
    QList<Email> out;
    for (const qsizetype index : onePerThreadIndices(rows, all, latestWins))
        out.append(std::move(emails[index]));
    return out;
}

QList<Email> dropRepeatedMessages(QList<Email> emails)
{
    QSet<QString> seen;
    QList<Email> out;
    out.reserve(emails.size());
    for (Email &email : emails) {
        const QString &key = email.providerMessageId;
        if (!key.isEmpty() && !key.startsWith(QLatin1StringView("pending-"))) {
            if (seen.contains(key))
                continue;
            // The id must be recorded before the move below, because key refers into the message
            // being moved.
            seen.insert(key);
        }
        out.append(std::move(email));
    }
    return out;
}

} // namespace tarvexa::data
