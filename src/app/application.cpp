#include "app/application.h"

#include "app/page_registry.h"
#include "autopilot/autopilot_feed.h"
#include "board/board_access.h"
#include "chat/board_chat.h"
#include "chat/gemini_chat_panel.h"
#include "compose/compose_session.h"
#include "core/app_identity.h"
#include "core/logging.h"
#include "frame/app_services.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "frame/pending_agent_message.h"
#include "onboarding/setup_flow.h"
#include "search/search_session.h"
#include "frame/router.h"
#include "frame/session_activity.h"
#include "frame/session_state.h"
#include "frame/sync_progress_store.h"
#include "frame/window_session_storage.h"
#include "i18n/message_catalog.h"
#include "inbox/board_read_ahead.h"
#include "services/agent/chat_model_key.h"
#include "services/auth/auth_client.h"
#include "services/auth/keychain_session_store.h"
#include "services/auth/project_ref.h"
#include "services/backend/account_api.h"
#include "services/backend/activity_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/sync_api.h"
#include "services/data/table_client.h"
#include "shell/asset_store.h"
#include "sharedcolumns/shared_columns.h"
#include "signin/callback_route.h"
#include "shell/main_window_host.h"
#include "shell/shell_bridge.h"
#include "themes/system_appearance_source.h"
#include "themes/theme_store.h"
#include "viewer/open_conversation.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QWindow>
#include <QQuickWindow>
#include <QTimer>

namespace tarvexa {

namespace {

constexpr auto kRootDocument = "qrc:/Tarvexa/App/qml/App.qml";
// How long the first page waits at most for the board's reads to leave.
constexpr auto kMaxReadAheadHold = std::chrono::milliseconds(500);

QCoro::Task<QString> readUserId(BackendClient &backend)
{
    AccountApi account(backend);
    const AuthStatus status = co_await account.status();
    co_return QString(status.userId);
}

QCoro::Task<void> writeUserTheme(SessionSource &session, QNetworkAccessManager &network,
                                 QString userId, QString theme)
{
    data::TableClient tables(session, network);
    data::TableQuery row(QStringLiteral("users"));
    row.eq(QStringLiteral("email"), userId);
    // Built before the await: GCC 12 cannot keep a braced initializer list across one.
    QJsonObject changes;
    changes.insert(QStringLiteral("theme"), theme);
    co_await tables.update(std::move(row), std::move(changes));
}

QCoro::Task<agent::ModelSettings> chatModelSettings(AppConfig config)
{
    agent::ModelSettings settings;
    settings.baseUrl = config.chatModelBaseUrl;
    settings.apiKey = co_await agent::chatModelApiKey(config);
    if (settings.apiKey.isEmpty())
        throw std::runtime_error(QStringLiteral("No API key for the chat model. %1").arg(agent::chatModelKeyHint()).toStdString());
    co_return settings;
}

compose::AgentDraft composeDraft(const agent::ToolDraft &draft)
{
    compose::AgentDraft converted{draft.body, draft.to, draft.cc, draft.bcc, draft.subject,
                                  draft.isReply, draft.replyToEmailId, {}, draft.hasAttachments};
    for (const QJsonValue &value : draft.attachments) {
        const QJsonObject ref = value.toObject();
        converted.attachments.append({ref.value(QStringLiteral("provider_message_id")).toString(),
                                      ref.value(QStringLiteral("attachment_id")).toString(),
                                      ref.value(QStringLiteral("filename")).toString(),
                                      ref.value(QStringLiteral("mime_type")).toString(),
                                      qint64(ref.value(QStringLiteral("size")).toDouble())});
    }
    return converted;
}

// The chat and compose meet here: the form's agent mode posts its instructions to the chat
// (opening it), and a draft the agent wrote fills the form.
void linkChatWithCompose(GeminiChatPanel &chat, BoardAccess &board, PendingAgentMessage &messages)
{
    auto *conversation = qobject_cast<OpenConversation *>(board.panels()->controller(QStringLiteral("conversation")));
    if (!conversation)
        return;
    ComposeSession *compose = conversation->compose();
    PanelState *panels = board.panels();
    QObject::connect(compose, &ComposeSession::agentRequest, &chat, [&messages, panels](const QString &message) {
        messages.postAgentMessage(message, true);
        if (!panels->chatOpen() || panels->chatMinimized())
            panels->toggleChat();
    });
    QObject::connect(&chat, &GeminiChatPanel::draftReceived, compose, [compose](const agent::ToolDraft &draft) {
        compose->setPendingComposeContent(composeDraft(draft));
        compose->setShouldOpenCompose(true);
    });
}

} // namespace

Application::Application(AppConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    m_host = std::make_unique<MainWindowHost>();
    m_assets = std::make_unique<AssetStore>(QStringLiteral(":/tarvexa"),
                                            QString::fromLatin1(kRootDocument).mid(3));
    m_shell = std::make_unique<ShellBridge>(m_host.get(), m_assets.get());

    m_sessionStore = std::make_unique<KeychainSessionStore>(
        QString::fromLatin1(identity::bundleId), sessionStorageKey(m_config.authServiceUrl));
    m_auth = std::make_unique<AuthClient>(m_config.authServiceUrl, m_config.authServiceAnonKey,
                                          m_sessionStore.get());
    m_backend = std::make_unique<BackendClient>(m_config.backendBaseUrl, m_auth.get());
    m_tableNetwork = std::make_unique<QNetworkAccessManager>();

    m_router = std::make_unique<Router>();
    m_sessionStorage = std::make_unique<WindowSessionStorage>();
    m_sessionState = std::make_unique<SessionState>(m_auth.get());
    connect(m_sessionStore.get(), &SessionStore::memoryOnlyNotice, m_sessionState.get(),
            [state = m_sessionState.get()](SessionStore::MemoryOnlyReason reason) {
                state->setMemoryOnly(true, reason == SessionStore::MemoryOnlyReason::AccessDenied);
            });
    m_sync = std::make_unique<SyncProgressStore>(
        SyncProgressStore::webSocketBase(m_config.backendBaseUrl),
        [backend = m_backend.get()] { return SyncApi(*backend).progress(); });
    m_activity = std::make_unique<SessionActivity>(
        m_auth.get(), m_sync.get(),
        [backend = m_backend.get()] { return ActivityApi(*backend).heartbeat(); });

    m_theme = std::make_unique<ThemeStore>(createSystemAppearance(this));
    m_catalog = std::make_unique<MessageCatalog>();

    wireServices();
}

Application::~Application()
{
    // The view goes first: its bindings read the stores below. A compiled document still held
    // (the first page's before "/" opened, the root's before its deleteLater ran) goes before
    // the engine that compiled it.
    m_root.reset();
    qDeleteAll(findChildren<QQmlComponent *>(Qt::FindDirectChildrenOnly));
    m_engine.reset();
    m_activity.reset();
}

void Application::wireServices()
{
    m_theme->setThemeWriter([this](QString userId, QString theme) {
        return writeUserTheme(*m_auth, *m_tableNetwork, std::move(userId), std::move(theme));
    });
    m_theme->setUserIdReader([this] { return readUserId(*m_backend); });

    followSignInCallbacks(*m_auth, *m_router);

    m_services = std::make_unique<AppServices>();
    m_services->auth = m_auth.get();
    m_services->backend = m_backend.get();
    m_services->router = m_router.get();
    m_services->sessionStorage = m_sessionStorage.get();
    m_services->session = m_sessionState.get();
    m_services->sync = m_sync.get();
    m_services->theme = m_theme.get();
    m_services->catalog = m_catalog.get();
    m_services->shell = m_shell.get();
    // The board's panels: each slot's view comes from the module that builds that panel.
    m_services->panels = new PanelRegistry(m_services.get());
    m_services->panels->add(QStringLiteral("detail"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/DetailPane.qml")));
    m_services->panels->add(QStringLiteral("notice"), QUrl(QStringLiteral("qrc:/Tarvexa/Viewer/qml/UnsentMessageOffer.qml")));
    m_services->panels->addController(QStringLiteral("conversation"),
                                      [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
    // The shared boards of the user's teams, as columns after the user's own.
    m_services->panels->addController(QStringLiteral("sharedColumns"),
                                      [](BoardAccess &board) -> QObject * { return new SharedColumns(board); });
    m_services->panels->add(QStringLiteral("setup"), QUrl(QStringLiteral("qrc:/Tarvexa/Onboarding/qml/SetupView.qml")));
    m_services->panels->addController(QStringLiteral("setup"),
                                      [](BoardAccess &board) -> QObject * { return new SetupFlow(board); });
    m_services->panels->add(QStringLiteral("filter"), QUrl(QStringLiteral("qrc:/Tarvexa/Search/qml/FilterPanelView.qml")));
    m_services->panels->add(QStringLiteral("results"), QUrl(QStringLiteral("qrc:/Tarvexa/Search/qml/SearchResultsColumn.qml")));
    m_services->panels->addController(QStringLiteral("search"),
                                      [](BoardAccess &board) -> QObject * { return new SearchSession(board); });
    m_agentMessages = std::make_unique<PendingAgentMessage>();
    m_services->agentMessages = m_agentMessages.get();
    m_services->panels->add(QStringLiteral("chat"), QUrl(QStringLiteral("qrc:/Tarvexa/Chat/qml/ChatSlot.qml")));
    m_services->panels->addController(QStringLiteral("chat"), [this](BoardAccess &board) -> QObject * {
        GeminiChatPanel *chat = createBoardChat(board, [this] { return chatModelSettings(m_config); });
        linkChatWithCompose(*chat, board, *m_agentMessages);
        return chat;
    });
    m_services->panels->add(QStringLiteral("autopilot"), QUrl(QStringLiteral("qrc:/Tarvexa/Autopilot/qml/AutopilotFeedSlot.qml")));
    // The viewer shows each autopilot execution in a conversation with the autopilot's own card.
    m_services->panels->add(QStringLiteral("executionCard"), QUrl(QStringLiteral("qrc:/Tarvexa/Autopilot/qml/AutopilotEventCard.qml")));
    m_services->panels->addController(QStringLiteral("autopilot"),
                                      [](BoardAccess &board) -> QObject * { return new AutopilotFeed(board); });
    m_services->servicesConfigured = m_config.hasServices();
    m_services->privacyPolicyUrl = m_config.privacyPolicyUrl;
    m_services->termsOfServiceUrl = m_config.termsOfServiceUrl;
    m_services->invitationLinkBase = m_config.invitationLinkBase.isEmpty() ? m_config.backendBaseUrl : m_config.invitationLinkBase;
    connect(m_services.get(), &AppServices::demoStarted, this, [this](const QVariantMap &sandbox) {
        AppConfig demo = m_config;
        demo.backendBaseUrl = sandbox.value(QStringLiteral("backend_base_url")).toString();
        demo.authServiceUrl = sandbox.value(QStringLiteral("auth_service_url")).toString();
        demo.authServiceAnonKey = sandbox.value(QStringLiteral("auth_service_anon_key")).toString();
        demo.chatModelBaseUrl = sandbox.value(QStringLiteral("chat_model_base_url")).toString();
        demo.updateManifestUrl = sandbox.value(QStringLiteral("update_manifest_url")).toString();
        Q_EMIT demoRequested(demo, sandbox.value(QStringLiteral("demo_email")).toString(),
                             sandbox.value(QStringLiteral("demo_password")).toString());
    });
}

void Application::signInFirst(const QString &email, const QString &password)
{
    m_pendingEmail = email;
    m_pendingPassword = password;
}

bool Application::start()
{
    m_theme->initTheme();
    m_theme->watchSystemTheme();

    // The board's first round trips (the demo's sign-in, session, status, boards, columns)
    // start before the views are compiled, and the first page is built once the column reads
    // are on their way, so that their answers come in while it is compiled.
    m_readAhead = new BoardReadAhead(*m_auth, *m_backend, m_services.get());
    m_services->boardReadAhead = m_readAhead;
    connect(m_readAhead, &BoardReadAhead::settled, this, &Application::openRoot);
    if (m_pendingEmail.isEmpty())
        startReadAhead();
    else
        signInThenReadAhead(std::exchange(m_pendingEmail, {}), std::exchange(m_pendingPassword, {}));

    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Our QML modules live at the resource root (Qt 6.4's default prefix), which is not on the
    // engine's import path by itself.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // The root view is compiled on the engine's loader thread: this thread meanwhile carries the
    // board's first round trips, each of which needs a turn of its event loop.
    m_rootComponent = new QQmlComponent(m_engine.get(), QUrl(QString::fromLatin1(kRootDocument)),
                                        QQmlComponent::Asynchronous, this);
    if (m_rootComponent->isError()) {
        qCCritical(lcShell).noquote() << m_rootComponent->errorString();
        return false;
    }
    if (m_rootComponent->isLoading())
        connect(m_rootComponent, &QQmlComponent::statusChanged, this, &Application::buildRoot);
    else
        buildRoot();
    return true;
}

void Application::buildRoot()
{
    if (!m_rootComponent || m_rootComponent->isLoading())
        return;
    // The first page is compiled on the loader thread while this thread makes the window, so
    // that opening it only makes its objects; the component holds the compiled page until then.
    m_firstPage = new QQmlComponent(m_engine.get(), PageRegistry().urlFor(QStringLiteral("board")),
                                    QQmlComponent::Asynchronous, this);
    QObject *root = nullptr;
    if (m_rootComponent->isReady()) {
        root = m_rootComponent->createWithInitialProperties({
            {QStringLiteral("app"), QVariant::fromValue(m_services.get())},
            {QStringLiteral("shell"), QVariant::fromValue(m_shell.get())},
        });
    }
    auto *window = qobject_cast<QWindow *>(root);
    if (!window) {
        qCCritical(lcShell).noquote() << m_rootComponent->errorString();
        qFatal("The main window could not be created");
    }
    m_rootComponent->deleteLater();
    m_rootComponent = nullptr;
    m_root.reset(window);
    m_host->attach(window);
    m_windowBuilt = true;
    // A window built after the hold ran out opens at once: the reads may still wait for a
    // keychain prompt, and nothing else would open it before they settle.
    if (m_readAhead->isSettled() || m_holdOver)
        openRoot();
}

QCoro::Task<void> Application::signInThenReadAhead(QString email, QString password)
{
    QPointer<Application> self(this);
    // The demo signs in before the first page looks at the session, so it opens on the board.
    try {
        co_await m_auth->signInWithEmail(email, password);
    } catch (const std::exception &error) {
        qCWarning(lcAuth) << "Error signing in with email:" << error.what();
    }
    if (self)
        startReadAhead();
}

void Application::startReadAhead()
{
    m_readAhead->start();
    // A keychain that asks its user for a password must not hold the window back.
    QTimer::singleShot(kMaxReadAheadHold, this, [this] {
        m_holdOver = true;
        openRoot();
    });
}

void Application::openRoot()
{
    if (!m_windowBuilt || std::exchange(m_rootOpened, true))
        return;
    m_activity->start();
    m_router->navigate(m_firstRoute.isEmpty() ? QStringLiteral("/") : m_firstRoute);
    delete std::exchange(m_firstPage, nullptr);
}

} // namespace tarvexa
