/*
 * Starts the first sync, asks for tagging and reads how far the work has come, with one request
 * per call and no state kept here. Callers repeat the reading calls themselves.
 */
#include "services/backend/sync_api.h"

#include "services/backend/backend_client.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvexa {

QCoro::Task<QJsonValue> SyncApi::initialFetch(int fetchLimit)
{
    net::QueryItems query;
    // The limit goes in the query string and the POST has no body:
    // /sync/initial-fetch?fetch_limit=100 for the default.
    query.append({QStringLiteral("fetch_limit"), QString::number(fetchLimit)});
    co_return co_await m_client.lenient(
        BackendRequest::post(QStringLiteral("/sync/initial-fetch"), std::nullopt, query));
}

QCoro::Task<QJsonValue> SyncApi::tagEmails(QStringList emailIds)
{
    // An empty list is still sent, as an empty array.
    const QJsonObject body{{QLatin1String("email_ids"), QJsonArray::fromStringList(emailIds)}};
    co_return co_await m_client.lenient(BackendRequest::post(QStringLiteral("/sync/tag-emails"), body));
}

QCoro::Task<QJsonValue> SyncApi::tagStatus()
{
    co_return co_await m_client.lenient(BackendRequest::get(QStringLiteral("/sync/tag-status")));
}

QCoro::Task<JsonReply> SyncApi::progress()
{
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/sync/progress")));
}

} // namespace tarvexa
