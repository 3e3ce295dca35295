#pragma once

#include "services/backend/http_response.h"

#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// Model usage accounting (/usage/*). Query values are percent-encoded.
class UsageApi
{
public:
    explicit UsageApi(BackendClient &client) : m_client(client) {}

    // `months`, each with `month` (YYYY-MM) and `models`.
    QCoro::Task<JsonReply> monthly(QString userId);
    // `days`, each with `date` (YYYY-MM-DD) and `models`.
    QCoro::Task<JsonReply> daily(QString userId, QString month);
    QCoro::Task<bool> track(QString userId, QString modelName, qint64 inputTokens, qint64 outputTokens,
                            QString usageType = QStringLiteral("chat_agent"));

private:
    BackendClient &m_client;
};

} // namespace tarvexa
