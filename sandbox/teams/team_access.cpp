/*
 * Establishes a caller's place in a team and turns a missing one into a thrown TeamError. The
 * require calls load the team and membership rows into the object, so role() and team() stay empty
 * until one of them has succeeded.
 */
#include "teams/team_access.h"

#include "core/sandbox_database.h"

namespace tarvexa::sandbox {

TeamAccess::TeamAccess(SandboxDatabase &db, const QString &teamId, const QString &caller)
    : m_db(db), m_teamId(teamId), m_caller(caller)
{
}

const QJsonObject &TeamAccess::requireMember()
{
    // The team is looked up before the membership, so an unknown id gives 404 and not the 403 of a
    // non-member.
    const auto team = m_db.selectOne(QStringLiteral("teams"), QStringLiteral("id = ?"), {m_teamId});
    if (!team)
        throw TeamError{404, QStringLiteral("Team not found")};
    const auto membership = m_db.selectOne(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"),
                                           {m_teamId, m_caller});
    if (!membership)
        throw TeamError{403, QStringLiteral("You are not a member of this team")};
    m_team = *team;
    m_membership = *membership;
    return m_team;
}

const QJsonObject &TeamAccess::requireAdmin(const QString &what)
{
    requireMember();
    if (role() != QLatin1String("admin"))
        throw TeamError{403, what};
    return m_team;
}

qint64 TeamAccess::adminCount() const
{
    // Counted in the database at each call, so it reflects role changes made since the rows were
    // loaded.
    return m_db.count(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND role = 'admin'"), {m_teamId});
}

bool TeamAccess::isRole(const QString &role)
{
    return role == QLatin1String("admin") || role == QLatin1String("member");
}

} // namespace tarvexa::sandbox
