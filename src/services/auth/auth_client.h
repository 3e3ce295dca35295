#pragma once

#include "services/auth/auth_callback_result.h"
#include "services/auth/auth_timing.h"
#include "services/session_source.h"
#include "net/reply_reader.h"

#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTimer;
class QUrl;

namespace tarvexa {

class AuthApi;
class LoopbackReceiver;
class SessionStore;
struct OAuthProvider;

// The signed-in session against the auth service: password and OAuth sign-in, sign-up,
// sign-out, and renewal before expiry. It is the only writer of the session; every change is
// stored first and then announced with sessionChanged.
class AuthClient : public SessionSource
{
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // store: where the session persists (not owned; a keychain store in the app, memory in
    // tests).
    AuthClient(const QString &serviceUrl, const QString &anonKey, SessionStore *store,
               QObject *parent = nullptr);
    ~AuthClient() override;

    void setTiming(const AuthTiming &timing) { m_timing = timing; }
    // Body cap and stall timeout of the calls to the service.
    void setReplyLimits(const net::ReplyLimits &limits);
    // How the authorize page is shown; the system browser unless replaced (tests follow the
    // redirects themselves).
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // Where the auth service's confirmation e-mail sends the user; none by default.
    void setEmailRedirectUrl(const QString &url) { m_emailRedirectUrl = url; }

    QString serviceUrl() const override { return m_serviceUrl; }
    QString anonKey() const override { return m_anonKey; }
    std::optional<AuthSession> currentSession() const override { return m_session; }
    QCoro::Task<QString> freshAccessToken() override;

    // Reads the stored session (once; later calls answer from memory), renewing it when due.
    // A stored session that cannot be read counts as signed out and is removed.
    QCoro::Task<std::optional<AuthSession>> getSession();
    QCoro::Task<SignUpResult> signUpWithEmail(QString email, QString password);
    QCoro::Task<AuthSession> signInWithEmail(QString email, QString password);
    // Ends the session here and at the service; the local session is gone even when the
    // service could not be told.
    QCoro::Task<void> signOut();
    // Open the provider's consent in the browser and return; the outcome arrives through
    // callbackReached.
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> signInWithMicrosoft();
    // Gives up a browser sign-in still waiting for its callback; nothing is reported for it.
    // Also happens when any other sign-in succeeds or a new one starts.
    void cancelOAuth();
    // Reads the user anew from the service (after a profile change) and announces it. A
    // session the service no longer knows is signed out.
    QCoro::Task<void> reloadUser();
    // Renews now unless a renewal is already running, in which case it joins that one.
    QCoro::Task<void> refreshSession();

Q_SIGNALS:
    void callbackReached(const tarvexa::AuthCallbackResult &result);
    // After each renewal attempt; renewed is false when it failed or was overtaken.
    void refreshFinished(bool renewed);

private:
    bool isDue(const AuthSession &session) const;
    QCoro::Task<void> adopt(AuthSession session);
    QCoro::Task<void> drop();
    QCoro::Task<void> loadStored();
    void scheduleRefresh();
    void retryLater();
    QCoro::Task<void> signInWithProvider(const OAuthProvider &provider);
    QCoro::Task<void> finishOAuth(CallbackParams params, QString verifier, QString providerName);

    QString m_serviceUrl;
    QString m_anonKey;
    QPointer<SessionStore> m_store;
    QNetworkAccessManager *m_network;
    std::unique_ptr<AuthApi> m_api;
    AuthTiming m_timing;
    UrlOpener m_openUrl;
    QString m_emailRedirectUrl;

    std::optional<AuthSession> m_session;
    bool m_loaded = false;
    quint64 m_generation = 0;       // bumped whenever the session is replaced or dropped
    bool m_refreshing = false;
    QTimer *m_refreshTimer;

    QPointer<LoopbackReceiver> m_receiver;
};

} // namespace tarvexa
