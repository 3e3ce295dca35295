#include "services/data/conversation_dedup.h"

#include <QHash>
#include <QSet>

namespace tarvexa::data {

QList<Email> onePerThread(QList<Email> emails, bool latestWins)
{
    QHash<QString, qsizetype> groupOf;
    groupOf.reserve(emails.size());
    QList<qsizetype> chosen;
    chosen.reserve(emails.size());
    for (qsizetype i = 0; i < emails.size(); ++i) {
        const QString &key = emails.at(i).threadKey();
        const auto it = groupOf.constFind(key);
        if (it == groupOf.cend()) {
            groupOf.insert(key, chosen.size());
            chosen.append(i);
            continue;
        }
        qsizetype &kept = chosen[it.value()];
        const qint64 candidate = emails.at(i).time;
        const qint64 current = emails.at(kept).time;
        if (latestWins ? candidate > current : candidate < current)
            kept = i;
    }
    QList<Email> out;
    out.reserve(chosen.size());
    for (const qsizetype index : std::as_const(chosen))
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
            seen.insert(key);
        }
        out.append(std::move(email));
    }
    return out;
}

} // namespace tarvexa::data
