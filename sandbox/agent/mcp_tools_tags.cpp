/*
 * Registers a tool that links a tag to a set of e-mails and reports what changed. tagTools() pairs
 * the argument schema with tagEmails, which settles the e-mail ids and the tag first and then
 * writes in one transaction. The new links, the raised version and the resolved suggestion share
 * that commit.
 */
#include "agent/mailbox_view.h"
#include "agent/mcp_tool.h"
#include "agent/suggestion_resolution.h"
#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

// Puts one of the user's tags, found by name in any case, on e-mails: the named ones or, with a
// suggestion, the suggestion's current ones. A link already there is left as it is.
QJsonObject tagEmails(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const QString suggestionId = call.text(QStringLiteral("suggestion_id"));
    QStringList ids = call.textList(QStringLiteral("email_ids"));
    // A suggestion id wins over email_ids: the list is replaced, not merged. The emptiness check
    // comes afterwards, so it also covers a suggestion with no e-mails left in it.
    if (!suggestionId.isEmpty())
        ids = suggestionEmailIds(call.context, call.userId, suggestionId);
    if (ids.isEmpty())
        throw ToolError(QStringLiteral("email_ids must name at least one e-mail"));
    const QString name = call.requiredText(QStringLiteral("tag_name")).trimmed();
    const auto tag = db.selectOne(QStringLiteral("tags"), QStringLiteral("user_id = ? AND lower(name) = lower(?)"), {call.userId, name});
    if (!tag)
        throw ToolError(QStringLiteral("No tag named \"%1\"; the user's tags are listed on the board").arg(name));
    const QString tagId = tag->value(QStringLiteral("id")).toString();

    const MailboxView view(db, call.userId);
    Transaction tx(db);
    int tagged = 0;
    for (const QString &id : std::as_const(ids)) {
        view.requireEmail(id);
        // Skipping an existing link also absorbs an id given twice. With three ids of which one is
        // already linked, tagged is 2 while email_ids in the answer still has three.
        if (db.count(QStringLiteral("email_tags"), QStringLiteral("email_id = ? AND tag_id = ?"), {id, tagId}) > 0)
            continue;
        db.insert(QStringLiteral("email_tags"), QJsonObject{{QStringLiteral("email_id"), id}, {QStringLiteral("tag_id"), tagId}});
        ++tagged;
    }
    // Raised even when tagged is 0.
    call.context.changeFeed->bumpVersion(call.userId, QStringLiteral("emails_version"));
    resolveSuggestionAfter(call.context, call.userId, QStringLiteral("tag_emails"), suggestionId);
    tx.commit();
    return success({{QStringLiteral("tagged"), tagged},
                    {QStringLiteral("email_ids"), QJsonArray::fromStringList(ids)},
                    {QStringLiteral("tag"), QJsonObject{{QStringLiteral("id"), tagId}, {QStringLiteral("name"), tag->value(QStringLiteral("name"))}}}});
}

} // namespace

// Only tag_name is required by the schema, because the e-mails may come from either of the other
// two arguments; tagEmails rejects a call that yields none.
QList<McpTool> tagTools()
{
    using namespace schema;
    return {
        {QStringLiteral("tag_emails"), QStringLiteral("Put one of the user's tags on e-mails."),
         object({{QStringLiteral("email_ids"), array(string(QStringLiteral("An e-mail id")), QStringLiteral("The e-mails to tag"))},
                 {QStringLiteral("tag_name"), string(QStringLiteral("The tag's name, e.g. Invoice"))},
                 {QStringLiteral("suggestion_id"),
                  string(QStringLiteral("The suggestion this call carries out, when it does; it is marked as accepted"))}},
                {QStringLiteral("tag_name")}),
         tagEmails},
    };
}

} // namespace tarvexa::sandbox
