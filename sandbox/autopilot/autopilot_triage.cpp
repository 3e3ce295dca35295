/*
 * Decides whether autopilot may carry out a suggestion, from the user's settings, the planned tool
 * calls and the number of e-mails left. It touches no database and keeps no state, so equal input
 * gives an equal decision.
 */
#include "autopilot/autopilot_triage.h"

#include <QJsonObject>

namespace tarvexa::sandbox {

namespace {

struct IntegrationTools
{
    QLatin1StringView prefix;
    QLatin1StringView identifier;
    QLatin1StringView displayName;
};

// `identifier` must equal the key used in the settings map, which differs from the tool prefix, as
// with gcal_ and google_calendar. A tool matching no prefix is not held back by any switch.
constexpr IntegrationTools kIntegrations[] = {
    {QLatin1StringView("gcal_"), QLatin1StringView("google_calendar"), QLatin1StringView("Google Calendar")},
    {QLatin1StringView("gdrive_"), QLatin1StringView("google_drive"), QLatin1StringView("Google Drive")},
    {QLatin1StringView("hubspot_"), QLatin1StringView("hubspot"), QLatin1StringView("HubSpot")},
    {QLatin1StringView("lyra_"), QLatin1StringView("lyra"), QLatin1StringView("Lyra")},
};

// A substring search that ignores case, so "Please ASK ME FIRST" matches.
bool asksFirst(const QString &instructions)
{
    const QString text = instructions.toLower();
    return text.contains(QLatin1String("always escalate")) || text.contains(QLatin1String("ask me first"));
}

// A missing or non-string mode counts as "send".
bool sendsMail(const QJsonObject &call)
{
    return call.value(QLatin1String("tool")).toString() == QLatin1String("forward_email")
        && call.value(QLatin1String("arguments")).toObject().value(QLatin1String("mode")).toString(QStringLiteral("send"))
               == QLatin1String("send");
}

} // namespace

TriageDecision triageSuggestion(const AutopilotRecord &settings, const QJsonArray &toolCalls, int emailCount)
{
    TriageDecision decision;
    // Filled before the rules run, so an escalated decision lists its tools too.
    for (const QJsonValue &value : toolCalls)
        decision.plannedTools.append(value.toObject().value(QLatin1String("tool")).toString());
    auto escalate = [&decision](const QString &reasoning) {
        decision.escalate = true;
        decision.reasoning = reasoning;
        return decision;
    };
    if (asksFirst(settings.autopilotInstructions))
        return escalate(QStringLiteral("Your instructions ask autopilot to check with you before it acts."));
    // Checks all calls for mail before any switch, so this reason wins wherever the call stands.
    for (const QJsonValue &value : toolCalls) {
        if (sendsMail(value.toObject()))
            return escalate(QStringLiteral("This would send an e-mail on your behalf, which needs your approval."));
    }
    for (const QString &tool : decision.plannedTools) {
        for (const IntegrationTools &integration : kIntegrations) {
            if (tool.startsWith(integration.prefix) && !settings.integrationOn(integration.identifier)) {
                return escalate(QStringLiteral("Autopilot is off for %1 tools.").arg(QString(integration.displayName)));
            }
        }
    }
    if (emailCount == 0)
        return escalate(QStringLiteral("None of the suggestion's e-mails is left to act on."));
    return decision;
}

} // namespace tarvexa::sandbox
