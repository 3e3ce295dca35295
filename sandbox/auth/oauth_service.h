#pragma once

#include "auth/auth_store.h"
#include "core/sandbox_context.h"

#include <QHttpServerResponse>

class QHttpServerRequest;

namespace tarvexa::sandbox {

// The browser side of GoTrue's OAuth flow: GET /auth/v1/authorize sends the browser to a
// local consent page that plays Google ("google") or Microsoft ("azure"); the decision ends with
// a 302 to redirect_to carrying ?code= (PKCE, exchanged at /token?grant_type=pkce) or the
// session in the fragment (implicit flow).
class OAuthService : public SandboxModule
{
public:
    explicit OAuthService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse authorize(const QHttpServerRequest &request);
    QHttpServerResponse consentPage(const QHttpServerRequest &request, const QString &provider);
    QHttpServerResponse consentDecision(const QHttpServerRequest &request, const QString &provider);
    // redirect_to when it passes the check (loopback IP literal or the sandbox's origin), else the
    // sandbox's base URL, like GoTrue's silent Site-URL fallback.
    QString allowedRedirect(const QString &redirectTo) const;

    SandboxContext &m_context;
    AuthStore m_store;
};

} // namespace tarvexa::sandbox
