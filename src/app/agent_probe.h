#pragma once

#include "core/app_config.h"
#include "services/agent/function_declaration.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarvexa {

class AuthClient;
class BackendClient;
class SessionStore;

// The chat agent's two services reached from the console (`tarvexa tools`, the doctor) the way
// the chat panel reaches them: the user's session (signed in with a password when one is given,
// else the one the program keeps), the user id from the backend's status, then the tool service
// and the model.
class AgentProbe
{
public:
    // email empty: use the session the program has stored.
    AgentProbe(AppConfig config, QString email, QString password);
    ~AgentProbe();

    // The signed-in user's id; none when there is no session. Throws on a failed sign-in or
    // status call.
    QCoro::Task<std::optional<QString>> userId();
    // The declarations the model would see; throws std::runtime_error with the reason the tool
    // service gave none.
    QCoro::Task<QList<agent::FunctionDeclaration>> tools(QString userId);
    // One short exchange with the model; its answer text. Throws agent::ModelError.
    QCoro::Task<QString> modelExchange(QString apiKey);

private:
    AppConfig m_config;
    QString m_email;
    QString m_password;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<BackendClient> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace tarvexa
