#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>
#include <QJsonObject>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// Invitations to a team: created and revoked by the team's admins, looked up by token without
// a session, accepted once, before they expire, by the invited address (any letter case). Also
// the https page an invitation link opens, which hands the token to the desktop program.
class InvitationService : public SandboxModule
{
public:
    explicit InvitationService(SandboxContext &context);
    void install(QHttpServer &server) override;

    static constexpr qint64 kLifetimeSeconds = 7 * 24 * 3600;

private:
    QHttpServerResponse list(const QString &teamId, const BackendUser &user);
    QHttpServerResponse create(const QString &teamId, const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse revoke(const QString &teamId, const QString &invitationId, const BackendUser &user);
    QHttpServerResponse lookup(const QString &token);
    QHttpServerResponse accept(const QString &token, const BackendUser &user);
    QHttpServerResponse landingPage(const QString &token);
    QHttpServerResponse expire(const QHttpServerRequest &request);

    // The invitation of a token that may still be used; 404/410 TeamError otherwise.
    QJsonObject usableInvitation(const QString &token);

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
