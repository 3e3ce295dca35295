/*
 * Lets team admins invite people by e-mail address and lets the invited person join through a
 * link. create stores an invitation with a fresh token and answers the link; lookup and
 * landingPage show what the token stands for, and accept turns it into a team membership. An
 * invitation starts as pending and ends as accepted or revoked. Expiry is not a status: it is
 * worked out from expires_at whenever a row is read. usableInvitation holds the checks that lookup
 * and accept share.
 */
#include "teams/invitation_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "teams/invite_landing_page.h"
#include "teams/invite_token.h"
#include "teams/team_access.h"
#include "teams/team_fields.h"
#include "teams/teams_service.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {
using Method = QHttpServerRequest::Method;

// Written in UTC with milliseconds, the same format hasExpired parses; the two must change
// together. A negative number gives a time in the past, which expire uses.
QString isoAfter(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
}

// An invitation without an expiry time never runs out. The exact moment of expiry already counts
// as expired.
bool hasExpired(const QJsonObject &invitation)
{
    const QString expires = invitation.value(QStringLiteral("expires_at")).toString();
    if (expires.isEmpty())
        return false;
    return QDateTime::fromString(expires, Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc();
}

// Leaves out the token, so an admin reading the list cannot get at the links sent earlier; create
// hands the token out separately, inside the link.
QJsonObject invitationJson(const QJsonObject &row)
{
    return QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                       {QStringLiteral("team_id"), row.value(QStringLiteral("team_id"))},
                       {QStringLiteral("email"), row.value(QStringLiteral("email"))},
                       {QStringLiteral("role"), row.value(QStringLiteral("role"))},
                       {QStringLiteral("invited_by"), row.value(QStringLiteral("invited_by"))},
                       {QStringLiteral("created_at"), row.value(QStringLiteral("created_at"))},
                       {QStringLiteral("expires_at"), row.value(QStringLiteral("expires_at"))}};
}

// Only a path, without scheme or host, so the client has to put its own server address in front of
// it.
QString inviteLinkPath(const QString &token)
{
    return QStringLiteral("/invite/") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}
} // namespace

InvitationService::InvitationService(SandboxContext &context) : m_context(context) {}

void InvitationService::install(QHttpServer &server)
{
    // Before the team routes: "/teams/invite/…" is not a team id.
    server.route(QStringLiteral("/teams/invite/<arg>"), Method::Get,
                 [this](const QString &token, const QHttpServerRequest &) { return answerTeamCall([&] { return lookup(token); }); });
    // Accepting needs a signed-in user, because accept compares the user's address with the
    // invited one. Looking an invitation up does not.
    server.route(QStringLiteral("/teams/invite/<arg>/accept"), Method::Post,
                 [this](const QString &token, const QHttpServerRequest &request) {
                     return authenticated(m_context, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return answerTeamCall([&] { return accept(token, u); });
                     })(request);
                 });
    // One route serves both methods and the handler picks by method: GET lists, and anything else
    // the route lets in, which is only POST, creates.
    server.route(QStringLiteral("/teams/<arg>/invitations"), Method::Get | Method::Post,
                 [this](const QString &teamId, const QHttpServerRequest &request) {
                     return authenticated(m_context, [&](const QHttpServerRequest &r, const BackendUser &u) {
                         return answerTeamCall([&] { return r.method() == Method::Get ? list(teamId, u) : create(teamId, r, u); });
                     })(request);
                 });
    server.route(QStringLiteral("/teams/<arg>/invitations/<arg>"), Method::Delete,
                 [this](const QString &teamId, const QString &invitationId, const QHttpServerRequest &request) {
                     return authenticated(m_context, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return answerTeamCall([&] { return revoke(teamId, invitationId, u); });
                     })(request);
                 });
    // Open without signing in, as the token in the path is all the page works from. It answers
    // with a page in every case and raises no TeamError itself, so it is not wrapped in
    // answerTeamCall.
    server.route(QStringLiteral("/invite/<arg>"), Method::Get,
                 [this](const QString &token, const QHttpServerRequest &) { return landingPage(token); });
    server.route(QStringLiteral("/__sandbox/invitations/expire"), Method::Post,
                 [this](const QHttpServerRequest &request) { return expire(request); });
}

// The query can filter by status, but expired rows still read as pending, so they are dropped here
// one by one.
QHttpServerResponse InvitationService::list(const QString &teamId, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    TeamAccess(db, teamId, user.email).requireAdmin(QStringLiteral("Only team admins can see invitations"));
    QJsonArray invitations;
    for (const QJsonObject &row : db.select(QStringLiteral("invitations"), QStringLiteral("team_id = ? AND status = 'pending'"),
                                            {teamId}, QStringLiteral("created_at, id"))) {
        if (!hasExpired(row))
            invitations.append(invitationJson(row));
    }
    return http::json(QJsonObject{{QStringLiteral("invitations"), invitations}});
}

// The admin check comes before the body is read, so someone without that role learns nothing about
// which addresses are already in the team.
QHttpServerResponse InvitationService::create(const QString &teamId, const QHttpServerRequest &request, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    TeamAccess(db, teamId, user.email).requireAdmin(QStringLiteral("Only team admins can invite members"));
    const QJsonObject body = teamRequestBody(request);
    // Only a missing key gets the "required" message. A null or a number turns into empty text and
    // goes on to the address check.
    const QJsonValue emailValue = body.value(QStringLiteral("email"));
    if (emailValue.isUndefined())
        throw TeamError{422, QStringLiteral("Field required: email")};
    const QString email = emailValue.toString().trimmed();
    if (!isEmailAddress(email))
        throw TeamError{422, QStringLiteral("email: not a valid e-mail address: %1").arg(email)};
    // A role that is missing or not text falls back to "member", the lesser of the two. A text
    // that names no known role is refused.
    const QString role = body.value(QStringLiteral("role")).toString(QStringLiteral("member"));
    if (!TeamAccess::isRole(role))
        throw TeamError{422, QStringLiteral("role: must be \"admin\" or \"member\"")};
    // Member rows are looked up in lower case, while the invitation keeps the address as it was
    // typed. That is why the update below lowers the stored address as well.
    if (db.count(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"), {teamId, email.toLower()}) > 0)
        throw TeamError{409, QStringLiteral("%1 is already a member of this team").arg(email)};

    // Revoking the old invitation and storing the new one belong together; otherwise a failed
    // insert could leave the person with no working link at all.
    Transaction tx(db);
    // A new invitation to the same address replaces the one sent before: only the last link works.
    db.update(QStringLiteral("invitations"), QJsonObject{{QStringLiteral("status"), QStringLiteral("revoked")}},
              QStringLiteral("team_id = ? AND lower(email) = ? AND status = 'pending'"), {teamId, email.toLower()});
    const QString token = newInviteToken();
    // No status is given here, yet list, revoke and usableInvitation count on a new row reading
    // "pending".
    const QJsonObject row = db.insert(QStringLiteral("invitations"), QJsonObject{
        {QStringLiteral("team_id"), teamId}, {QStringLiteral("email"), email}, {QStringLiteral("role"), role},
        {QStringLiteral("token"), token}, {QStringLiteral("invited_by"), user.email},
        {QStringLiteral("expires_at"), isoAfter(kLifetimeSeconds)}});
    tx.commit();
    return http::json(QJsonObject{{QStringLiteral("invitation"), invitationJson(row)},
                                  {QStringLiteral("invite_link"), inviteLinkPath(token)},
                                  {QStringLiteral("message"), QStringLiteral("Invitation created")}},
                      201);
}

// The team id is part of the condition, so an admin cannot revoke another team's invitation by its
// id. Used, revoked and unknown invitations all match no row and answer 404. One that has expired
// but is still pending can be revoked.
QHttpServerResponse InvitationService::revoke(const QString &teamId, const QString &invitationId, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    TeamAccess(db, teamId, user.email).requireAdmin(QStringLiteral("Only team admins can revoke invitations"));
    const auto rows = db.update(QStringLiteral("invitations"), QJsonObject{{QStringLiteral("status"), QStringLiteral("revoked")}},
                                QStringLiteral("id = ? AND team_id = ? AND status = 'pending'"), {invitationId, teamId});
    if (rows.isEmpty())
        throw TeamError{404, QStringLiteral("Invitation not found")};
    return http::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invitation revoked")}});
}

// Returns the row only if it can still be accepted. A malformed or unknown token gives 404, while
// a known one that no longer works gives 410 with the reason.
QJsonObject InvitationService::usableInvitation(const QString &token)
{
    if (!isInviteToken(token))
        throw TeamError{404, QStringLiteral("Invitation not found")};
    const auto row = m_context.database->selectOne(QStringLiteral("invitations"), QStringLiteral("token = ?"), {token});
    if (!row)
        throw TeamError{404, QStringLiteral("Invitation not found")};
    const QString status = row->value(QStringLiteral("status")).toString();
    // The status is looked at before the expiry time, so an invitation that was used and has since
    // run out is still reported as used. Any status other than accepted or pending is reported as
    // revoked.
    if (status == QLatin1String("accepted"))
        throw TeamError{410, QStringLiteral("This invitation has already been used")};
    if (status != QLatin1String("pending"))
        throw TeamError{410, QStringLiteral("This invitation has been revoked")};
    if (hasExpired(*row))
        throw TeamError{410, QStringLiteral("This invitation has expired")};
    return *row;
}

QHttpServerResponse InvitationService::lookup(const QString &token)
{
    const QJsonObject row = usableInvitation(token);
    const auto team = m_context.database->selectOne(QStringLiteral("teams"), QStringLiteral("id = ?"),
                                                    {row.value(QStringLiteral("team_id")).toString()});
    // An invitation whose team no longer exists gets the same answer as an unknown token.
    if (!team)
        throw TeamError{404, QStringLiteral("Invitation not found")};
    // Only what the invitee needs to decide: no member list, no company details, no token.
    return http::json(QJsonObject{
        {QStringLiteral("invitation"), QJsonObject{{QStringLiteral("email"), row.value(QStringLiteral("email"))},
                                                   {QStringLiteral("role"), row.value(QStringLiteral("role"))},
                                                   {QStringLiteral("expires_at"), row.value(QStringLiteral("expires_at"))}}},
        {QStringLiteral("team"), QJsonObject{{QStringLiteral("id"), team->value(QStringLiteral("id"))},
                                             {QStringLiteral("name"), team->value(QStringLiteral("name"))}}}});
}

// The transaction opens before the invitation is read, so the check and the writes that rest on it
// form one unit. A throw on the way leaves before commit.
QHttpServerResponse InvitationService::accept(const QString &token, const BackendUser &user)
{
    SandboxDatabase &db = *m_context.database;
    Transaction tx(db);
    const QJsonObject row = usableInvitation(token);
    // Holding the link is not enough: the signed-in address must be the invited one. Case is
    // ignored because create stores the address as typed.
    if (row.value(QStringLiteral("email")).toString().compare(user.email, Qt::CaseInsensitive) != 0)
        throw TeamError{403, QStringLiteral("This invitation was sent to a different email address")};
    const QString teamId = row.value(QStringLiteral("team_id")).toString();
    const auto team = db.selectOne(QStringLiteral("teams"), QStringLiteral("id = ?"), {teamId});
    if (!team)
        throw TeamError{404, QStringLiteral("Invitation not found")};
    // Someone who joined by another way in the meantime keeps their present role: an admin who
    // accepts a "member" invitation stays an admin. The invitation is used up all the same.
    if (db.count(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"), {teamId, user.email}) == 0) {
        db.insert(QStringLiteral("team_members"), QJsonObject{{QStringLiteral("team_id"), teamId},
                                                              {QStringLiteral("user_id"), user.email},
                                                              {QStringLiteral("role"), row.value(QStringLiteral("role"))}});
    }
    // From here on usableInvitation answers 410 for this token, which makes the link work once.
    db.update(QStringLiteral("invitations"),
              QJsonObject{{QStringLiteral("status"), QStringLiteral("accepted")}, {QStringLiteral("accepted_at"), SandboxDatabase::nowIso()}},
              QStringLiteral("id = ?"), {row.value(QStringLiteral("id")).toString()});
    tx.commit();
    const QString name = team->value(QStringLiteral("name")).toString();
    return http::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("You have joined %1").arg(name)},
                                  {QStringLiteral("team_id"), teamId}});
}

// A malformed token gives the page neither token nor team name, while a well-formed but unknown
// one is passed on with an empty name. Status and expiry are not looked at here, so a used
// invitation still shows its team; lookup and accept report the state.
QHttpServerResponse InvitationService::landingPage(const QString &token)
{
    if (!isInviteToken(token))
        return inviteLandingPage({}, {});
    const auto row = m_context.database->selectOne(QStringLiteral("invitations"), QStringLiteral("token = ?"), {token});
    QString teamName;
    if (row) {
        if (const auto team = m_context.database->selectOne(QStringLiteral("teams"), QStringLiteral("id = ?"),
                                                            {row->value(QStringLiteral("team_id")).toString()}))
            teamName = team->value(QStringLiteral("name")).toString();
    }
    return inviteLandingPage(token, teamName);
}

// Lets a test run an invitation out without waiting. The control header is compared before the
// body is read, and a body that is no JSON object leaves the token empty for the check that
// follows.
QHttpServerResponse InvitationService::expire(const QHttpServerRequest &request)
{
    if (http::header(request, "x-sandbox-control") != m_context.controlToken.toUtf8())
        return http::detailError(403, QStringLiteral("Forbidden: missing or wrong X-Sandbox-Control header"));
    const auto body = http::jsonObjectBody(request);
    const QString token = body ? body->value(QStringLiteral("token")).toString() : QString();
    if (!isInviteToken(token))
        return http::detailError(400, QStringLiteral("\"token\" must be an invitation token"));
    // Moves the expiry one minute into the past: at 12:00:00 it becomes 11:59:00, so hasExpired is
    // true at once. The status stays as it was, so a pending invitation now answers as expired and
    // a used one still as used.
    const auto rows = m_context.database->update(QStringLiteral("invitations"),
                                                 QJsonObject{{QStringLiteral("expires_at"), isoAfter(-60)}},
                                                 QStringLiteral("token = ?"), {token});
    if (rows.isEmpty())
        return http::detailError(404, QStringLiteral("Invitation not found"));
    return http::json(QJsonObject{{QStringLiteral("expired"), 1}});
}

} // namespace tarvexa::sandbox
