/*
 * Answers the autopilot's HTTP routes for settings and activity, and gives tests a control route
 * over the executor. The user routes go through authenticated(), which hands the handler its
 * caller, and caller.email is the key for whatever they read or write. They build a settings store
 * or activity log over the shared database for each request, so nothing is kept here between
 * requests. The control route instead acts on the one executor this service owns.
 */
#include "autopilot/autopilot_service.h"

#include "autopilot/autopilot_activity_log.h"
#include "autopilot/autopilot_settings_store.h"
#include "backend/backend_request.h"
#include "core/http_util.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;
constexpr int kDefaultLimit = 50;
// The error text for `limit` below spells this number out, so the two have to change together.
constexpr int kMaxLimit = 100;

// Reads the executor's present values, so the answer shows what is in force and not what the
// request asked for.
QJsonObject controlState(const AutopilotExecutor &executor)
{
    return QJsonObject{{QStringLiteral("step_ms"), executor.stepMs()},
                       {QStringLiteral("paused"), executor.paused()},
                       {QStringLiteral("fail_next"), executor.failNext()}};
}

} // namespace

AutopilotService::AutopilotService(SandboxContext &context)
    : m_context(context)
    , m_executor(context)
{
}

// The handlers hold references to the context and to this service, so both must outlive the
// server's routes.
void AutopilotService::install(QHttpServer &server)
{
    SandboxContext &ctx = m_context;

    // A user who never saved settings has no row and gets the initial record, which comes out as
    // {"enabled": false}.
    server.route(QStringLiteral("/autopilot/settings"), Method::Get,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &, const BackendUser &caller) {
                     return http::json(AutopilotSettingsStore(*ctx.database).read(caller.email).toJson());
                 }));

    // Replaces the whole record and does not merge: fromRequest() refuses a body that lacks one of
    // the fields. The answer goes through toJson(), so a field that was sent empty is left out of
    // it.
    server.route(QStringLiteral("/autopilot/settings"), Method::Put,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &request, const BackendUser &caller) {
                     const auto body = http::jsonObjectBody(request);
                     if (!body)
                         return http::detailError(422, QStringLiteral("body must be a JSON object"));
                     QString problem;
                     const auto record = AutopilotRecord::fromRequest(*body, &problem);
                     if (!record)
                         return http::detailError(422, problem);
                     AutopilotSettingsStore(*ctx.database).write(caller.email, *record);
                     QJsonObject answer = record->toJson();
                     answer.insert(QStringLiteral("success"), true);
                     return http::json(answer);
                 }));

    server.route(QStringLiteral("/autopilot/activity"), Method::Get,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &request, const BackendUser &caller) {
                     const QString filterText =
                         http::queryValue(request.url(), QStringLiteral("filter")).value_or(QStringLiteral("all"));
                     // An absent filter has already become "all" here, so an empty result means
                     // the caller sent an unknown word.
                     const auto filter = AutopilotActivityLog::filterFrom(filterText);
                     if (!filter)
                         return http::detailError(422, QStringLiteral("filter: must be one of executed, skipped, all"));
                     int limit = kDefaultLimit;
                     if (const auto given = http::queryValue(request.url(), QStringLiteral("limit"))) {
                         bool numeric = false;
                         // toInt() clears `numeric` for text and for numbers that overflow an int,
                         // so "abc", "0" and "101" all end in 422, while "1" and "100" pass.
                         limit = given->toInt(&numeric);
                         if (!numeric || limit < 1 || limit > kMaxLimit)
                             return http::detailError(422, QStringLiteral("limit: must be a whole number from 1 to 100"));
                     }
                     return http::json(QJsonObject{
                         {QStringLiteral("groups"), AutopilotActivityLog(*ctx.database).groups(caller.email, *filter, limit)}});
                 }));

    server.route(QStringLiteral("/autopilot/activity/count"), Method::Get,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &, const BackendUser &caller) {
                     return http::json(
                         QJsonObject{{QStringLiteral("count"), AutopilotActivityLog(*ctx.database).unreviewedCount(caller.email)}});
                 }));

    server.route(QStringLiteral("/autopilot/activity/review"), Method::Post,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &request, const BackendUser &caller) {
                     const auto body = http::jsonObjectBody(request);
                     if (!body)
                         return http::detailError(422, QStringLiteral("body must be a JSON object"));
                     AutopilotActivityLog log(*ctx.database);
                     qint64 reviewed = 0;
                     // `all` wins over any ids sent with it. Only a JSON true counts: the string
                     // "true" reads as false here and the request then needs suggestion_ids.
                     if (body->value(QStringLiteral("all")).toBool(false)) {
                         reviewed = log.reviewAll(caller.email);
                     } else {
                         const QJsonValue ids = body->value(QStringLiteral("suggestion_ids"));
                         QStringList list;
                         // A missing or non-array suggestion_ids turns into an empty array, skips
                         // this loop and meets the isEmpty() check below. One element that is not
                         // a string refuses the whole request before anything is marked.
                         for (const QJsonValue &id : ids.toArray()) {
                             if (!id.isString())
                                 return http::detailError(422, QStringLiteral("suggestion_ids: must be a list of strings"));
                             list.append(id.toString());
                         }
                         if (list.isEmpty())
                             return http::detailError(422, QStringLiteral("Field required: all or suggestion_ids"));
                         reviewed = log.review(caller.email, list);
                     }
                     return http::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("reviewed"), reviewed}});
                 }));

    // This route is not wrapped in authenticated(), because it belongs to no user; control()
    // compares the control token itself.
    server.route(QStringLiteral("/__sandbox/autopilot"), Method::Post,
                 [this](const QHttpServerRequest &request) { return control(request); });
}

// Handles pacing, pausing, planned failures and an immediate step in one request. All fields are
// optional, and an empty object just reports the current state.
QHttpServerResponse AutopilotService::control(const QHttpServerRequest &request)
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::detailError(400, QStringLiteral("Request body must be a JSON object"));
    // Everything is checked before anything changes.
    const int stepMs = body->value(QStringLiteral("step_ms")).toInt(-1);
    // toInt(-1) gives -1 for an absent field, but also for a string or a fraction. The contains()
    // test tells them apart: {"step_ms": "500"} is refused, while a body without step_ms goes on
    // with -1, meaning leave it as it is.
    if (body->contains(QStringLiteral("step_ms")) && (stepMs < 1 || stepMs > 60000))
        return http::detailError(400, QStringLiteral("step_ms must be from 1 to 60000"));
    const int failNext = body->value(QStringLiteral("fail_next")).toInt(-1);
    if (body->contains(QStringLiteral("fail_next")) && (failNext < 0 || failNext > 1000))
        return http::detailError(400, QStringLiteral("fail_next must be from 0 to 1000"));
    for (const char *flag : {"paused", "run_now"}) {
        if (body->contains(QLatin1String(flag)) && !body->value(QLatin1String(flag)).isBool())
            return http::detailError(400, QStringLiteral("%1 must be true or false").arg(QLatin1String(flag)));
    }
    // setStepMs() starts the timer again, so the wait for the next step begins anew even when the
    // interval is unchanged.
    if (stepMs > 0)
        m_executor.setStepMs(stepMs);
    // Zero is a real value here, as it cancels failures still planned, so the test is >= 0 and not
    // > 0.
    if (failNext >= 0)
        m_executor.setFailNext(failNext);
    if (body->contains(QStringLiteral("paused")))
        m_executor.setPaused(body->value(QStringLiteral("paused")).toBool());
    // Taken before the step below, so fail_next in the answer is the value the step starts with.
    QJsonObject answer = controlState(m_executor);
    // Runs last so that the step works under the settings just applied. A missing or non-string
    // email becomes the empty string, which is step()'s default and stands for every user.
    if (body->value(QStringLiteral("run_now")).toBool(false))
        answer.insert(QStringLiteral("changed"), m_executor.step(body->value(QStringLiteral("email")).toString()));
    return http::json(answer);
}

} // namespace tarvexa::sandbox
