/*
 * Works through the pending suggestions of users with autopilot enabled, in small steps driven by
 * a timer or by direct calls to step(). Each step does at most one thing per user: it runs the
 * oldest waiting execution or, when none waits, takes on the next suggestion. Taking on means
 * triage, which ends in a single skipped row or in one running row per tool call. Running a row
 * calls its tool, stores the outcome and closes the group once nothing in it is waiting. The queue
 * lives in the activity table, so each step finds its work by query.
 */
#include "autopilot/autopilot_executor.h"

#include "agent/suggestion_resolution.h"
#include "autopilot/autopilot_activity_log.h"
#include "autopilot/autopilot_settings_store.h"
#include "autopilot/autopilot_triage.h"
#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

// Turns move_emails into "move emails" for the failure line. The copy is needed because replace()
// changes the string in place.
QString words(const QString &tool)
{
    return QString(tool).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The one line the feed shows for an execution, from what the tool answered.
QString summaryOf(const QString &tool, const QJsonObject &args, const QJsonObject &result, bool ok)
{
    // Failure is handled first, because the branches below read fields that a failed result need
    // not have.
    if (!ok)
        return QStringLiteral("Could not %1").arg(words(tool));
    if (tool == QLatin1String("move_emails")) {
        // The count is what the tool reports having moved, not how many mails were asked for.
        return QStringLiteral("Moved %1 e-mail(s) to %2")
            .arg(result.value(QLatin1String("moved")).toInt())
            .arg(result.value(QLatin1String("board")).toObject().value(QLatin1String("name")).toString());
    }
    if (tool == QLatin1String("forward_email")) {
        QStringList to;
        // Recipients come from the arguments; the other summaries are built from the tool's
        // result.
        for (const QJsonValue &v : args.value(QLatin1String("to")).toArray())
            to.append(v.toString());
        return QStringLiteral("Forwarded to %1").arg(to.join(QStringLiteral(", ")));
    }
    if (tool == QLatin1String("tag_emails")) {
        return QStringLiteral("Tagged %1 e-mail(s) %2")
            .arg(result.value(QLatin1String("tagged")).toInt())
            .arg(result.value(QLatin1String("tag")).toObject().value(QLatin1String("name")).toString());
    }
    if (tool == QLatin1String("create_email"))
        return QStringLiteral("Drafted \"%1\"").arg(result.value(QLatin1String("draft")).toObject().value(QLatin1String("subject")).toString());
    return {}; // the feed falls back to the tool's name
}

// Looks the name up in the tool's JSON input schema; a schema without properties takes nothing.
bool takesProperty(const McpTool &tool, const QString &name)
{
    return tool.inputSchema.value(QLatin1String("properties")).toObject().contains(name);
}

} // namespace

AutopilotExecutor::AutopilotExecutor(SandboxContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // Pausing silences only the timer; a direct call to step() still does its work.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_paused)
            step();
    });
    m_timer.start(kDefaultStepMs);
}

int AutopilotExecutor::step(const QString &onlyUser)
{
    // Counts users for whom something was done. An onlyUser who is not enabled matches nobody and
    // gives 0.
    int changed = 0;
    // An exception must not escape into Qt's event loop. It ends this pass: users already counted
    // stay counted, and those after it wait for the next call.
    try {
        for (const QString &userId : AutopilotSettingsStore(*m_context.database).enabledUsers()) {
            if (!onlyUser.isEmpty() && userId != onlyUser)
                continue;
            // The version moves only when something happened, so idle passes do not signal a
            // change to the feed.
            if (stepUser(userId)) {
                ++changed;
                m_context.changeFeed->bumpVersion(userId, QStringLiteral("autopilot_version"));
            }
        }
    } catch (const std::exception &error) {
        qWarning() << "[Autopilot] step failed:" << error.what();
    }
    return changed;
}

bool AutopilotExecutor::stepUser(const QString &userId)
{
    AutopilotActivityLog log(*m_context.database);
    // Waiting executions come before new suggestions, so a user's current group is worked off
    // before another is opened. A suggestion with two calls takes three steps: one to take it on
    // and one for each call.
    if (const auto execution = log.nextToRun(userId)) {
        run(userId, *execution);
        return true;
    }
    if (const auto suggestion = nextSuggestion(userId)) {
        takeOn(userId, *suggestion);
        return true;
    }
    return false;
}

std::optional<QJsonObject> AutopilotExecutor::nextSuggestion(const QString &userId)
{
    // Any activity row, skipped and failed ones included, keeps a suggestion from being taken on
    // again, even while it is still pending. The IS NOT NULL test matters because a single null in
    // the subquery would make NOT IN match no row at all.
    const auto rows = m_context.database->select(
        QStringLiteral("suggestions"),
        QStringLiteral("user_id = ? AND status = 'pending' AND id NOT IN "
                       "(SELECT suggestion_id FROM autopilot_activity WHERE suggestion_id IS NOT NULL)"),
        {userId}, QStringLiteral("created_at, id"), 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void AutopilotExecutor::takeOn(const QString &userId, const QJsonObject &suggestion)
{
    const QString suggestionId = suggestion.value(QLatin1String("id")).toString();
    const QStringList emails = suggestionEmailIds(m_context, userId, suggestionId);
    const QJsonArray calls = suggestion.value(QLatin1String("tool_calls")).toArray();
    const AutopilotRecord settings = AutopilotSettingsStore(*m_context.database).read(userId);
    // Triage happens once, here, with the settings as they are now; run() does not repeat it for
    // rows already queued.
    const TriageDecision decision = triageSuggestion(settings, calls, int(emails.size()));
    // value(0) gives an empty string when the suggestion has no mails, where first() would need a
    // non-empty list.
    const QString emailId = emails.value(0);
    const QString now = SandboxDatabase::nowIso();
    AutopilotActivityLog log(*m_context.database);
    // All rows of a suggestion are committed together. With only some of them stored, the first
    // would already hide the suggestion from nextSuggestion() and the remaining calls would be
    // lost.
    Transaction tx(*m_context.database);
    // An escalation leaves one row that nextToRun() does not pick, since its status is skipped.
    // The suggestion itself is not touched and stays pending for the user.
    if (decision.escalate) {
        log.record(userId, suggestionId,
                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("skipped")},
                               {QStringLiteral("email_id"), emailId},
                               {QStringLiteral("suggestion_status"), QStringLiteral("escalated")},
                               {QStringLiteral("triage_reasoning"), decision.reasoning},
                               {QStringLiteral("tool_name"), QStringLiteral("_triage")},
                               {QStringLiteral("tool_args"),
                                QJsonObject{{QStringLiteral("planned_tools"), QJsonArray::fromStringList(decision.plannedTools)}}},
                               {QStringLiteral("status"), QStringLiteral("skipped")},
                               {QStringLiteral("summary"), QStringLiteral("Escalated to you")},
                               {QStringLiteral("executed_at"), now},
                               {QStringLiteral("duration_ms"), 0}});
        tx.commit();
        return;
    }
    // The rows share one timestamp, so their insertion order is what makes the calls run in the
    // order the suggestion lists them. A tool the catalog does not know is queued too and becomes
    // an error in run().
    for (const QJsonValue &value : calls) {
        const QJsonObject call = value.toObject();
        const QString tool = call.value(QLatin1String("tool")).toString();
        QJsonObject args = call.value(QLatin1String("arguments")).toObject();
        if (const McpTool *known = m_tools.find(tool)) {
            // Carried out as the suggestion itself, so the tool resolves it and uses its cards.
            if (takesProperty(*known, QStringLiteral("suggestion_id")))
                args.insert(QStringLiteral("suggestion_id"), suggestionId);
            // Fills in the suggestion's mails only where the call names none; a call that lists a
            // single mail keeps just that one.
            if (takesProperty(*known, QStringLiteral("email_ids")) && !args.contains(QLatin1String("email_ids")))
                args.insert(QStringLiteral("email_ids"), QJsonArray::fromStringList(emails));
        }
        log.record(userId, suggestionId,
                   QJsonObject{{QStringLiteral("kind"), QStringLiteral("executed")},
                               {QStringLiteral("email_id"), emailId},
                               {QStringLiteral("suggestion_status"), QStringLiteral("autopilot_running")},
                               {QStringLiteral("tool_name"), tool},
                               {QStringLiteral("tool_args"), args},
                               {QStringLiteral("status"), QStringLiteral("running")},
                               {QStringLiteral("executed_at"), now}});
    }
    tx.commit();
}

void AutopilotExecutor::run(const QString &userId, const QJsonObject &execution)
{
    const QString tool = execution.value(QLatin1String("tool_name")).toString();
    const QJsonObject args = execution.value(QLatin1String("tool_args")).toObject();
    QJsonObject result;
    // Times the tool call alone; the elapsed time is read before the outcome is stored.
    QElapsedTimer clock;
    clock.start();
    // Each count makes one execution fail without calling its tool, so that tool has no effects.
    if (m_failNext > 0) {
        --m_failNext;
        result = QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                             {QStringLiteral("message"), QStringLiteral("The tool service did not answer in time")}};
    } else if (const McpTool *known = m_tools.find(tool)) {
        // An exception becomes an error result, so the row still leaves the running state.
        // Otherwise nextToRun() would return it at every step and block the user's later work.
        try {
            result = McpToolCatalog::call(*known, ToolCall{m_context, m_fakes, userId, args});
        } catch (const std::exception &error) {
            result = QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                                 {QStringLiteral("message"), QString::fromUtf8(error.what())}};
        }
    } else {
        result = QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                             {QStringLiteral("message"), QStringLiteral("Unknown tool: %1").arg(tool)}};
    }
    // Only the exact text "success" counts; a result without a status is stored as an error.
    const bool ok = result.value(QLatin1String("status")).toString() == QLatin1String("success");
    QJsonObject fields{{QStringLiteral("status"), ok ? QStringLiteral("success") : QStringLiteral("error")},
                       {QStringLiteral("tool_result"), result},
                       {QStringLiteral("executed_at"), SandboxDatabase::nowIso()},
                       {QStringLiteral("duration_ms"), clock.elapsed()}};
    const QString summary = summaryOf(tool, args, result, ok);
    if (!summary.isEmpty())
        fields.insert(QStringLiteral("summary"), summary);
    if (!ok)
        fields.insert(QStringLiteral("error_message"), result.value(QLatin1String("message")).toString());
    // The tool has already run, so its own writes are not part of this transaction. It joins the
    // row's outcome to the closing of its group, so that a group cannot end up with no running row
    // and no final status.
    Transaction tx(*m_context.database);
    AutopilotActivityLog(*m_context.database).finish(execution.value(QLatin1String("id")).toString(), fields);
    finishGroup(userId, execution.value(QLatin1String("suggestion_id")).toString());
    tx.commit();
}

void AutopilotExecutor::finishGroup(const QString &userId, const QString &suggestionId)
{
    AutopilotActivityLog log(*m_context.database);
    // Until the last execution is done there is nothing to close. run() has to call finish()
    // first, or the row just carried out would still count as running.
    if (log.groupHasStatus(suggestionId, QStringLiteral("running")))
        return;
    // One error fails the whole group, although the calls after it still run: success, error,
    // success ends as autopilot_failed.
    const bool failed = log.groupHasStatus(suggestionId, QStringLiteral("error"));
    log.setGroupStatus(suggestionId, failed ? QStringLiteral("autopilot_failed") : QStringLiteral("autopilot_complete"));
    if (failed)
        return; // still pending: the user can carry it out or reject it
    // A tool that takes a suggestion id resolved it already; any other leaves it to us.
    const auto row = m_context.database->selectOne(QStringLiteral("suggestions"), QStringLiteral("id = ? AND status = 'pending'"),
                                                   {suggestionId});
    // Without a pending row the suggestion is left as it is, and its version is not bumped from
    // here.
    if (!row)
        return;
    const QString now = SandboxDatabase::nowIso();
    m_context.database->update(QStringLiteral("suggestions"),
                               QJsonObject{{QStringLiteral("status"), QStringLiteral("accepted")},
                                           {QStringLiteral("resolved_at"), now},
                                           {QStringLiteral("updated_at"), now}},
                               QStringLiteral("id = ?"), {suggestionId});
    // Separate from the autopilot_version that step() bumps: this one tells the feed that the
    // suggestion itself changed.
    m_context.changeFeed->bumpVersion(userId, QStringLiteral("suggestions_version"));
}

} // namespace tarvexa::sandbox
