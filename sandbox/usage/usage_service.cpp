/*
 * Answers the three usage routes by turning requests into ledger calls. Each handler runs behind
 * authenticated, makes sure the user_id given is the caller's own, then makes a short-lived
 * UsageLedger on the shared database. Bad input, whether found here or thrown by the ledger as
 * UsageInputError, is answered with 422, another user's id with 403.
 */
#include "usage/usage_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "usage/usage_ledger.h"

#include <QHttpServer>
#include <QHttpServerRequest>

namespace tarvexa::sandbox {

namespace {

// The user a report or record is about: given, and the caller. Reading or writing another
// user's usage is refused.
std::optional<QHttpServerResponse> checkUser(const QString &userId, const BackendUser &caller)
{
    // An empty id is tested first, so that a forgotten field gets 422 and not the 403 for someone
    // else's id. An empty result means the handler may go on.
    if (userId.isEmpty())
        return http::detailError(422, QStringLiteral("Field required: user_id"));
    // Case is ignored because UsageEntry::fromJson has already put the id in lower case, while the
    // caller's address may be written otherwise.
    if (userId.compare(caller.email, Qt::CaseInsensitive) != 0)
        return http::detailError(403, QStringLiteral("Not allowed to access another user's usage"));
    return std::nullopt;
}

} // namespace

UsageService::UsageService(SandboxContext &context)
    : m_context(context)
{
}

void UsageService::install(QHttpServer &server)
{
    using Method = QHttpServerRequest::Method;
    // The handlers capture the context, not this object, so it is the context that must live as
    // long as the server.
    SandboxContext &ctx = m_context;

    server.route(QStringLiteral("/usage/track"), Method::Post,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &request, const BackendUser &caller) {
                     const auto body = http::jsonObjectBody(request);
                     if (!body)
                         return http::detailError(422, QStringLiteral("body must be a JSON object"));
                     try {
                         // The whole body is checked before its owner, so a malformed record gets
                         // 422 even when it names another user. Nothing is written until both
                         // checks have passed.
                         const UsageEntry entry = UsageEntry::fromJson(*body);
                         if (auto refused = checkUser(entry.userId, caller))
                             return std::move(*refused);
                         UsageLedger(*ctx.database).record(entry);
                     } catch (const UsageInputError &error) {
                         return http::detailError(422, QString::fromUtf8(error.what()));
                     }
                     return http::json(QJsonObject{{QStringLiteral("success"), true}});
                 }));

    server.route(QStringLiteral("/usage/monthly"), Method::Get,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &request, const BackendUser &caller) {
                     const QString userId = http::queryValue(request.url(), QStringLiteral("user_id")).value_or(QString());
                     if (auto refused = checkUser(userId, caller))
                         return std::move(*refused);
                     // The parameter serves only for the check; the report is read for the
                     // signed-in address, so the letter case used in the query makes no
                     // difference.
                     return http::json(UsageLedger(*ctx.database).monthly(caller.email));
                 }));

    server.route(QStringLiteral("/usage/daily"), Method::Get,
                 authenticated(ctx, [&ctx](const QHttpServerRequest &request, const BackendUser &caller) {
                     const QString userId = http::queryValue(request.url(), QStringLiteral("user_id")).value_or(QString());
                     if (auto refused = checkUser(userId, caller))
                         return std::move(*refused);
                     const auto month = http::queryValue(request.url(), QStringLiteral("month"));
                     // Covers an absent month; one that is present but badly formed is rejected by
                     // daily, whose exception becomes a 422 below.
                     if (!month)
                         return http::detailError(422, QStringLiteral("Field required: month"));
                     try {
                         return http::json(UsageLedger(*ctx.database).daily(caller.email, *month));
                     } catch (const UsageInputError &error) {
                         return http::detailError(422, QString::fromUtf8(error.what()));
                     }
                 }));
}

} // namespace tarvexa::sandbox
