/*
 * Loads and saves the autopilot's settings and reads and reviews its activity feed through
 * BackendClient. Settings go both ways as one whole record, so fromJson and toJson must cover the
 * same keys. Feed reads hand status and body to the caller to judge, while saves and reviews give
 * only a yes or no.
 */
#include "services/backend/autopilot_api.h"

#include "services/backend/backend_client.h"
#include "services/backend/json_answer.h"
#include "services/backend/service_error.h"

#include <QJsonArray>

namespace tarvexa {

namespace {
// Used by the load, the save and the error contexts, which keeps them on one address.
const QString settingsPath = QStringLiteral("/autopilot/settings");
}

AutopilotSettings AutopilotSettings::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("GET ") + settingsPath;
    AutopilotSettings settings;
    settings.enabled = boolField(object, QLatin1String("enabled"), c);
    settings.integrationSettings = objectField(object, QLatin1String("integration_settings"), c);
    settings.autopilotInstructions = textField(object, QLatin1String("autopilot_instructions"), c);
    settings.integrationInstructions = objectField(object, QLatin1String("integration_instructions"), c);
    return settings;
}

// A key missing here would be missing from every save, although the load had read it.
QJsonObject AutopilotSettings::toJson() const
{
    return {{QLatin1String("enabled"), enabled},
            {QLatin1String("integration_settings"), integrationSettings},
            {QLatin1String("autopilot_instructions"), autopilotInstructions},
            {QLatin1String("integration_instructions"), integrationInstructions}};
}

QCoro::Task<AutopilotSettings> AutopilotApi::settings()
{
    const JsonReply reply = co_await m_client.judged(BackendRequest::get(settingsPath));
    // Throws rather than returning a default record: saveSettings writes the record back whole, so
    // defaults taken for loaded values could overwrite the real settings.
    if (!reply.ok())
        throw ServiceError(reply.detail().isEmpty() ? QStringLiteral("Failed to load autopilot settings")
                                                    : reply.detail(),
                           reply.status);
    co_return AutopilotSettings::fromJson(answerObject(reply.body, QStringLiteral("GET ") + settingsPath));
}

QCoro::Task<bool> AutopilotApi::saveSettings(AutopilotSettings settings)
{
    // An HTTP error gives false, not an exception.
    co_return co_await m_client.statusOnly(BackendRequest::put(settingsPath, settings.toJson()));
}

QCoro::Task<JsonReply> AutopilotApi::activity(int limit, QString filter)
{
    net::QueryItems query;
    // The limit is sent as given, without a range check: 20 becomes "20".
    query.append({QStringLiteral("limit"), QString::number(limit)});
    query.append({QStringLiteral("filter"), filter});
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/autopilot/activity"), query));
}

QCoro::Task<JsonReply> AutopilotApi::activityCount()
{
    // An error status is not thrown; the caller has to check ok() before using the body.
    co_return co_await m_client.judged(BackendRequest::get(QStringLiteral("/autopilot/activity/count")));
}

QCoro::Task<bool> AutopilotApi::reviewAll()
{
    // Same endpoint as reviewSuggestion; the body alone decides the scope.
    const QJsonObject body{{QLatin1String("all"), true}};
    co_return co_await m_client.statusOnly(
        BackendRequest::post(QStringLiteral("/autopilot/activity/review"), body));
}

QCoro::Task<bool> AutopilotApi::reviewSuggestion(QString suggestionId)
{
    // The endpoint takes a list, so a single id is wrapped in an array of one.
    const QJsonObject body{{QLatin1String("suggestion_ids"), QJsonArray{suggestionId}}};
    co_return co_await m_client.statusOnly(
        BackendRequest::post(QStringLiteral("/autopilot/activity/review"), body));
}

} // namespace tarvexa
