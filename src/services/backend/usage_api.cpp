/*
 * Reads model usage by month or by day and reports new usage, one request per call. The two reads
 * return a JsonReply, so the caller receives more than bare JSON, while reporting is reduced to a
 * bool.
 */
#include "services/backend/usage_api.h"

#include "services/backend/backend_client.h"

#include <QJsonObject>

namespace tarvexa {

QCoro::Task<JsonReply> UsageApi::monthly(QString userId)
{
    net::QueryItems query;
    query.append({QStringLiteral("user_id"), userId});
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/usage/monthly"), query));
}

QCoro::Task<JsonReply> UsageApi::daily(QString userId, QString month)
{
    net::QueryItems query;
    query.append({QStringLiteral("user_id"), userId});
    // The month narrows the answer to one month's days; monthly() sends the user id alone.
    query.append({QStringLiteral("month"), month});
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/usage/daily"), query));
}

QCoro::Task<bool> UsageApi::track(QString userId, QString modelName, qint64 inputTokens,
                                  qint64 outputTokens, QString usageType)
{
    // The token counts go in as JSON numbers, not as text.
    const QJsonObject body{{QLatin1String("user_id"), userId},
                           {QLatin1String("model_name"), modelName},
                           {QLatin1String("input_tokens"), inputTokens},
                           {QLatin1String("output_tokens"), outputTokens},
                           {QLatin1String("usage_type"), usageType}};
    // The answer's content is not handed on, only the client's yes or no.
    co_return co_await m_client.statusOnly(BackendRequest::post(QStringLiteral("/usage/track"), body));
}

} // namespace tarvexa
