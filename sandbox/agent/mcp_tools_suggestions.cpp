// The suggestion tools: the agent walks the user through pending suggestions one at a time, and
// every focus it sets is written to user_states so that the client marks the cards and shows the
// answer buttons.

#include "agent/mailbox_view.h"
#include "agent/mcp_tool.h"
#include "agent/suggestion_resolution.h"
#include "agent/user_focus.h"
#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using namespace schema;

// Counts in the database at the moment of the call and keeps no running total. The suggestion
// being presented still counts as pending: with three waiting, the first answer from
// get_suggestion reports 3, not 2.
qint64 pendingCount(SandboxDatabase &db, const QString &userId)
{
    return db.count(QStringLiteral("suggestions"), QStringLiteral("user_id = ? AND status = 'pending'"), {userId});
}

// The suggestion as the model needs it: what to call, with which arguments, on which e-mails.
QJsonObject presented(SandboxContext &context, const QString &userId, const QJsonObject &row)
{
    SandboxDatabase &db = *context.database;
    const MailboxView view(db, userId);
    // This id drives everything below: the e-mails are looked up through it, and it goes into the
    // arguments that the model passes on.
    const QString id = row.value(QStringLiteral("id")).toString();
    const QStringList emailIds = suggestionEmailIds(context, userId, id);
    QList<QJsonObject> emails;
    for (const QString &emailId : emailIds) {
        // An id without a matching row for this user is skipped without an error, so the summaries
        // can be fewer than the ids. With three ids and one missing row, "emails" holds two
        // entries while "email_ids" for move_emails still holds three.
        if (const auto email = db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ? AND user_id = ?"), {emailId, userId}))
            emails.append(*email);
    }
    // Only the first planned call is presented. If the array is empty, at(0) yields an undefined
    // value and toObject() an empty object, so the tool name is empty and the arguments hold
    // nothing but the suggestion id added below.
    const QJsonObject planned = row.value(QStringLiteral("tool_calls")).toArray().at(0).toObject();
    const QString tool = planned.value(QStringLiteral("tool")).toString();
    QJsonObject arguments = planned.value(QStringLiteral("arguments")).toObject();
    // Added to the stored arguments, replacing any value under that key, so that the call made on
    // acceptance names the suggestion it belongs to.
    arguments.insert(QStringLiteral("suggestion_id"), id);
    // The list for move_emails is filled in at presentation time from the linked e-mails, so it
    // does not depend on what was stored when the suggestion was created. Any other tool keeps its
    // stored arguments, such as the single "email_id" of forward_email.
    if (tool == QLatin1String("move_emails"))
        arguments.insert(QStringLiteral("email_ids"), QJsonArray::fromStringList(emailIds));
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), row.value(QStringLiteral("title"))},
                       {QStringLiteral("description"), row.value(QStringLiteral("description"))},
                       {QStringLiteral("reasoning"), row.value(QStringLiteral("reasoning"))},
                       {QStringLiteral("tool"), tool},
                       {QStringLiteral("arguments"), arguments},
                       {QStringLiteral("emails"), view.summaries(emails)}};
}

// Common ending of get_suggestion and create_and_focus_suggestion, so both set the focus and
// answer in the same shape. It writes as well as reads, which is why the creating tool calls it
// before its commit.
QJsonObject focusAnswer(SandboxContext &context, const QString &userId, const QJsonObject &row)
{
    const QJsonObject suggestion = presented(context, userId, row);
    user_focus::focus(context, userId, suggestion.value(QStringLiteral("id")).toString());
    return success({{QStringLiteral("suggestion"), suggestion},
                    {QStringLiteral("pending_count"), pendingCount(*context.database, userId)},
                    {QStringLiteral("instructions"),
                     QStringLiteral("Present this suggestion to the user. When the user accepts, call %1 with the given arguments; "
                                    "when the user rejects it, call get_suggestion for the next one.")
                         .arg(suggestion.value(QStringLiteral("tool")).toString())}});
}

// With an id, that one suggestion is shown; without one, the oldest pending suggestion is chosen.
QJsonObject getSuggestion(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const QString wanted = call.text(QStringLiteral("suggestion_id"));
    if (!wanted.isEmpty())
        return focusAnswer(call.context, call.userId, pendingSuggestion(call.context, call.userId, wanted));
    // Oldest first, with the id as tie-breaker, so suggestions created at the same time still come
    // in a fixed order. No position is remembered between calls: the query moves on to another
    // suggestion once the earlier one is no longer pending.
    const auto next = db.select(QStringLiteral("suggestions"), QStringLiteral("user_id = ? AND status = 'pending'"),
                                {call.userId}, QStringLiteral("created_at, id"), 1);
    // Running out of suggestions is a normal result, not an error. The focus is cleared so that no
    // earlier suggestion stays marked in the client, and the count can be a plain 0 because the
    // query has just found none.
    if (next.isEmpty()) {
        user_focus::clear(call.context, call.userId);
        return success({{QStringLiteral("suggestion"), QJsonValue::Null},
                        {QStringLiteral("pending_count"), 0},
                        {QStringLiteral("message"), QStringLiteral("There are no pending suggestions.")}});
    }
    return focusAnswer(call.context, call.userId, next.first());
}

// Checks the board and the e-mails first, then writes the suggestion, its links, the version and
// the focus in one transaction.
QJsonObject createAndFocusSuggestion(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const MailboxView view(db, call.userId);
    const QString tool = call.requiredText(QStringLiteral("tool"));
    const QJsonObject arguments = call.object(QStringLiteral("arguments"));
    // Only move_emails names a board, so only there is one looked up. Arguments for another tool
    // are stored as they were given.
    if (tool == QLatin1String("move_emails"))
        view.requireBoard(arguments.value(QStringLiteral("board_slug")).toString());
    const QStringList emailIds = call.textList(QStringLiteral("email_ids"));
    // The returned rows are not needed; the loop runs ahead of the transaction so that an unknown
    // e-mail stops the call before anything is written.
    for (const QString &id : emailIds)
        view.requireEmail(id);

    Transaction tx(db);
    // The returned row supplies the id that the links below need. The single planned call is
    // wrapped in an array because presented() reads it back from index 0.
    const QJsonObject row = db.insert(QStringLiteral("suggestions"),
                                      QJsonObject{{QStringLiteral("user_id"), call.userId},
                                                  {QStringLiteral("title"), call.requiredText(QStringLiteral("title"))},
                                                  {QStringLiteral("description"), call.text(QStringLiteral("description"))},
                                                  {QStringLiteral("reasoning"), call.text(QStringLiteral("reasoning"))},
                                                  {QStringLiteral("category"), QStringLiteral("agent")},
                                                  {QStringLiteral("tool_calls"), QJsonArray{QJsonObject{{QStringLiteral("tool"), tool},
                                                                                                        {QStringLiteral("arguments"), arguments}}}}});
    // The upsert is keyed on suggestion and e-mail together, so an id given twice in the list ends
    // as one link.
    for (const QString &id : emailIds) {
        db.upsert(QStringLiteral("suggestion_emails"),
                  QJsonObject{{QStringLiteral("suggestion_id"), row.value(QStringLiteral("id"))}, {QStringLiteral("email_id"), id},
                              {QStringLiteral("is_excluded"), false}},
                  {QStringLiteral("suggestion_id"), QStringLiteral("email_id")});
    }
    call.context.changeFeed->bumpVersion(call.userId, QStringLiteral("suggestions_version"));
    // Must follow the links, because presented() reads the e-mails back from the database, and
    // must precede the commit, so that the new suggestion and the focus on it are stored together.
    QJsonObject answer = focusAnswer(call.context, call.userId, row);
    tx.commit();
    return answer;
}

// Serves both adding and removing. Removing sets a flag on the link and keeps the row, so adding
// the same e-mail again just turns the flag back.
QJsonObject setExcluded(const ToolCall &call, bool excluded)
{
    SandboxDatabase &db = *call.context.database;
    const QString suggestionId = call.requiredText(QStringLiteral("suggestion_id"));
    // Called for its check alone, before any write, since the e-mails of a suggestion may change
    // only while it is pending.
    pendingSuggestion(call.context, call.userId, suggestionId);
    const QString emailId = MailboxView(db, call.userId).requireEmail(call.requiredText(QStringLiteral("email_id"))).value(QStringLiteral("id")).toString();
    Transaction tx(db);
    // Inserts the link if the pair is new and updates it otherwise. Adding an e-mail that was
    // never linked therefore creates a row with is_excluded false, and removing one that was never
    // linked creates a row with it true.
    db.upsert(QStringLiteral("suggestion_emails"),
              QJsonObject{{QStringLiteral("suggestion_id"), suggestionId}, {QStringLiteral("email_id"), emailId},
                          {QStringLiteral("is_excluded"), excluded}},
              {QStringLiteral("suggestion_id"), QStringLiteral("email_id")});
    call.context.changeFeed->bumpVersion(call.userId, QStringLiteral("suggestions_version"));
    tx.commit();
    // The count is read after the update and through the same function that presented() uses, so
    // it matches what the next presentation will list.
    return success({{QStringLiteral("suggestion_id"), suggestionId},
                    {QStringLiteral("email_id"), emailId},
                    {QStringLiteral("email_count"), suggestionEmailIds(call.context, call.userId, suggestionId).size()}});
}

} // namespace

// Pairs each tool's argument schema with its handler. The required names have to agree with what
// the handlers demand: get_suggestion lists none because its id is optional, while title and tool
// are required for creation as in createAndFocusSuggestion. The two e-mail tools share setExcluded
// through lambdas that fix the flag, false to add and true to remove.
QList<McpTool> suggestionTools()
{
    const QJsonObject suggestionId = string(QStringLiteral("The suggestion's id"));
    const QJsonObject emailId = string(QStringLiteral("The e-mail's id"));
    return {
        {QStringLiteral("get_suggestion"),
         QStringLiteral("Get the next pending suggestion (or one by id) and show it to the user with Accept and Reject buttons."),
         object({{QStringLiteral("suggestion_id"), suggestionId}}), getSuggestion},
        {QStringLiteral("create_and_focus_suggestion"),
         QStringLiteral("Propose an action on a set of e-mails as a new suggestion and show it to the user."),
         object({{QStringLiteral("title"), string(QStringLiteral("Short title"))},
                 {QStringLiteral("description"), string(QStringLiteral("What would happen"))},
                 {QStringLiteral("reasoning"), string(QStringLiteral("Why it is proposed"))},
                 {QStringLiteral("tool"), string(QStringLiteral("The tool that carries it out"),
                                                 {QStringLiteral("move_emails"), QStringLiteral("forward_email")})},
                 {QStringLiteral("arguments"),
                  object({{QStringLiteral("board_slug"), string(QStringLiteral("Target board, for move_emails"))},
                          {QStringLiteral("email_id"), string(QStringLiteral("The e-mail, for forward_email"))},
                          {QStringLiteral("to"), array(string(QStringLiteral("An e-mail address")), QStringLiteral("Recipients, for forward_email"))},
                          {QStringLiteral("body_text"), string(QStringLiteral("A note, for forward_email"))}},
                         {}, QStringLiteral("The tool's arguments besides the e-mails"))},
                 {QStringLiteral("email_ids"), array(string(QStringLiteral("An e-mail id")), QStringLiteral("The e-mails concerned"), 1)}},
                {QStringLiteral("title"), QStringLiteral("tool"), QStringLiteral("arguments"), QStringLiteral("email_ids")}),
         createAndFocusSuggestion},
        {QStringLiteral("add_email_to_suggestion"), QStringLiteral("Add an e-mail to a pending suggestion."),
         object({{QStringLiteral("suggestion_id"), suggestionId}, {QStringLiteral("email_id"), emailId}},
                {QStringLiteral("suggestion_id"), QStringLiteral("email_id")}),
         [](const ToolCall &call) { return setExcluded(call, false); }},
        {QStringLiteral("remove_email_from_suggestion"), QStringLiteral("Take an e-mail out of a pending suggestion."),
         object({{QStringLiteral("suggestion_id"), suggestionId}, {QStringLiteral("email_id"), emailId}},
                {QStringLiteral("suggestion_id"), QStringLiteral("email_id")}),
         [](const ToolCall &call) { return setExcluded(call, true); }},
    };
}

} // namespace tarvexa::sandbox
