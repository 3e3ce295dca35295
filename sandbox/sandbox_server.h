#pragma once

#include "core/sandbox_context.h"
#include "sandbox_options.h"

#include <QHttpServer>
#include <QJsonObject>
#include <QObject>

#include <memory>
#include <vector>

namespace tarvexa::sandbox {

class ChangeFeed;
class JwtCodec;
class SandboxDatabase;
class TokenClock;
class TrafficShaper;
class WebSocketRoutes;

// The whole stand-in: one QHttpServer on 127.0.0.1 with every service module installed on it,
// sharing one SandboxContext (database, JWT codec, change feed, secrets, switches).
class SandboxServer : public QObject
{
    Q_OBJECT
public:
    explicit SandboxServer(QObject *parent = nullptr);
    ~SandboxServer() override;

    // Creates the data dir and its secrets, opens the database and applies the seed (only on a
    // data dir that has no demo user yet). False with one line in `error`.
    bool prepare(const SandboxOptions &options, QString *error);

    // Installs the modules and listens on 127.0.0.1:port (0 = a free port). False with one line
    // in `error` when the port is taken.
    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_port; }

    // The one configuration line printed on stdout.
    QJsonObject configJson() const;

    SandboxContext &context() { return m_context; }
    QHttpServer &httpServer() { return m_server; }

private:
    bool seed(const SandboxOptions &options, QString *error);
    bool seedSecondDemoUser(QString *error);
    void installModules();

    QHttpServer m_server;
    std::unique_ptr<SandboxDatabase> m_database;
    std::unique_ptr<TokenClock> m_tokenClock;
    std::unique_ptr<JwtCodec> m_jwt;
    std::unique_ptr<ChangeFeed> m_changeFeed;
    std::unique_ptr<WebSocketRoutes> m_webSockets;
    std::unique_ptr<TrafficShaper> m_traffic;
    std::vector<std::unique_ptr<SandboxModule>> m_modules;
    SandboxContext m_context;
    quint16 m_port = 0;
};

} // namespace tarvexa::sandbox
