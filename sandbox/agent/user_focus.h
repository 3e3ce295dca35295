#pragma once

#include <QJsonArray>
#include <QString>

namespace tarvexa::sandbox {

struct SandboxContext;

// The user's suggestion focus in `user_states`, written the way the backend writes it: the
// focused suggestion, the time and the answer buttons, then the user's `user_state_version`
// raised so that the client's notification channel reports it.
namespace user_focus {

// Accept and reject, labelled in the user's agent language.
QJsonArray actionButtons(const QString &agentLanguage);
void focus(SandboxContext &context, const QString &userId, const QString &suggestionId);
void clear(SandboxContext &context, const QString &userId);
// Only the buttons go (POST /user-states/clear-buttons); the focus stays.
void clearButtons(SandboxContext &context, const QString &userId);
QString focusedSuggestion(SandboxContext &context, const QString &userId);

} // namespace user_focus
} // namespace tarvexa::sandbox
