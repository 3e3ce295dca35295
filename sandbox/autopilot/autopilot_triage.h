#pragma once

#include "autopilot/autopilot_settings_store.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

// The autopilot's decision on one pending suggestion: carry it out, or leave it to the user
// with a reason. The rules, first match wins:
//  1. the global instructions ask to be asked first ("always escalate", "ask me first");
//  2. a planned tool sends mail (forward_email in its default "send" mode);
//  3. a planned tool belongs to an integration whose autopilot switch is off (gcal_, gdrive_,
//     hubspot_, lyra_ tools);
//  4. none of the suggestion's e-mails is left in it.
struct TriageDecision
{
    bool escalate = false;
    QString reasoning;
    QStringList plannedTools;
};

// `toolCalls` is the suggestion's `tool_calls` list ({"tool", "arguments"}).
TriageDecision triageSuggestion(const AutopilotRecord &settings, const QJsonArray &toolCalls, int emailCount);

} // namespace tarvexa::sandbox
