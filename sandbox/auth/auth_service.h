#pragma once

#include "auth/auth_store.h"
#include "core/sandbox_context.h"

#include <QHttpServerResponse>
#include <QJsonObject>

class QHttpServerRequest;

namespace tarvexa::sandbox {

// The stand-in Supabase Auth (GoTrue) REST API under /auth/v1: sign-up, the
// password / refresh_token / pkce grants, user, logout and settings. The browser side of OAuth
// (/authorize and the fake providers) is OAuthService.
class AuthService : public SandboxModule
{
public:
    explicit AuthService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse signup(const QHttpServerRequest &request);
    QHttpServerResponse token(const QHttpServerRequest &request);
    QHttpServerResponse passwordGrant(const QHttpServerRequest &request, const QJsonObject &body);
    QHttpServerResponse refreshGrant(const QHttpServerRequest &request, const QJsonObject &body);
    QHttpServerResponse pkceGrant(const QHttpServerRequest &request, const QJsonObject &body);
    QHttpServerResponse user(const QHttpServerRequest &request);
    QHttpServerResponse logout(const QHttpServerRequest &request);
    QHttpServerResponse settings(const QHttpServerRequest &request);

    // Checks the bearer of /user and /logout; on success `userRow` and `sessionId` are set.
    std::optional<QHttpServerResponse> requireUser(const QHttpServerRequest &request, QJsonObject *userRow,
                                                   QString *sessionId);

    SandboxContext &m_context;
    AuthStore m_store;
};

} // namespace tarvexa::sandbox
