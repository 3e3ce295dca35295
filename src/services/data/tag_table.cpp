/*
 * Reads tags and their message links and writes the links, all through one TableClient that must
 * outlive the calls still running. A DataError is logged here and thrown on, except for a link
 * that exists already, so callers still have to handle it. Tags per message are fetched in blocks
 * of ids by readLinks and merged by addLinks; tag ids per board come from one joined read.
 */
#include "services/data/tag_table.h"

#include "core/logging.h"
#include "services/data/data_error.h"
#include "services/data/email_tag.h"
#include "services/data/lenient_json.h"
#include "services/data/row_parsing.h"
#include "services/data/table_client.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>
#include <vector>

namespace tarvexa::data {

namespace {

QCoro::Task<QJsonArray> readLinks(TableClient &client, QStringList emailIds)
{
    try {
        TableQuery query(QStringLiteral("email_tags"));
        // `tags(*)` embeds the whole tag in its link row, which saves a second read for the tags.
        query.select(QStringLiteral("email_id,tags(*)")).in(QStringLiteral("email_id"), emailIds);
        co_return co_await client.select(std::move(query));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching email tags:" << error.message();
        throw;
    }
}

// Appends to the lists already in the hash, so blocks can be merged one after another. A message
// with no usable link gets no entry.
void addLinks(const QJsonArray &links, QHash<QString, QList<Tag>> &tagsByEmail)
{
    for (const QJsonValue &link : links) {
        const QJsonObject row = link.toObject();
        // A link whose tag is gone embeds null.
        const QJsonValue tag = row.value(QLatin1StringView("tags"));
        if (!tag.isObject())
            continue;
        tagsByEmail[lenient::text(row, "email_id")].append(Tag::fromJson(tag.toObject()));
    }
}

} // namespace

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
    // The reads run side by side: a large board waits about one round trip for its tags, not
    // one per hundred cards. A failure is reported once every read has ended.
    std::vector<QCoro::Task<QJsonArray>> reads;
    // A task starts running when it is created, so this loop starts the reads before the first is
    // awaited. With 250 ids the blocks start at 0, 100 and 200, and mid() cuts the last one to 50.
    for (qsizetype start = 0; start < emailIds.size(); start += kIdsPerRead)
        reads.push_back(readLinks(m_client, emailIds.mid(start, kIdsPerRead)));
    QHash<QString, QList<Tag>> tagsByEmail;
    std::exception_ptr failure;
    // Awaited in block order, so one coroutine alone fills the hash. The first failure in that
    // order is kept while the rest are still awaited; when it is rethrown, the tags gathered so
    // far are dropped.
    for (auto &read : reads) {
        QJsonArray links;
        try {
            links = co_await std::move(read);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            continue;
        }
        addLinks(links, tagsByEmail);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return tagsByEmail;
}

QCoro::Task<QHash<QString, QStringList>> TagTable::fetchTagIdsForBoards(QStringList boardIds)
{
    QHash<QString, QStringList> tagIdsByEmail;
    if (boardIds.isEmpty())
        co_return tagIdsByEmail;
    QJsonArray links;
    try {
        // The inner join keeps the links of the boards' messages only, and needs no list of
        // message ids in the address; the tag's id, not the whole tag, keeps each row small.
        TableQuery query(QStringLiteral("email_tags"));
        query.select(QStringLiteral("email_id,tag_id,emails!inner(board_id)"))
            .in(QStringLiteral("emails.board_id"), boardIds);
        links = co_await m_client.select(std::move(query));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching email tags:" << error.message();
        throw;
    }
    for (const QJsonValue &link : std::as_const(links)) {
        const QJsonObject row = link.toObject();
        // A message with two tags comes as two rows and ends with two ids in one list; a message
        // without tags has no key.
        tagIdsByEmail[lenient::text(row, "email_id")].append(lenient::text(row, "tag_id"));
    }
    co_return tagIdsByEmail;
}

QCoro::Task<> TagTable::addTagToEmail(QString emailId, QString tagId)
{
    try {
        const QJsonObject link = EmailTag{emailId, tagId}.toJson();
        co_await m_client.insert(TableQuery(QStringLiteral("email_tags")), link);
    } catch (const DataError &error) {
        // Tested before the log line, so adding a link twice ends quietly instead of as a critical
        // error.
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
        // Both conditions are needed: the message alone would match all its links, the tag alone
        // its links on every message.
        target.eq(QStringLiteral("email_id"), emailId).eq(QStringLiteral("tag_id"), tagId);
        co_await m_client.remove(std::move(target));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error removing tag from email:" << error.message();
        throw;
    }
}

} // namespace tarvexa::data
