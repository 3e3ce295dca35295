/*
 * Lists a user's integrations and lets a control request add one or change the shape of the list.
 * Both seed() and the control route write through addIntegration(), and GET /integrations reads
 * the same table filtered by the caller's address. The flag for the bare list lives in this
 * object, so it holds for all callers and is not stored in the database.
 */
#include "autopilot/integration_list.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;
const QString kIntegrationsTable = QStringLiteral("integrations");

// The `name` column holds the identifier and `display_name` the label. This is a plain insert that
// does not look for an existing row, and it leaves connected_at, which the listing sorts by, to
// the table.
void addIntegration(SandboxDatabase &db, const QString &email, const QString &id, const QString &name, const QString &status,
         const QString &activatedBy)
{
    db.insert(kIntegrationsTable, QJsonObject{{QStringLiteral("user_id"), email},
                                  {QStringLiteral("name"), id},
                                  {QStringLiteral("display_name"), name},
                                  {QStringLiteral("status"), status},
                                  {QStringLiteral("activated_by"), activatedBy}});
}

} // namespace

IntegrationList::IntegrationList(SandboxContext &context) : m_context(context) {}

// Covers active and inactive as well as user and team activation, so a client meets each of these
// without any control call. Being static, it needs only a context with an open database.
void IntegrationList::seed(SandboxContext &context, const QString &email)
{
    SandboxDatabase &db = *context.database;
    addIntegration(db, email, QStringLiteral("google_calendar"), QStringLiteral("Google Calendar"), QStringLiteral("active"), QStringLiteral("user"));
    addIntegration(db, email, QStringLiteral("lyra"), QStringLiteral("Lyra"), QStringLiteral("active"), QStringLiteral("team"));
    addIntegration(db, email, QStringLiteral("hubspot"), QStringLiteral("HubSpot"), QStringLiteral("inactive"), QStringLiteral("team"));
}

void IntegrationList::install(QHttpServer &server)
{
    SandboxContext &ctx = m_context;
    server.route(QStringLiteral("/integrations"), Method::Get,
                 authenticated(ctx, [this, &ctx](const QHttpServerRequest &, const BackendUser &caller) {
                     QJsonArray list;
                     // rowid settles ties, so rows with the same connected_at, as seeded ones may
                     // have, keep the order in which they were inserted.
                     for (const QJsonObject &row : ctx.database->select(kIntegrationsTable, QStringLiteral("user_id = ?"), {caller.email},
                                                                        QStringLiteral("connected_at, rowid"))) {
                         // The keys shift by one place: the column `name` goes out as `id`, and
                         // `display_name` goes out as `name`.
                         list.append(QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("name"))},
                                                 {QStringLiteral("name"), row.value(QStringLiteral("display_name"))},
                                                 {QStringLiteral("status"), row.value(QStringLiteral("status"))},
                                                 {QStringLiteral("activated_by"), row.value(QStringLiteral("activated_by"))}});
                     }
                     // Read on each request, so a control call changes the shape from the next
                     // listing on.
                     if (m_bareList)
                         return http::json(list);
                     return http::json(QJsonObject{{QStringLiteral("integrations"), list}});
                 }));
    server.route(QStringLiteral("/__sandbox/integrations"), Method::Post,
                 [this](const QHttpServerRequest &request) { return control(request); });
}

// Takes two independent, optional parts: bare_list sets the shape and id adds a row. A body with
// neither only reports the current shape with status 200.
QHttpServerResponse IntegrationList::control(const QHttpServerRequest &request)
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::detailError(400, QStringLiteral("Request body must be a JSON object"));
    if (body->contains(QStringLiteral("bare_list"))) {
        if (!body->value(QStringLiteral("bare_list")).isBool())
            return http::detailError(400, QStringLiteral("bare_list must be true or false"));
        m_bareList = body->value(QStringLiteral("bare_list")).toBool();
    }
    if (body->contains(QStringLiteral("id"))) {
        const QString email = body->value(QStringLiteral("email")).toString();
        const QString id = body->value(QStringLiteral("id")).toString();
        // An absent or non-string activated_by falls back to "user"; any other string than the two
        // known ones is refused below.
        const QString activatedBy = body->value(QStringLiteral("activated_by")).toString(QStringLiteral("user"));
        if (email.isEmpty() || id.isEmpty() || (activatedBy != QLatin1String("user") && activatedBy != QLatin1String("team")))
            return http::detailError(400, QStringLiteral("an integration needs email, id and activated_by user or team"));
        // Without a name the identifier doubles as the label, and without a status the integration
        // starts active. The status text is stored as given.
        addIntegration(*m_context.database, email, id, body->value(QStringLiteral("name")).toString(id),
            body->value(QStringLiteral("status")).toString(QStringLiteral("active")), activatedBy);
    }
    // 201 tells that a row was added; a change of shape alone answers 200.
    return http::json(QJsonObject{{QStringLiteral("bare_list"), m_bareList}}, body->contains(QStringLiteral("id")) ? 201 : 200);
}

} // namespace tarvexa::sandbox
