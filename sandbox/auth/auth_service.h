#pragma once

#include "auth/auth_store.h"
#include "core/sandbox_context.h"

#include <QHttpServerResponse>
#include <QJsonObject>

class QHttpServerRequest;

namespace tarvexa::sandbox {

// The stand-in Supabase Auth (GoTrue) under /auth/v1, protocols.md section 1: sign-up, the
// password / refresh_token / pkce grants, user, logout, settings, and OAuth through /authorize
// with a local consent page playing Google and Microsoft ("azure").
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

    // OAuth: /authorize → consent page (the fake provider) → decision → 302 to redirect_to.
    QHttpServerResponse authorize(const QHttpServerRequest &request);
    QHttpServerResponse consentPage(const QHttpServerRequest &request, const QString &provider);
    QHttpServerResponse consentDecision(const QHttpServerRequest &request, const QString &provider);

    // Checks the bearer of /user and /logout; on success `userRow` and `sessionId` are set.
    std::optional<QHttpServerResponse> requireUser(const QHttpServerRequest &request, QJsonObject *userRow,
                                                   QString *sessionId);
    QString allowedRedirect(const QString &redirectTo) const;

    SandboxContext &m_context;
    AuthStore m_store;
};

} // namespace tarvexa::sandbox
