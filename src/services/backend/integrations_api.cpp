/*
 * Maps each integration action to one request and hands it to the shared backend client. Apart
 * from disconnecting, the calls go through judged(), so a refusal by the backend reaches the
 * caller as a status and body to inspect. Nothing is kept between calls.
 */
#include "services/backend/integrations_api.h"

#include "services/backend/backend_client.h"

#include <QJsonObject>

namespace tarvexa {

QCoro::Task<JsonReply> IntegrationsApi::list()
{
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/integrations")));
}

QCoro::Task<JsonReply> IntegrationsApi::status(QString name)
{
    // The name becomes a path segment as given: hubspot asks for /integrations/hubspot/status.
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/integrations/%1/status").arg(name)));
}

QCoro::Task<JsonReply> IntegrationsApi::connectGoogle(QString name)
{
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/integrations/%1/connect").arg(name)));
}

QCoro::Task<JsonReply> IntegrationsApi::connectHubspot(QString teamId)
{
    const QJsonObject body{{QLatin1String("team_id"), teamId}};
    co_return co_await m_client.judged(BackendRequest::post(QStringLiteral("/integrations/hubspot/connect"), body));
}

QCoro::Task<JsonReply> IntegrationsApi::connectLyra(QString username, QString password,
                                                   QString facilityId, QString siteId)
{
    // All four keys are sent even when a value is empty, so the backend decides which ones it
    // needs.
    const QJsonObject body{{QLatin1String("username"), username},
                           {QLatin1String("password"), password},
                           {QLatin1String("facility_id"), facilityId},
                           {QLatin1String("site_id"), siteId}};
    co_return co_await m_client.judged(BackendRequest::post(QStringLiteral("/integrations/lyra/connect"), body));
}

QCoro::Task<bool> IntegrationsApi::disconnect(QString name)
{
    // Posts with no body at all, which differs from sending an empty object; the result tells only
    // whether the status was 2xx.
    co_return co_await m_client.statusOnly(
        BackendRequest::post(QStringLiteral("/integrations/%1/disconnect").arg(name)));
}

} // namespace tarvexa
