#pragma once

#include "services/backend/http_response.h"

#include <QJsonValue>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// The first sync and tagging (/sync/*). All lenient: callers poll and read fields themselves.
class SyncApi
{
public:
    static constexpr int defaultFetchLimit = 100;

    explicit SyncApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<QJsonValue> initialFetch(int fetchLimit = defaultFetchLimit);
    QCoro::Task<QJsonValue> tagEmails(QStringList emailIds);
    QCoro::Task<QJsonValue> tagStatus();
    // `status` and `progress`; the poller acts only on a 2xx answer, so the status comes along.
    QCoro::Task<JsonReply> progress();

private:
    BackendClient &m_client;
};

} // namespace tarvexa
