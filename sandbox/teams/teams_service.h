#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>
#include <QJsonObject>

#include <functional>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// The backend's team endpoints: /teams, /teams/{id}, its members and their roles. Every call
// needs a session and checks the caller's place in the team (403 with `detail` otherwise).
class TeamsService : public SandboxModule
{
public:
    explicit TeamsService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse list(const BackendUser &user);
    QHttpServerResponse create(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse team(const QString &teamId, const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse members(const QString &teamId, const BackendUser &user);
    QHttpServerResponse member(const QString &teamId, const QString &memberId, const QHttpServerRequest &request,
                               const BackendUser &user);
    QHttpServerResponse removeMember(const QString &teamId, const QString &memberId, const BackendUser &user);

    SandboxContext &m_context;
};

// Runs a team handler: a TeamError becomes its status with {"detail"}, anything else a 500.
QHttpServerResponse answerTeamCall(const std::function<QHttpServerResponse()> &handler);
// The request's JSON object body, or a 422 TeamError.
QJsonObject teamRequestBody(const QHttpServerRequest &request);

} // namespace tarvexa::sandbox
