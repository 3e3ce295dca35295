#pragma once

#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct SandboxContext;

// The caller of a backend endpoint: a valid user access token with an e-mail address.
struct BackendUser
{
    QString authUserId;
    QString email;        // the backend's user_id
    QString provider;     // app_metadata.provider ("email", "google", "azure")
    QJsonObject claims;
};

// nullopt when the bearer is missing, invalid, expired or carries no e-mail.
std::optional<BackendUser> backendUser(const QHttpServerRequest &request, const SandboxContext &context);

// 401 {"detail":"Not authenticated"}
QHttpServerResponse notAuthenticated();

using BackendHandler = std::function<QHttpServerResponse(const QHttpServerRequest &, const BackendUser &)>;
// Wraps a handler: checks the bearer (401 otherwise) and answers an exception with
// 500 {"detail": …} instead of dropping the connection.
std::function<QHttpServerResponse(const QHttpServerRequest &)> authenticated(SandboxContext &context, BackendHandler handler);

} // namespace tarvexa::sandbox
