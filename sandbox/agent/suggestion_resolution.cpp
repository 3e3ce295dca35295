/*
 * Guards a suggestion while a tool carries it out and closes it afterwards. The other two
 * functions both go through pendingSuggestion, so ownership and status are checked afresh before
 * e-mails are read or the row changes. Closing checks the tool against the plan, marks the row
 * accepted, raises the suggestion counter and then drops a matching focus, which raises the
 * separate user state counter through user_focus.
 */
#include "agent/suggestion_resolution.h"

#include "agent/mcp_tool.h"
#include "agent/user_focus.h"
#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonArray>

namespace tarvexa::sandbox {

QJsonObject pendingSuggestion(SandboxContext &context, const QString &userId, const QString &suggestionId)
{
    // The user id is part of the query, so another user's suggestion gives the same error as an
    // unknown id.
    const auto row = context.database->selectOne(QStringLiteral("suggestions"), QStringLiteral("id = ? AND user_id = ?"),
                                                 {suggestionId, userId});
    if (!row)
        throw ToolError(QStringLiteral("No suggestion with the id \"%1\"").arg(suggestionId));
    if (row->value(QStringLiteral("status")).toString() != QLatin1String("pending"))
        throw ToolError(QStringLiteral("The suggestion is no longer pending (%1)").arg(row->value(QStringLiteral("status")).toString()));
    return *row;
}

QStringList suggestionEmailIds(SandboxContext &context, const QString &userId, const QString &suggestionId)
{
    // Called for its throw alone: the query below filters by suggestion and not by user, so this
    // check is what ties the links to the caller.
    pendingSuggestion(context, userId, suggestionId);
    QStringList ids;
    // The id breaks ties between links with the same created_at and keeps the order stable.
    for (const QJsonObject &link : context.database->select(QStringLiteral("suggestion_emails"),
                                                            QStringLiteral("suggestion_id = ? AND is_excluded = 0"),
                                                            {suggestionId}, QStringLiteral("created_at, id")))
        ids.append(link.value(QStringLiteral("email_id")).toString());
    return ids;
}

void resolveSuggestionAfter(SandboxContext &context, const QString &userId, const QString &tool,
                            const QString &suggestionId)
{
    if (suggestionId.isEmpty())
        return;
    // A second call for the same suggestion throws here, since the first one left it "accepted".
    const QJsonObject row = pendingSuggestion(context, userId, suggestionId);
    // Only the first planned call counts. A missing or empty list yields an empty name, and then
    // the tool isn't compared.
    const QString planned = row.value(QStringLiteral("tool_calls")).toArray().at(0).toObject().value(QStringLiteral("tool")).toString();
    if (!planned.isEmpty() && planned != tool)
        throw ToolError(QStringLiteral("The suggestion is carried out with %1, not %2").arg(planned, tool));
    const QString now = SandboxDatabase::nowIso();
    context.database->update(QStringLiteral("suggestions"),
                             QJsonObject{{QStringLiteral("status"), QStringLiteral("accepted")},
                                         {QStringLiteral("resolved_at"), now},
                                         {QStringLiteral("updated_at"), now}},
                             QStringLiteral("id = ?"), {suggestionId});
    context.changeFeed->bumpVersion(userId, QStringLiteral("suggestions_version"));
    // A focus that has meanwhile moved to another suggestion stays.
    if (user_focus::focusedSuggestion(context, userId) == suggestionId)
        user_focus::clear(context, userId);
}

} // namespace tarvexa::sandbox
