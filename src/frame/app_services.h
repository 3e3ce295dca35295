#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("services/auth/auth_client.h")
Q_MOC_INCLUDE("services/backend/backend_client.h")
Q_MOC_INCLUDE("frame/router.h")
Q_MOC_INCLUDE("frame/window_session_storage.h")
Q_MOC_INCLUDE("frame/sync_progress_store.h")
Q_MOC_INCLUDE("frame/session_state.h")
Q_MOC_INCLUDE("themes/theme_store.h")
Q_MOC_INCLUDE("i18n/message_catalog.h")
Q_MOC_INCLUDE("shell/shell_bridge.h")
Q_MOC_INCLUDE("frame/panel_registry.h")
Q_MOC_INCLUDE("frame/pending_agent_message.h")

namespace tarvexa {

class AuthClient;
class BackendClient;
class MessageCatalog;
class PanelRegistry;
class PendingAgentMessage;
class Router;
class SessionState;
class ShellBridge;
class SyncProgressStore;
class ThemeStore;
class WindowSessionStorage;

// Everything a page may need, handed to the root view once and passed down to each page as
// `app`. Page controllers declared in QML take their services from here, so a test can build
// the same object around services that talk to a sandbox.
class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the program")
    Q_PROPERTY(tarvexa::AuthClient *auth MEMBER auth CONSTANT)
    Q_PROPERTY(tarvexa::BackendClient *backend MEMBER backend CONSTANT)
    Q_PROPERTY(tarvexa::Router *router MEMBER router CONSTANT)
    Q_PROPERTY(tarvexa::WindowSessionStorage *sessionStorage MEMBER sessionStorage CONSTANT)
    Q_PROPERTY(tarvexa::SessionState *session MEMBER session CONSTANT)
    Q_PROPERTY(tarvexa::SyncProgressStore *sync MEMBER sync CONSTANT)
    Q_PROPERTY(tarvexa::ThemeStore *theme MEMBER theme CONSTANT)
    Q_PROPERTY(tarvexa::MessageCatalog *catalog MEMBER catalog CONSTANT)
    Q_PROPERTY(tarvexa::ShellBridge *shell MEMBER shell CONSTANT)
    Q_PROPERTY(tarvexa::PanelRegistry *panels MEMBER panels CONSTANT)
    Q_PROPERTY(tarvexa::PendingAgentMessage *agentMessages MEMBER agentMessages CONSTANT)
    Q_PROPERTY(bool servicesConfigured MEMBER servicesConfigured CONSTANT)
    Q_PROPERTY(QString privacyPolicyUrl MEMBER privacyPolicyUrl CONSTANT)
    Q_PROPERTY(QString termsOfServiceUrl MEMBER termsOfServiceUrl CONSTANT)
    Q_PROPERTY(QString invitationLinkBase MEMBER invitationLinkBase CONSTANT)
public:
    using QObject::QObject;

    AuthClient *auth = nullptr;
    BackendClient *backend = nullptr;
    Router *router = nullptr;
    WindowSessionStorage *sessionStorage = nullptr;
    SessionState *session = nullptr;
    SyncProgressStore *sync = nullptr;
    ThemeStore *theme = nullptr;
    MessageCatalog *catalog = nullptr;
    ShellBridge *shell = nullptr;
    PanelRegistry *panels = nullptr;
    // What the compose form and the suggestion buttons post for the chat agent.
    PendingAgentMessage *agentMessages = nullptr;
    // The board's first reads when the program started them before the window (the board
    // page's BoardReadAhead; a plain object here, as this layer knows no pages).
    QObject *boardReadAhead = nullptr;
    bool servicesConfigured = false;
    QString privacyPolicyUrl;
    QString termsOfServiceUrl;
    // Where invitation links start (https, so that any mail client makes them clickable); the
    // backend's own address when empty.
    QString invitationLinkBase;

Q_SIGNALS:
    // The sign-in page started the offline demo; the map is the sandbox's settings line
    // (it holds secrets and is never logged).
    void demoStarted(const QVariantMap &sandbox);
};

} // namespace tarvexa
