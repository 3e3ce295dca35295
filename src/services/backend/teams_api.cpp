/*
 * Maps team, member and invitation operations to requests under /teams and returns the client's
 * answers unread. Three helpers build the paths and encode the ids, so callers pass them raw.
 * Calls made by a team member name the team, while invitation and acceptInvitation know only a
 * token, which must pass isInviteToken before a request is built. All requests go through strict,
 * each with its own failure text.
 */
#include "services/backend/teams_api.h"

#include "services/backend/backend_client.h"
#include "services/backend/invite_token.h"
#include "services/backend/service_error.h"

namespace tarvexa {

namespace {

// Encodes the team id only. What comes in rest must start with a slash and already have its ids
// encoded, or an id holding "/" would add a path level.
QString teamPath(const QString &teamId, const QString &rest = {})
{
    return QStringLiteral("/teams/") + net::encodeSegment(teamId) + rest;
}

// Encodes just the member id, since teamPath sees to the team id: "t1" and "m1" give
// "/teams/t1/members/m1".
QString memberPath(const QString &teamId, const QString &memberId)
{
    return teamPath(teamId, QStringLiteral("/members/") + net::encodeSegment(memberId));
}

// Throws before any request is made when the token has the wrong form, for example one of 15
// characters. That error has status 0 and no code, and its text is the one the caller also gives
// to strict for a refused request.
QString invitePath(const QString &token, const QString &rest, const QString &fallback)
{
    if (!isInviteToken(token))
        throw ServiceError(fallback);
    return QStringLiteral("/teams/invite/") + net::encodeSegment(token) + rest;
}

} // namespace

QCoro::Task<QJsonValue> TeamsApi::list()
{
    co_return co_await m_client.strict(BackendRequest::get(QStringLiteral("/teams")),
                                       QStringLiteral("Failed to fetch teams"));
}

QCoro::Task<QJsonValue> TeamsApi::create(QJsonObject team)
{
    co_return co_await m_client.strict(BackendRequest::post(QStringLiteral("/teams"), team),
                                       QStringLiteral("Failed to create team"));
}

QCoro::Task<QJsonValue> TeamsApi::get(QString teamId)
{
    co_return co_await m_client.strict(BackendRequest::get(teamPath(teamId)),
                                       QStringLiteral("Failed to fetch team"));
}

QCoro::Task<QJsonValue> TeamsApi::update(QString teamId, QJsonObject changes)
{
    // Sent as PATCH with the caller's object unchanged, so what it should alter is decided
    // entirely by the keys put in there.
    co_return co_await m_client.strict(BackendRequest::patch(teamPath(teamId), changes),
                                       QStringLiteral("Failed to update team"));
}

QCoro::Task<QJsonValue> TeamsApi::remove(QString teamId)
{
    co_return co_await m_client.strict(BackendRequest::remove(teamPath(teamId)),
                                       QStringLiteral("Failed to delete team"));
}

QCoro::Task<QJsonValue> TeamsApi::members(QString teamId)
{
    co_return co_await m_client.strict(BackendRequest::get(teamPath(teamId, QStringLiteral("/members"))),
                                       QStringLiteral("Failed to fetch team members"));
}

QCoro::Task<QJsonValue> TeamsApi::updateMemberRole(QString teamId, QString memberId, QString role)
{
    // The team and member are named by the path, so the body holds the role alone.
    const QJsonObject body{{QLatin1String("role"), role}};
    co_return co_await m_client.strict(BackendRequest::patch(memberPath(teamId, memberId), body),
                                       QStringLiteral("Failed to update member role"));
}

QCoro::Task<QJsonValue> TeamsApi::removeMember(QString teamId, QString memberId)
{
    co_return co_await m_client.strict(BackendRequest::remove(memberPath(teamId, memberId)),
                                       QStringLiteral("Failed to remove member"));
}

QCoro::Task<QJsonValue> TeamsApi::invitations(QString teamId)
{
    co_return co_await m_client.strict(BackendRequest::get(teamPath(teamId, QStringLiteral("/invitations"))),
                                       QStringLiteral("Failed to fetch invitations"));
}

QCoro::Task<QJsonValue> TeamsApi::invite(QString teamId, QString email, QString role)
{
    // The address travels in the body and so stays out of the path; both values are sent as given.
    const QJsonObject body{{QLatin1String("email"), email}, {QLatin1String("role"), role}};
    co_return co_await m_client.strict(
        BackendRequest::post(teamPath(teamId, QStringLiteral("/invitations")), body),
        QStringLiteral("Failed to create invitation"));
}

QCoro::Task<QJsonValue> TeamsApi::revokeInvitation(QString teamId, QString invitationId)
{
    // This is the invitation's id within the team, not its token, so it is encoded like other ids
    // and not put through isInviteToken.
    co_return co_await m_client.strict(
        BackendRequest::remove(teamPath(teamId, QStringLiteral("/invitations/") + net::encodeSegment(invitationId))),
        QStringLiteral("Failed to revoke invitation"));
}

QCoro::Task<QJsonValue> TeamsApi::invitation(QString token)
{
    const QString fallback = QStringLiteral("Invalid invitation");
    // A malformed token throws inside the coroutine, so the caller meets the error when awaiting
    // the task, just like a failed request.
    const QString path = invitePath(token, {}, fallback);
    co_return co_await m_client.strict(BackendRequest::get(path), fallback);
}

QCoro::Task<QJsonValue> TeamsApi::acceptInvitation(QString token)
{
    const QString fallback = QStringLiteral("Failed to accept invitation");
    const QString path = invitePath(token, QStringLiteral("/accept"), fallback);
    // Posts without a body: the token in the path is all this request carries.
    co_return co_await m_client.strict(BackendRequest::post(path), fallback);
}

} // namespace tarvexa
