// The OAuth half of AuthClient: system browser, loopback redirect and PKCE exchange.

#include "services/auth/auth_api.h"
#include "services/auth/auth_client.h"
#include "services/auth/loopback_receiver.h"
#include "services/auth/oauth_provider.h"
#include "services/auth/pkce.h"
#include "services/auth/session_json.h"
#include "services/backend/service_error.h"

#include "core/logging.h"

#include <QDateTime>

namespace tarvexa {

// The provider is a temporary bound to a const reference; it stays alive because co_await keeps
// the whole expression open until signInWithProvider has finished.
QCoro::Task<void> AuthClient::signInWithGoogle()
{
    co_await signInWithProvider(OAuthProvider::google());
}

QCoro::Task<void> AuthClient::signInWithMicrosoft()
{
    co_await signInWithProvider(OAuthProvider::microsoft());
}

// Returns once the browser is open, not once the user is signed in; that outcome arrives later
// through callbackReached. Only a failure to start the flow is thrown to the caller.
QCoro::Task<void> AuthClient::signInWithProvider(const OAuthProvider &provider)
{
    const QString logText = QStringLiteral("Error signing in with %1:").arg(provider.displayName);
    try {
        // Only the newest sign-in may complete; an older browser tab is answered "not found".
        cancelOAuth();
        // The same verifier must serve both ends: its challenge goes into the authorize URL below,
        // and the lambda keeps the text for the code exchange.
        const QString verifier = pkce::generateVerifier();
        auto *receiver = new LoopbackReceiver(pkce::generateState(), m_timing.oauthTimeout, this);
        // Listening comes before the browser opens, so the redirect has somewhere to arrive.
        if (!receiver->listen()) {
            delete receiver;
            throw ServiceError(QStringLiteral("Could not listen for the sign-in callback on 127.0.0.1"));
        }
        m_receiver = receiver;
        // Copied because the lambda runs after this coroutine has ended, when the provider
        // reference is no longer valid.
        const QString providerName = provider.displayName;
        connect(receiver, &LoopbackReceiver::finished, this,
                [this, receiver, verifier, providerName](const CallbackParams &params) {
                    // Deleted later, since this runs inside a signal the receiver itself is
                    // emitting.
                    receiver->deleteLater();
                    finishOAuth(params, verifier, providerName);
                });

        const QUrl authorize = provider.authorizeUrl(m_serviceUrl, receiver->redirectUrl(),
                                                     pkce::challengeS256(verifier));
        if (!m_openUrl(authorize)) {
            receiver->cancel();
            receiver->deleteLater();
            throw ServiceError(QStringLiteral("Could not open the system browser"));
        }
    } catch (const ServiceError &error) {
        qCCritical(lcAuth).noquote() << logText << error.message();
        throw;
    }
    // Nothing above awaits, so this statement is what makes the function a coroutine.
    co_return;
}

void AuthClient::cancelOAuth()
{
    if (!m_receiver)
        return;
    m_receiver->cancel();
    m_receiver->deleteLater();
    m_receiver.clear();
}

// Nobody awaits this task, so it takes its arguments by value to outlive the signal's, and reports
// failures through callbackReached instead of throwing.
QCoro::Task<void> AuthClient::finishOAuth(CallbackParams params, QString verifier, QString providerName)
{
    QPointer<AuthClient> self(this);
    AuthCallbackResult result;
    // One of these keys is enough to fail the sign-in, even when a code came along with it.
    const bool failed = params.contains(QStringLiteral("error"))
        || params.contains(QStringLiteral("error_description")) || params.contains(QStringLiteral("error_code"));
    const QString code = params.value(QStringLiteral("code"));
    // A flow left waiting in the browser while the user signed in another way ends quietly.
    if (params.value(QStringLiteral("error")) == u"timeout" && m_session) {
        qCInfo(lcAuth).noquote() << QStringLiteral("Abandoned %1 sign-in timed out").arg(providerName);
        co_return;
    }
    // A callback with only error=access_denied logs "no code in callback" and leaves
    // errorDescription empty.
    if (failed || code.isEmpty()) {
        result.errorDescription = params.value(QStringLiteral("error_description"));
        qCWarning(lcAuth).noquote() << QStringLiteral("Error signing in with %1:").arg(providerName)
                                    << (result.errorDescription.isEmpty() ? QStringLiteral("no code in callback")
                                                                          : result.errorDescription);
        Q_EMIT callbackReached(result);
        co_return;
    }
    try {
        const QJsonObject answer = co_await m_api->exchangeCode(code, verifier);
        // The client may have been destroyed during the exchange; members must not be touched
        // then.
        if (!self)
            co_return;
        AuthSession session = sessionFromJson(answer, QDateTime::currentSecsSinceEpoch());
        co_await adopt(session);
        // Moved only after adopt has finished with the session.
        result.session = std::move(session);
    } catch (const ServiceError &error) {
        if (!self)
            co_return;
        qCCritical(lcAuth).noquote() << QStringLiteral("Error signing in with %1:").arg(providerName)
                                     << error.message();
        result.errorDescription = error.message();
    }
    // Reached after success and after a failed exchange alike; the result carries either the
    // session or the error text.
    Q_EMIT callbackReached(result);
}

} // namespace tarvexa
