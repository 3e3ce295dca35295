#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>
#include <QJsonObject>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// The backend's account endpoints: /auth/status, /auth/logout, provider tokens and
// status, the IMAP/SMTP test and connect, the first-run form and onboarding, the heartbeat.
class BackendAuthService : public SandboxModule
{
public:
    explicit BackendAuthService(SandboxContext &context);
    void install(QHttpServer &server) override;

    // What /auth/smtp/test answers for these settings: {success, imap_ok, smtp_ok, errors}.
    static QJsonObject testMailServer(const QJsonObject &settings);

private:
    QHttpServerResponse status(const QHttpServerRequest &request);
    QHttpServerResponse storeProviderTokens(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse providerStatus(const BackendUser &user);
    QHttpServerResponse smtpTest(const QHttpServerRequest &request);
    QHttpServerResponse smtpConnect(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse completeInitialForm(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse completeOnboarding(const BackendUser &user);
    QHttpServerResponse heartbeat(const QHttpServerRequest &request, const BackendUser &user);

    QJsonObject ensureUserRow(const BackendUser &user);
    void updateUser(const QString &email, const QJsonObject &changes);

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
