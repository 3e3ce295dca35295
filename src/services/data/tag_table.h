#pragma once

#include "services/data/tag.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace tarvexa::data {

class TableClient;

// The user's tags and their links to messages (tables `tags`, `email_tags`).
class TagTable
{
public:
    // Ids per link read: keeps each URL well below the length limits of proxies.
    static constexpr qsizetype kIdsPerRead = 100;

    explicit TagTable(TableClient &client);

    QCoro::Task<QList<Tag>> fetchTags(QString userId);
    // Tags per message id; an empty list answers at once without a request.
    QCoro::Task<QHash<QString, QList<Tag>>> fetchTagsForEmails(QStringList emailIds);
    // Tag ids per message id of every message on these boards, in one read however many
    // messages they hold (the tags themselves come from fetchTags); no boards answer at once
    // without a request.
    QCoro::Task<QHash<QString, QStringList>> fetchTagIdsForBoards(QStringList boardIds);
    // Adding a link that exists already counts as success.
    QCoro::Task<> addTagToEmail(QString emailId, QString tagId);
    QCoro::Task<> removeTagFromEmail(QString emailId, QString tagId);

private:
    TableClient &m_client;
};

} // namespace tarvexa::data
