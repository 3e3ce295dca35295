/*
 * Signs in, looks up the user id and tries the tool service and the model, without the chat panel.
 * The constructor builds a chain in which the backend client uses the auth client and that uses
 * the session store. userId comes first, as it signs in when a password is used and yields the id
 * that tools takes; modelExchange needs only an API key. The methods are coroutines that use
 * members, so the probe must outlive their tasks.
 */
#include "app/agent_probe.h"

#include "core/app_identity.h"
#include "services/agent/gemini_chat.h"
#include "services/agent/mcp_connection.h"
#include "services/auth/auth_client.h"
#include "services/auth/keychain_session_store.h"
#include "services/auth/memory_session_store.h"
#include "services/auth/project_ref.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"

#include <QNetworkAccessManager>

#include <stdexcept>

namespace tarvexa {

AgentProbe::AgentProbe(AppConfig config, QString email, QString password)
    : m_config(std::move(config))
    , m_email(std::move(email))
    , m_password(std::move(password))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    if (m_email.isEmpty()) {
        m_store = std::make_unique<KeychainSessionStore>(QString::fromLatin1(identity::bundleId),
                                                         sessionStorageKey(m_config.authServiceUrl));
    } else {
        // A password sign-in keeps its session in memory, so it does not replace the one the
        // program has stored in the keychain.
        m_store = std::make_unique<MemorySessionStore>();
    }
    // Each client holds a raw pointer to the object made before it. The members are declared in
    // the same order, so they are destroyed in reverse and no pointer outlives its target.
    m_auth = std::make_unique<AuthClient>(m_config.authServiceUrl, m_config.authServiceAnonKey, m_store.get());
    m_backend = std::make_unique<BackendClient>(m_config.backendBaseUrl, m_auth.get());
}

// Defined here because the header only forward-declares the types the unique_ptrs must delete.
AgentProbe::~AgentProbe() = default;

QCoro::Task<std::optional<QString>> AgentProbe::userId()
{
    if (!m_email.isEmpty()) {
        co_await m_auth->signInWithEmail(m_email, m_password);
    } else {
        const std::optional<AuthSession> session = co_await m_auth->getSession();
        if (!session)
            co_return std::nullopt;
    }
    AccountApi account(*m_backend);
    const AuthStatus status = co_await account.status();
    // A stored session alone is not enough: the backend must accept it and name a user, else the
    // result is empty as with no session.
    if (!status.authenticated || status.userId.isEmpty())
        co_return std::nullopt;
    co_return std::optional<QString>(status.userId);
}

QCoro::Task<QList<agent::FunctionDeclaration>> AgentProbe::tools(QString userId)
{
    agent::McpConnection connection(*m_backend, userId);
    const QList<agent::FunctionDeclaration> declarations = co_await connection.connect();
    connection.close();
    // A failed connection is reported through lastError, so it is turned into an exception here;
    // otherwise the caller could take it for a service without tools.
    if (!connection.lastError().isEmpty())
        throw std::runtime_error(connection.lastError().toStdString());
    co_return declarations;
}

QCoro::Task<QString> AgentProbe::modelExchange(QString apiKey)
{
    agent::ModelSettings settings;
    settings.baseUrl = m_config.chatModelBaseUrl;
    settings.apiKey = apiKey;
    agent::GeminiChat chat(*m_network, settings, QString(), {});
    const agent::ModelAnswer answer = co_await chat.sendMessage(QStringLiteral("Reply with the word OK."));
    co_return QString(answer.text);
}

} // namespace tarvexa
