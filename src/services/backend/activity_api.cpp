/*
 * Posts small signals to the backend and reports only whether the response was ok. The answer's
 * body is not parsed, so false carries no reason.
 */
#include "services/backend/activity_api.h"

#include "services/backend/backend_client.h"

#include <QJsonObject>

namespace tarvexa {

QCoro::Task<bool> ActivityApi::heartbeat(QString activityType)
{
    const QJsonObject body{{QLatin1String("activity_type"), activityType}};
    co_return co_await m_client.statusOnly(BackendRequest::post(QStringLiteral("/activity/heartbeat"), body));
}

QCoro::Task<bool> ActivityApi::clearActionButtons()
{
    // Sends no user id, unlike generateTonality; the request has no body at all.
    co_return co_await m_client.statusOnly(BackendRequest::post(QStringLiteral("/user-states/clear-buttons")));
}

QCoro::Task<bool> ActivityApi::generateTonality(QString userId)
{
    const QJsonObject body{{QLatin1String("user_id"), userId}};
    co_return co_await m_client.statusOnly(BackendRequest::post(QStringLiteral("/api/tonality/generate"), body));
}

} // namespace tarvexa
