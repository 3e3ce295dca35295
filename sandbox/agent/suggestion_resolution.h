#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

struct SandboxContext;

// The user's pending suggestion or a ToolError (unknown, another user's, already resolved).
QJsonObject pendingSuggestion(SandboxContext &context, const QString &userId, const QString &suggestionId);
// The e-mails of a pending suggestion that the user left in it (not excluded), in the order added.
QStringList suggestionEmailIds(SandboxContext &context, const QString &userId, const QString &suggestionId);
// After a tool carried out a suggestion: the suggestion becomes "accepted", the suggestion counter
// rises and a focus on it goes. Nothing happens for an empty id.
void resolveSuggestionAfter(SandboxContext &context, const QString &userId, const QString &tool,
                            const QString &suggestionId);

} // namespace tarvexa::sandbox
