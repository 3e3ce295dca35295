#include "services/data/tag_table.h"

#include "core/logging.h"
#include "services/data/data_error.h"
#include "services/data/email_tag.h"
#include "services/data/lenient_json.h"
#include "services/data/row_parsing.h"
#include "services/data/table_client.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvexa::data {

TagTable::TagTable(TableClient &client)
    : m_client(client)
{
}

QCoro::Task<QList<Tag>> TagTable::fetchTags(QString userId)
{
    try {
        TableQuery query(QStringLiteral("tags"));
        query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), userId).order(QStringLiteral("name"));
        co_return recordsFrom<Tag>(co_await m_client.select(std::move(query)));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching tags:" << error.message();
        throw;
    }
}

QCoro::Task<QHash<QString, QList<Tag>>> TagTable::fetchTagsForEmails(QStringList emailIds)
{
    QHash<QString, QList<Tag>> tagsByEmail;
    for (qsizetype start = 0; start < emailIds.size(); start += kIdsPerRead) {
        QJsonArray links;
        try {
            TableQuery query(QStringLiteral("email_tags"));
            query.select(QStringLiteral("email_id,tags(*)"))
                .in(QStringLiteral("email_id"), emailIds.mid(start, kIdsPerRead));
            links = co_await m_client.select(std::move(query));
        } catch (const DataError &error) {
            qCCritical(lcData).noquote() << "Error fetching email tags:" << error.message();
            throw;
        }
        for (const QJsonValue &link : std::as_const(links)) {
            const QJsonObject row = link.toObject();
            // A link whose tag is gone embeds null.
            const QJsonValue tag = row.value(QLatin1StringView("tags"));
            if (!tag.isObject())
                continue;
            tagsByEmail[lenient::text(row, "email_id")].append(Tag::fromJson(tag.toObject()));
        }
    }
    co_return tagsByEmail;
}

QCoro::Task<> TagTable::addTagToEmail(QString emailId, QString tagId)
{
    try {
        const QJsonObject link = EmailTag{emailId, tagId}.toJson();
        co_await m_client.insert(TableQuery(QStringLiteral("email_tags")), link);
    } catch (const DataError &error) {
        if (error.isDuplicateKey())
            co_return;
        qCCritical(lcData).noquote() << "Error adding tag to email:" << error.message();
        throw;
    }
}

QCoro::Task<> TagTable::removeTagFromEmail(QString emailId, QString tagId)
{
    try {
        TableQuery target(QStringLiteral("email_tags"));
        target.eq(QStringLiteral("email_id"), emailId).eq(QStringLiteral("tag_id"), tagId);
        co_await m_client.remove(std::move(target));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error removing tag from email:" << error.message();
        throw;
    }
}

} // namespace tarvexa::data
