#pragma once

#include "services/backend/http_response.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// The autopilot's settings record; written back whole on every save.
struct AutopilotSettings
{
    bool enabled = false;
    QJsonObject integrationSettings;       // integration id -> on/off
    QString autopilotInstructions;
    QJsonObject integrationInstructions;   // integration id -> text

    static AutopilotSettings fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The autopilot's settings and its activity feed (/autopilot/*).
class AutopilotApi
{
public:
    explicit AutopilotApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<AutopilotSettings> settings();
    QCoro::Task<bool> saveSettings(AutopilotSettings settings);
    // `groups`, each with `executions`.
    QCoro::Task<JsonReply> activity(int limit, QString filter);
    QCoro::Task<JsonReply> activityCount();
    QCoro::Task<bool> reviewAll();
    QCoro::Task<bool> reviewSuggestion(QString suggestionId);

private:
    BackendClient &m_client;
};

} // namespace tarvexa
