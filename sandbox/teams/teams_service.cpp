/*
 * Answers the team endpoints from two tables, teams and team_members, where a member's user_id is
 * the e-mail address of the account. Each route passes through authentication, then through
 * answerTeamCall(), which lets the handlers refuse a call at any depth by throwing a TeamError.
 * Handlers for a single team build a TeamAccess and call one of its require methods before they
 * read or change anything. Creating, changing roles and removing members together keep the rule
 * that a team has at least one admin.
 */
#include "teams/teams_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "teams/team_access.h"
#include "teams/team_fields.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {
using Method = QHttpServerRequest::Method;

// Merges two rows into one list item: the role and joined_at come from the caller's membership,
// the rest from the team.
QJsonObject listEntry(const QJsonObject &team, const QJsonObject &membership)
{
    return QJsonObject{{QStringLiteral("id"), team.value(QStringLiteral("id"))},
                       {QStringLiteral("name"), team.value(QStringLiteral("name"))},
                       {QStringLiteral("role"), membership.value(QStringLiteral("role"))},
                       {QStringLiteral("company_name"), team.value(QStringLiteral("company_name"))},
                       {QStringLiteral("joined_at"), membership.value(QStringLiteral("joined_at"))},
                       {QStringLiteral("created_at"), team.value(QStringLiteral("created_at"))}};
}
} // namespace

// TeamError does not derive from std::exception, so it needs a catch clause of its own to keep its
// status.
QHttpServerResponse answerTeamCall(const std::function<QHttpServerResponse()> &handler)
{
    try {
        return handler();
    } catch (const TeamError &e) {
        return http::detailError(e.status, e.detail);
    } catch (const std::exception &e) {
        return http::detailError(500, QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())));
    }
}

QJsonObject teamRequestBody(const QHttpServerRequest &request)
{
    const auto body = http::jsonObjectBody(request);
    if (!body)
        throw TeamError{422, QStringLiteral("Body must be a JSON object")};
    return *body;
}

TeamsService::TeamsService(SandboxContext &context) : m_context(context) {}

void TeamsService::install(QHttpServer &server)
{
    // The routes keep a pointer to this service, so it must live as long as the server can call
    // them.
    auto &ctx = m_context;
    server.route(QStringLiteral("/teams"), Method::Get | Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) {
                     return answerTeamCall([&] { return r.method() == Method::Get ? list(u) : create(r, u); });
                 }));
    server.route(QStringLiteral("/teams/<arg>"), Method::Get | Method::Patch | Method::Delete,
                 [this](const QString &teamId, const QHttpServerRequest &request) {
                     // The wrapper is built for each request and called at once, because the path
                     // arguments are known only now. That is also why the inner handlers may
                     // capture teamId by reference.
                     return authenticated(m_context, [&](const QHttpServerRequest &r, const BackendUser &u) {
                         return answerTeamCall([&] { return team(teamId, r, u); });
                     })(request);
                 });
    server.route(QStringLiteral("/teams/<arg>/members"), Method::Get,
                 [this](const QString &teamId, const QHttpServerRequest &request) {
                     return authenticated(m_context, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return answerTeamCall([&] { return members(teamId, u); });
                     })(request);
                 });
    server.route(QStringLiteral("/teams/<arg>/members/<arg>"), Method::Patch | Method::Delete,
                 [this](const QString &teamId, const QString &memberId, const QHttpServerRequest &request) {
                     return authenticated(m_context, [&](const QHttpServerRequest &r, const BackendUser &u) {
                         return answerTeamCall([&] { return member(teamId, memberId, r, u); });
                     })(request);
                 });
}

QHttpServerResponse TeamsService::list(const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    QJsonArray teams;
    // The id breaks ties between equal joining times, which keeps the order of the list stable.
    const auto memberships = db.select(QStringLiteral("team_members"), QStringLiteral("user_id = ?"), {user.email},
                                       QStringLiteral("joined_at, id"));
    for (const QJsonObject &membership : memberships) {
        const auto team = db.selectOne(QStringLiteral("teams"), QStringLiteral("id = ?"),
                                       {membership.value(QStringLiteral("team_id")).toString()});
        // A membership whose team row cannot be found is left out instead of failing the whole
        // list.
        if (team)
            teams.append(listEntry(*team, membership));
    }
    return http::json(QJsonObject{{QStringLiteral("teams"), teams}});
}

QHttpServerResponse TeamsService::create(const QHttpServerRequest &request, const BackendUser &user)
{
    // The body is checked before the transaction begins. The creator is added afterwards from the
    // session, so a created_by key in the body has no effect.
    QJsonObject values = teamChanges(teamRequestBody(request), true);
    values.insert(QStringLiteral("created_by"), user.email);
    SandboxDatabase &db = *m_context.database;
    // The team and its first admin belong together: the commit comes only after both inserts, so
    // that no team is kept without someone to run it. The membership takes its team_id from the
    // row returned by the first insert.
    Transaction tx(db);
    QJsonObject team = db.insert(QStringLiteral("teams"), values);
    const QJsonObject membership = db.insert(QStringLiteral("team_members"), QJsonObject{
        {QStringLiteral("team_id"), team.value(QStringLiteral("id"))},
        {QStringLiteral("user_id"), user.email},
        {QStringLiteral("role"), QStringLiteral("admin")}});
    tx.commit();
    team.insert(QStringLiteral("role"), membership.value(QStringLiteral("role")));
    return http::json(QJsonObject{{QStringLiteral("team"), team}, {QStringLiteral("message"), QStringLiteral("Team created")}}, 201);
}

QHttpServerResponse TeamsService::team(const QString &teamId, const QHttpServerRequest &request, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    TeamAccess access(db, teamId, user.email);
    switch (request.method()) {
    case Method::Get: {
        // This is a copy, so adding the caller's role for the answer leaves the row held by access
        // unchanged.
        QJsonObject team = access.requireMember();
        team.insert(QStringLiteral("role"), access.role());
        return http::json(QJsonObject{{QStringLiteral("team"), team}});
    }
    case Method::Patch: {
        // The admin check precedes the reading of the body, so a plain member gets 403 even when
        // the body is invalid.
        access.requireAdmin(QStringLiteral("Only team admins can edit the team"));
        QJsonObject changes = teamChanges(teamRequestBody(request), false);
        // Added in any case, so a body without known fields still updates the row, with a new time
        // and nothing else.
        changes.insert(QStringLiteral("updated_at"), SandboxDatabase::nowIso());
        const auto rows = db.update(QStringLiteral("teams"), changes, QStringLiteral("id = ?"), {teamId});
        return http::json(QJsonObject{{QStringLiteral("team"), rows.value(0)}, {QStringLiteral("message"), QStringLiteral("Team updated")}});
    }
    // The route admits only GET, PATCH and DELETE, so what arrives here is a DELETE.
    default:
        access.requireAdmin(QStringLiteral("Only team admins can delete the team"));
        db.remove(QStringLiteral("teams"), QStringLiteral("id = ?"), {teamId});
        return http::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Team deleted")}});
    }
}

QHttpServerResponse TeamsService::members(const QString &teamId, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    TeamAccess access(db, teamId, user.email);
    // Plain members may read the list too. The call also loads the membership that role() reports
    // in the answer.
    access.requireMember();
    QJsonArray members;
    for (const QJsonObject &row : db.select(QStringLiteral("team_members"), QStringLiteral("team_id = ?"), {teamId},
                                            QStringLiteral("joined_at, id"))) {
        members.append(QJsonObject{{QStringLiteral("user_id"), row.value(QStringLiteral("user_id"))},
                                   {QStringLiteral("role"), row.value(QStringLiteral("role"))},
                                   {QStringLiteral("joined_at"), row.value(QStringLiteral("joined_at"))}});
    }
    return http::json(QJsonObject{{QStringLiteral("members"), members}, {QStringLiteral("current_user_role"), access.role()}});
}

QHttpServerResponse TeamsService::member(const QString &teamId, const QString &rawMemberId, const QHttpServerRequest &request,
                                         const BackendUser &user)
{
    const QString memberId = rawMemberId.trimmed().toLower();
    // Deletion branches off before the admin check below, because members may remove themselves
    // without being admins.
    if (request.method() == Method::Delete)
        return removeMember(teamId, memberId, user);
    SandboxDatabase &db = *m_context.database;
    TeamAccess access(db, teamId, user.email);
    access.requireAdmin(QStringLiteral("Only team admins can change roles"));
    const QJsonValue roleValue = teamRequestBody(request).value(QStringLiteral("role"));
    if (roleValue.isUndefined())
        throw TeamError{422, QStringLiteral("Field required: role")};
    // A value that is not a string becomes empty text here and is refused as an unknown role.
    const QString role = roleValue.toString();
    if (!TeamAccess::isRole(role))
        throw TeamError{422, QStringLiteral("role: must be \"admin\" or \"member\"")};
    const auto target = db.selectOne(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"), {teamId, memberId});
    if (!target)
        throw TeamError{404, QStringLiteral("Member not found")};
    // Only a step down from admin can cost the team its last one, so the count is made just for
    // that case. With two admins, one may become a member; with one, the change is refused.
    // Setting an admin to admin again passes.
    if (target->value(QStringLiteral("role")).toString() == QLatin1String("admin") && role != QLatin1String("admin")
        && access.adminCount() <= 1)
        throw TeamError{400, QStringLiteral("A team needs at least one admin")};
    db.update(QStringLiteral("team_members"), QJsonObject{{QStringLiteral("role"), role}}, QStringLiteral("team_id = ? AND user_id = ?"),
              {teamId, memberId});
    return http::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Role updated")}});
}

QHttpServerResponse TeamsService::removeMember(const QString &teamId, const QString &memberId, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    TeamAccess access(db, teamId, user.email);
    // Removing oneself is leaving and needs only membership; removing someone else needs the admin
    // role.
    const bool leaving = memberId == user.email;
    if (leaving)
        access.requireMember();
    else
        access.requireAdmin(QStringLiteral("Only team admins can remove members"));
    const auto target = db.selectOne(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"), {teamId, memberId});
    if (!target)
        throw TeamError{404, QStringLiteral("Member not found")};
    const qint64 memberCount = db.count(QStringLiteral("team_members"), QStringLiteral("team_id = ?"), {teamId});
    // This must come before the admin rule below, which would otherwise stop a sole member who is
    // the admin from ever leaving.
    if (leaving && memberCount == 1) {
        // The last one out takes the team along rather than leaving it without anyone to run it.
        db.remove(QStringLiteral("teams"), QStringLiteral("id = ?"), {teamId});
        return http::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("You have left the team")}});
    }
    // This stops a sole admin from leaving others behind: with three members and one admin, that
    // admin gets 400 until another is promoted. An admin who removes a different admin passes,
    // since the two of them make the count at least 2.
    if (target->value(QStringLiteral("role")).toString() == QLatin1String("admin") && access.adminCount() <= 1)
        throw TeamError{400, QStringLiteral("Make another member an admin first: a team needs at least one admin")};
    db.remove(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"), {teamId, memberId});
    return http::json(QJsonObject{{QStringLiteral("message"), leaving ? QStringLiteral("You have left the team")
                                                                      : QStringLiteral("Member removed")}});
}

} // namespace tarvexa::sandbox
