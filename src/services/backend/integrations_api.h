#pragma once

#include "services/backend/http_response.h"

#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// Outside services the backend connects to (/integrations/*). Every answer comes back with its
// status, because each settings screen words its own failures.
class IntegrationsApi
{
public:
    explicit IntegrationsApi(BackendClient &client) : m_client(client) {}

    // `integrations` or a bare list of `id`, `name`, `status`.
    QCoro::Task<JsonReply> list();
    // name: "google_calendar", "google_drive", "lyra" or "hubspot".
    QCoro::Task<JsonReply> status(QString name);
    // The Google ones answer `auth_url` to a GET.
    QCoro::Task<JsonReply> connectGoogle(QString name);
    QCoro::Task<JsonReply> connectHubspot(QString teamId);
    QCoro::Task<JsonReply> connectLyra(QString username, QString password, QString facilityId,
                                       QString siteId);
    QCoro::Task<bool> disconnect(QString name);

private:
    BackendClient &m_client;
};

} // namespace tarvexa
