#pragma once

#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// Small signals of the user's presence and assistant state that the backend only records.
class ActivityApi
{
public:
    explicit ActivityApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<bool> heartbeat(QString activityType = QStringLiteral("app_open"));
    // Drops the assistant's action buttons from the user's state row.
    QCoro::Task<bool> clearActionButtons();
    // Asks the backend to rebuild the user's tonality profile.
    QCoro::Task<bool> generateTonality(QString userId);

private:
    BackendClient &m_client;
};

} // namespace tarvexa
