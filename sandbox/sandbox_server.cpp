/*
 * Builds the local server in two steps and owns the objects its modules share. prepare() readies
 * the data dir and secrets, opens the database, fills m_context with pointers to the owned objects
 * and seeds the demo users. listen() then creates the modules from that context, installs their
 * routes and binds the port. prepare() has to succeed first, because the modules receive the
 * database, codec and change feed through m_context. A step that fails returns false with a line
 * in `error`.
 */
#include "sandbox_server.h"

#include "agent/chat_model_service.h"
#include "agent/mcp_server.h"
#include "agent/user_state_service.h"
#include "auth/auth_service.h"
#include "autopilot/autopilot_service.h"
#include "autopilot/integration_list.h"
#include "auth/oauth_service.h"
#include "backend/backend_auth_service.h"
#include "backend/backend_mail_service.h"
#include "sharedboards/shared_board_mail.h"
#include "sharedboards/shared_board_service.h"
#include "search/search_service.h"
#include "control/control_service.h"
#include "core/change_feed.h"
#include "core/http_util.h"
#include "core/jwt_codec.h"
#include "core/token_clock.h"
#include "core/sandbox_database.h"
#include "core/sandbox_secrets.h"
#include "core/traffic_shaper.h"
#include "core/web_socket_routes.h"
#include "mail/mail_delivery_service.h"
#include "onboarding/first_sync_service.h"
#include "realtime/realtime_module.h"
#include "rest/table_rest_module.h"
#include "seed/suggestion_seeder.h"
#include "sync/sync_service.h"
#include "teams/invitation_service.h"
#include "teams/teams_service.h"
#include "usage/usage_seeder.h"
#include "usage/usage_service.h"

#include <QDir>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpServer>

namespace tarvexa::sandbox {

namespace {
const QString kDemoEmail = QStringLiteral("demo@tarvexa.test");
const QString kSecondDemoEmail = QStringLiteral("teammate@tarvexa.test");
constexpr int kSecondDemoEmailCount = 40;
const QString kDatabaseFile = QStringLiteral("sandbox.sqlite");
} // namespace

// The shaper exists from construction on, so prepare() can set its latency and listen() can get
// its TCP server from it.
SandboxServer::SandboxServer(QObject *parent) : QObject(parent), m_traffic(std::make_unique<TrafficShaper>())
{
    m_context.traffic = m_traffic.get();
}

SandboxServer::~SandboxServer()
{
    // Modules go first because they were built on m_context, whose raw pointers lead to the
    // objects freed after them. The change feed holds the database pointer and so goes before the
    // database. The codec and its clock follow in reverse order of declaration, which again frees
    // the user before what it uses.
    m_modules.clear();
    m_changeFeed.reset();
    m_database.reset();
}

bool SandboxServer::prepare(const SandboxOptions &options, QString *error)
{
    // Made absolute so that the path kept in m_context does not depend on a later change of
    // working directory.
    const QString dataDir = QDir(options.dataDir).absolutePath();
    if (!QDir().mkpath(dataDir)) {
        *error = QStringLiteral("cannot create data directory %1").arg(dataDir);
        return false;
    }
    // mkpath() also succeeds for a directory that already exists, which says nothing about write
    // access, so that is checked separately.
    const QFileInfo dirInfo(dataDir);
    if (!dirInfo.isDir() || !dirInfo.isWritable()) {
        *error = QStringLiteral("data directory %1 is not writable").arg(dataDir);
        return false;
    }
    const auto secrets = SandboxSecrets::loadOrCreate(dataDir, error);
    if (!secrets)
        return false;

    m_context.dataDir = dataDir;
    m_context.anonKey = secrets->anonKey;
    m_context.jwtSecret = secrets->jwtSecret;
    m_context.controlToken = secrets->controlToken;
    m_context.demoEmail = kDemoEmail;
    m_context.demoPassword = secrets->demoPassword;
    m_context.secondDemoEmail = kSecondDemoEmail;
    m_context.secondDemoPassword = secrets->secondDemoPassword;
    m_context.chatModelApiKey = secrets->chatModelApiKey;
    // With port 0 this URL ends in `:0` until listen() puts in the port really bound.
    m_context.publicBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(options.port);
    m_traffic->setLatencyMs(options.latencyMs);

    m_database = std::make_unique<SandboxDatabase>(QDir(dataDir).filePath(kDatabaseFile));
    if (!m_database->open(error))
        return false;
    // Each object is created after the one it points at: the clock before the codec, the database
    // before the change feed. m_context only borrows them; the unique_ptrs keep ownership.
    m_tokenClock = std::make_unique<TokenClock>();
    m_jwt = std::make_unique<JwtCodec>(m_context.jwtSecret, m_tokenClock.get());
    m_context.tokenClock = m_tokenClock.get();
    m_changeFeed = std::make_unique<ChangeFeed>(m_database.get());
    m_context.database = m_database.get();
    m_context.jwt = m_jwt.get();
    m_context.changeFeed = m_changeFeed.get();
    // Seeding comes last because createUser() works from m_context, which is complete only now.
    return seed(options, error);
}

bool SandboxServer::seed(const SandboxOptions &options, QString *error)
{
    // Runs before the check on the first demo user, whose early return would otherwise skip the
    // second one in an existing data dir.
    if (!seedSecondDemoUser(error))
        return false;
    // Only a data dir without the demo user is seeded; an existing one keeps its data.
    if (m_database->count(QStringLiteral("auth_users"), QStringLiteral("email = ?"), {m_context.demoEmail}) > 0)
        return true;
    // A numeric seed goes on as the text of its count, while a word such as "demo" or "empty" is
    // passed unchanged.
    const QString seedArg = options.seedIsCount() ? QString::number(options.seedCount()) : options.seed;
    try {
        // The user is created first, since the seeders after it are given that user's e-mail. An
        // exception from any of them ends in the catch below and becomes a false return.
        ControlService::createUser(m_context, m_context.demoEmail, m_context.demoPassword, seedArg);
        seedUsage(*m_database, m_context.demoEmail);
        seedSuggestions(*m_database, m_context.demoEmail);
        IntegrationList::seed(m_context, m_context.demoEmail);
    } catch (const std::exception &e) {
        *error = QStringLiteral("cannot seed the demo user: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool SandboxServer::seedSecondDemoUser(QString *error)
{
    // Also for a data folder from before there was a second user.
    if (m_database->count(QStringLiteral("auth_users"), QStringLiteral("email = ?"), {m_context.secondDemoEmail}) > 0)
        return true;
    try {
        // The second user gets a fixed 40 e-mails, whatever seed the options ask for.
        ControlService::createUser(m_context, m_context.secondDemoEmail, m_context.secondDemoPassword,
                                   QString::number(kSecondDemoEmailCount));
    } catch (const std::exception &e) {
        *error = QStringLiteral("cannot seed the second demo user: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool SandboxServer::listen(quint16 port, QString *error)
{
    // Routes are in place before the port opens, so the first connection already finds them. Call
    // listen() once per server: each call builds the whole module set and appends it to m_modules.
    installModules();
    // Listen on our own QTcpServer so that a taken port is reported once, by us, and then hand
    // it to the HTTP server (QAbstractHttpServer::bind takes ownership).
    QTcpServer *tcp = m_traffic->createTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        *error = port == 0 ? QStringLiteral("cannot listen on 127.0.0.1: %1").arg(tcp->errorString())
                           : QStringLiteral("port %1 on 127.0.0.1 is already in use").arg(port);
        // The HTTP server has not taken the socket yet, so it is still ours to free; otherwise it
        // would linger as a child of this object.
        delete tcp;
        return false;
    }
    // bind() expects a server that is already listening, hence the order.
    m_server.bind(tcp);
    // For port 0 the system picks a free port, and serverPort() tells which one. configJson()
    // reads the URL set next, so it names the real port only from here on.
    m_port = tcp->serverPort();
    m_context.publicBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    return true;
}

void SandboxServer::installModules()
{
    // Created ahead of the modules because SyncService takes it by reference and the others can
    // reach it through m_context.
    m_webSockets = std::make_unique<WebSocketRoutes>(m_server);
    m_context.webSockets = m_webSockets.get();
    // Ahead of every module's routes, so that the faults reach them all.
    m_traffic->install(m_server);
    // ---- Every service module is installed here, in this order. ----
    // Routes match in installation order; the missing handler answers what none matched.
    m_modules.push_back(std::make_unique<ControlService>(m_context));
    m_modules.push_back(std::make_unique<AuthService>(m_context));
    m_modules.push_back(std::make_unique<OAuthService>(m_context));
    m_modules.push_back(std::make_unique<BackendAuthService>(m_context));
    m_modules.push_back(std::make_unique<BackendMailService>(m_context));
    m_modules.push_back(std::make_unique<InvitationService>(m_context)); // ahead of /teams/{id}
    m_modules.push_back(std::make_unique<TeamsService>(m_context));
    m_modules.push_back(std::make_unique<SharedBoardService>(m_context));
    m_modules.push_back(std::make_unique<SharedBoardMail>(m_context));
    m_modules.push_back(std::make_unique<SearchService>(m_context));
    m_modules.push_back(std::make_unique<TableRestModule>(m_context));
    m_modules.push_back(std::make_unique<RealtimeModule>(m_context));
    auto sync = std::make_unique<SyncService>(m_context, *m_webSockets);
    // The reference is taken before the move empties `sync`. Moving the unique_ptr leaves the
    // service itself in place, so the reference that FirstSyncService receives stays valid even
    // when the vector grows.
    SyncService &syncProgress = *sync;
    m_modules.push_back(std::move(sync));
    m_modules.push_back(std::make_unique<FirstSyncService>(m_context, syncProgress));
    m_modules.push_back(std::make_unique<MailDeliveryService>(m_context));
    m_modules.push_back(std::make_unique<UsageService>(m_context));
    m_modules.push_back(std::make_unique<McpServer>(m_context));
    m_modules.push_back(std::make_unique<ChatModelService>(m_context));
    m_modules.push_back(std::make_unique<UserStateService>(m_context));
    m_modules.push_back(std::make_unique<AutopilotService>(m_context));
    m_modules.push_back(std::make_unique<IntegrationList>(m_context));
    // A separate pass, so every module is constructed before the first one adds its routes. The
    // order of m_modules decides which of two overlapping routes wins.
    for (auto &module : m_modules)
        module->install(m_server);

    m_server.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QJsonDocument(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not Found")}}),
                        QHttpServerResponder::StatusCode::NotFound);
    });
}

// Meaningful only after prepare() and listen() have succeeded, which supply the secrets and the
// final port. The backend, auth service and chat model share one base URL because this one server
// answers for them all. The result carries passwords, keys and the control token in clear text.
QJsonObject SandboxServer::configJson() const
{
    const QString base = m_context.publicBaseUrl;
    return QJsonObject{
        {QStringLiteral("backend_base_url"), base},
        {QStringLiteral("auth_service_url"), base},
        {QStringLiteral("auth_service_anon_key"), m_context.anonKey},
        {QStringLiteral("chat_model_base_url"), base},
        {QStringLiteral("chat_model_api_key"), m_context.chatModelApiKey},
        {QStringLiteral("update_manifest_url"), base + QStringLiteral("/downloads/latest.json")},
        {QStringLiteral("demo_email"), m_context.demoEmail},
        {QStringLiteral("demo_password"), m_context.demoPassword},
        {QStringLiteral("second_demo_email"), m_context.secondDemoEmail},
        {QStringLiteral("second_demo_password"), m_context.secondDemoPassword},
        {QStringLiteral("control_token"), m_context.controlToken},
    };
}

} // namespace tarvexa::sandbox
