#pragma once

#include "services/backend/account_records.h"

#include <QJsonValue>
#include <QCoro/QCoroTask>

#include <optional>

namespace tarvexa {

class BackendClient;

// The backend's account endpoints (/auth/*): status, logout, provider tokens, the mail server
// of password accounts and the first-run form.
class AccountApi
{
public:
    explicit AccountApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<AuthStatus> status();
    QCoro::Task<QJsonValue> logout();
    QCoro::Task<TokenHandover> storeProviderTokens(QString providerToken,
                                                   std::optional<QString> providerRefreshToken);
    QCoro::Task<ProviderStatus> providerStatus();
    QCoro::Task<SmtpTestResult> testSmtp(MailServerCredentials credentials);
    QCoro::Task<SmtpConnectResult> connectSmtp(MailServerCredentials credentials);
    QCoro::Task<QJsonValue> defaults();
    QCoro::Task<QJsonValue> completeInitialForm(InitialFormChoices choices = {});
    QCoro::Task<QJsonValue> completeOnboarding();

private:
    BackendClient &m_client;
};

} // namespace tarvexa
