#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox {

class SandboxDatabase;

// A refused team call: answered with `status` and {"detail": detail}.
struct TeamError
{
    int status;
    QString detail;
};

// Who the caller is in a team. Every team endpoint goes through here first, so a call on a
// team one is not in, or an administrative call by a plain member, never reaches the data.
class TeamAccess
{
public:
    TeamAccess(SandboxDatabase &db, const QString &teamId, const QString &caller);

    // Throws 404 when the team does not exist, 403 when the caller is not a member.
    const QJsonObject &requireMember();
    // As requireMember(), and 403 with `what` ("Only team admins can …") for a member.
    const QJsonObject &requireAdmin(const QString &what);

    QJsonObject team() const { return m_team; }
    QString role() const { return m_membership.value(QStringLiteral("role")).toString(); }
    // How many admins the team has.
    qint64 adminCount() const;

    static bool isRole(const QString &role);

private:
    SandboxDatabase &m_db;
    QString m_teamId;
    QString m_caller;
    QJsonObject m_team;
    QJsonObject m_membership;
};

} // namespace tarvexa::sandbox
