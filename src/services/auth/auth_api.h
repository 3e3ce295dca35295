#pragma once

#include "net/reply_reader.h"

#include <QJsonObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace tarvexa {

// The auth service's wire calls (/auth/v1), stateless. Every call carries the project key as
// `apikey` and the API version that selects the current error shape; token calls send the
// project key as bearer, user calls the user's token. Failures throw ServiceError with the
// service's message and code.
class AuthApi
{
public:
    // The service's answers are small; anything near this size is not the service.
    static constexpr qint64 kMaxResponseBytes = 1024 * 1024;

    AuthApi(const QString &serviceUrl, const QString &anonKey, QNetworkAccessManager *network);

    // The answer as it came: a session, or a bare user when confirmation is required.
    QCoro::Task<QJsonObject> signUp(QString email, QString password, QString redirectTo);
    QCoro::Task<QJsonObject> signInWithPassword(QString email, QString password);
    QCoro::Task<QJsonObject> refresh(QString refreshToken);
    QCoro::Task<QJsonObject> exchangeCode(QString authCode, QString codeVerifier);
    QCoro::Task<QJsonObject> user(QString accessToken);
    // The service's "not signed in anyway" answers (401, 403, 404) count as success.
    QCoro::Task<void> logout(QString accessToken, QString scope = QStringLiteral("global"));

    void setReplyLimits(const net::ReplyLimits &limits) { m_limits = limits; }

private:
    QCoro::Task<net::HttpResponse> call(QByteArray method, QString path, QString query,
                                   std::optional<QJsonObject> body, QString bearer);
    QCoro::Task<QJsonObject> tokenGrant(QString grantType, QJsonObject body);

    QString m_serviceUrl;
    QString m_anonKey;
    QNetworkAccessManager *m_network;
    net::ReplyLimits m_limits{kMaxResponseBytes, net::ReplyLimits::kDefaultTransferTimeout};
};

} // namespace tarvexa
