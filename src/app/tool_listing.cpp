/*
 * Checks the settings, asks an AgentProbe for the user and then for that user's tools, and hands
 * the declarations to m_out as indented JSON. A missing setting, a missing user and an exception
 * each end in one m_err line and status 1, so m_out gets nothing until both lookups have
 * succeeded.
 */
#include "app/tool_listing.h"

#include "app/agent_probe.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace tarvexa {

ToolListing::ToolListing(AppConfig config, QString signInEmail, QString password, Printer out, Printer err)
    : m_config(std::move(config))
    , m_email(std::move(signInEmail))
    , m_password(std::move(password))
    , m_out(std::move(out))
    , m_err(std::move(err))
{
}

QCoro::Task<int> ToolListing::run()
{
    // Tested before the probe is made, so a missing setting is named as such instead of surfacing
    // as a failed request.
    if (m_config.backendBaseUrl.isEmpty() || m_config.authServiceUrl.isEmpty()
        || m_config.authServiceAnonKey.isEmpty()) {
        m_err(QStringLiteral("tarvexa: backend_base_url, auth_service_url and auth_service_anon_key must all be set"));
        co_return 1;
    }
    AgentProbe probe(m_config, m_email, m_password);
    QString failure;
    try {
        const std::optional<QString> userId = co_await probe.userId();
        if (!userId) {
            m_err(QStringLiteral("tarvexa: not signed in; sign in with the program or pass --sign-in EMAIL"));
            co_return 1;
        }
        const QList<agent::FunctionDeclaration> tools = co_await probe.tools(*userId);
        m_out(QString::fromUtf8(QJsonDocument(agent::declarationsToJson(tools)).toJson(QJsonDocument::Indented)));
        co_return 0;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // simplified() folds line breaks and runs of spaces, so an error text of several lines still
    // prints as one.
    m_err(QStringLiteral("tarvexa: ") + failure.simplified());
    co_return 1;
}

} // namespace tarvexa
