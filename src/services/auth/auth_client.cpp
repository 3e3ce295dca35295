/*
 * Holds the signed-in session: loads it from the store on first use, installs a new one through
 * adopt, ends it through drop, and renews it from a timer or when a caller finds it nearly
 * expired. Other calls can run while a coroutine here is suspended, so m_generation rises with
 * each adopt and drop, and loadStored, refreshSession and reloadUser compare it after waiting to
 * discard an outdated result. A failed renewal or user reload signs out only if its status shows
 * that the service refused the session.
 */
#include "services/auth/auth_client.h"

#include "core/logging.h"
#include "services/auth/auth_api.h"
#include "services/auth/auth_error.h"
#include "services/auth/session_json.h"
#include "services/auth/session_store.h"
#include "services/backend/service_error.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTimer>

namespace tarvexa {

namespace {

qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A refusal by the service (the refresh token is unknown, used or revoked) ends the session; a
// passing fault or a network failure does not.
bool endsSession(const ServiceError &error)
{
    // With 408 and 429 taken out as transient, a 400 or 401 ends the session, while a 429 or 503
    // leaves it in place.
    return error.status() >= 400 && error.status() < 500 && !isTransientStatus(error.status());
}

} // namespace

AuthClient::AuthClient(const QString &serviceUrl, const QString &anonKey, SessionStore *store, QObject *parent)
    : SessionSource(parent)
    , m_serviceUrl(serviceUrl.endsWith(u'/') ? serviceUrl.chopped(1) : serviceUrl)
    , m_anonKey(anonKey)
    , m_store(store)
    , m_network(new QNetworkAccessManager(this))
    , m_api(std::make_unique<AuthApi>(m_serviceUrl, anonKey, m_network))
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , m_refreshTimer(new QTimer(this))
{
    qRegisterMetaType<tarvexa::AuthCallbackResult>();
    m_refreshTimer->setSingleShot(true);
    // A QCoro task starts when called, so the discarded one still runs. The timer fires once;
    // adopt or retryLater, called from the renewal, arms it again.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refreshSession(); });
}

// Defined here because unique_ptr needs the complete AuthApi type to delete it, and the header
// only forward-declares it.
AuthClient::~AuthClient() = default;

bool AuthClient::isDue(const AuthSession &session) const
{
    // expiresAt is in seconds, the margin in milliseconds. With the default margin of 90000, a
    // session with expiresAt 1000 is due from 910000 ms on, as 1000000 - 910000 <= 90000.
    return session.expiresAt * 1000 - QDateTime::currentMSecsSinceEpoch() <= m_timing.refreshMargin.count();
}

void AuthClient::setReplyLimits(const net::ReplyLimits &limits)
{
    m_api->setReplyLimits(limits);
}

// An empty string means signed out. If a renewal fails for a passing reason the old token is
// returned, so the caller may still see it refused.
QCoro::Task<QString> AuthClient::freshAccessToken()
{
    if (!m_loaded)
        co_await getSession();
    if (m_session && isDue(*m_session))
        co_await refreshSession();
    co_return m_session ? m_session->accessToken : QString();
}

QCoro::Task<std::optional<AuthSession>> AuthClient::getSession()
{
    if (!m_loaded)
        co_await loadStored();
    if (m_session && isDue(*m_session))
        co_await refreshSession();
    // A copy: QCoro 0.8 moves from a non-const lvalue handed to co_return.
    co_return std::optional<AuthSession>(m_session);
}

QCoro::Task<void> AuthClient::loadStored()
{
    const quint64 generation = m_generation;
    std::optional<AuthSession> stored;
    // co_await is not allowed inside a catch handler, so the handler only sets this flag and the
    // store is cleared afterwards. The failure variables further down exist for the same reason.
    bool unreadable = false;
    try {
        // Not a conditional expression: g++ 12 miscompiles co_await inside one.
        std::optional<QByteArray> bytes;
        if (m_store)
            bytes = co_await m_store->load();
        if (bytes) {
            QJsonParseError parseError{};
            const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
            if (!document.isObject())
                throw ServiceError(QStringLiteral("Stored session is not readable"));
            stored = sessionFromJson(document.object(), nowSecs());
        }
    } catch (const ServiceError &error) {
        qCCritical(lcAuth).noquote() << "Error getting session:" << error.message();
        unreadable = true;
    }
    if (unreadable && m_store)
        co_await m_store->clear();
    // Set even when nothing usable was found, so that later calls do not read the store again.
    m_loaded = true;
    // A sign-in that finished while the store was read wins over what was stored.
    if (generation == m_generation && stored) {
        m_session = std::move(stored);
        scheduleRefresh();
        Q_EMIT sessionChanged();
    }
}

QCoro::Task<void> AuthClient::adopt(AuthSession session)
{
    // Signed in: a browser sign-in still pending would otherwise switch accounts, or report its
    // time-out, later.
    cancelOAuth();
    // Raised before the save suspends, so a load or renewal finishing meanwhile already counts as
    // outdated.
    ++m_generation;
    m_loaded = true;
    // The rotated refresh token must be safe before it is used: the old one is already spent.
    if (m_store)
        co_await m_store->save(sessionToJson(session));
    m_session = std::move(session);
    scheduleRefresh();
    Q_EMIT sessionChanged();
}

QCoro::Task<void> AuthClient::drop()
{
    ++m_generation;
    m_loaded = true;
    // Noted before the reset, so that dropping when nobody is signed in announces no change.
    const bool hadSession = m_session.has_value();
    m_session.reset();
    m_refreshTimer->stop();
    if (m_store)
        co_await m_store->clear();
    if (hadSession)
        Q_EMIT sessionChanged();
}

void AuthClient::scheduleRefresh()
{
    if (!m_session) {
        m_refreshTimer->stop();
        return;
    }
    const qint64 untilDue = m_session->expiresAt * 1000 - QDateTime::currentMSecsSinceEpoch()
        - m_timing.refreshMargin.count();
    // With the default timing, a token with 3600 s left is renewed after 3510 s. One with 100 s
    // left would be due in 10 s but waits 30 s; the lower bound also covers expired tokens and
    // keeps very short lifetimes from causing a tight loop of renewals.
    m_refreshTimer->start(std::chrono::milliseconds(qMax<qint64>(untilDue, m_timing.retryDelay.count())));
}

void AuthClient::retryLater()
{
    if (m_session)
        m_refreshTimer->start(m_timing.retryDelay);
}

QCoro::Task<void> AuthClient::refreshSession()
{
    // A refresh token is spent by use, so a second request with the same one could be refused and
    // sign the user out. The joining caller gets no result here and must look at m_session again.
    if (m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshFinished);
        co_return;
    }
    if (!m_session)
        co_return;

    m_refreshing = true;
    const quint64 generation = m_generation;
    // A copy, because m_session may be replaced or reset while the request is under way.
    const AuthSession previous = *m_session;
    std::optional<AuthSession> next;
    std::optional<ServiceError> failure;
    try {
        const QJsonObject answer = co_await m_api->refresh(previous.refreshToken);
        next = sessionFromJson(answer, nowSecs());
    } catch (const ServiceError &error) {
        failure = error;
    }

    bool renewed = false;
    if (generation != m_generation) {
        // Signed out or signed in anew meanwhile: this answer belongs to a session that is gone.
    } else if (next) {
        // The provider's tokens are handed out once, at sign-in; a refresh does not repeat them.
        if (next->providerToken.isEmpty())
            next->providerToken = previous.providerToken;
        if (next->providerRefreshToken.isEmpty())
            next->providerRefreshToken = previous.providerRefreshToken;
        if (next->user.isEmpty())
            next->user = previous.user;
        co_await adopt(std::move(*next));
        renewed = true;
    } else if (endsSession(*failure)) {
        qCWarning(lcAuth).noquote() << "Session refresh refused, signing out:" << failure->message();
        co_await drop();
    } else {
        qCWarning(lcAuth).noquote() << "Session refresh failed, will retry:" << failure->message();
        retryLater();
    }
    // Cleared before the signal, so that whoever it wakes can start a new renewal instead of
    // waiting for one that is already over.
    m_refreshing = false;
    Q_EMIT refreshFinished(renewed);
}

QCoro::Task<void> AuthClient::reloadUser()
{
    const QString token = co_await freshAccessToken();
    if (token.isEmpty())
        co_return;
    // Taken after freshAccessToken, whose own renewal raises the counter; taken earlier, it would
    // make this call discard its own answer.
    const quint64 generation = m_generation;
    std::optional<QJsonObject> user;
    std::optional<ServiceError> failure;
    try {
        user = co_await m_api->user(token);
    } catch (const ServiceError &error) {
        failure = error;
    }
    if (generation != m_generation || !m_session)
        co_return;
    if (user) {
        AuthSession updated = *m_session;
        updated.user = *user;
        co_await adopt(std::move(updated));
    } else if (endsSession(*failure)) {
        qCWarning(lcAuth).noquote() << "Session no longer valid, signing out:" << failure->message();
        co_await drop();
    } else {
        throw *failure;
    }
}

QCoro::Task<SignUpResult> AuthClient::signUpWithEmail(QString email, QString password)
{
    try {
        const QJsonObject answer = co_await m_api->signUp(email, password, m_emailRedirectUrl);
        SignUpResult result;
        if (looksLikeSession(answer)) {
            AuthSession session = sessionFromJson(answer, nowSecs());
            result.user = session.user;
            co_await adopt(session);
            result.session = std::move(session);
        } else {
            // Without a session the user is either nested, as in {"user":{"id":"u1"}}, or the
            // answer itself, as in {"id":"u1"}. The check for a string id rejects answers that are
            // neither.
            const QJsonValue user = answer.value(QLatin1String("user"));
            result.user = user.isObject() ? user.toObject() : answer;
            if (!result.user.value(QLatin1String("id")).isString())
                throw ServiceError(QStringLiteral("Unexpected answer to sign-up: no user"));
        }
        co_return result;
    } catch (const ServiceError &error) {
        qCCritical(lcAuth).noquote() << "Error signing up with email:" << error.message();
        throw;
    }
}

QCoro::Task<AuthSession> AuthClient::signInWithEmail(QString email, QString password)
{
    try {
        const QJsonObject answer = co_await m_api->signInWithPassword(email, password);
        AuthSession session = sessionFromJson(answer, nowSecs());
        co_await adopt(session);
        co_return session;
    } catch (const ServiceError &error) {
        qCCritical(lcAuth).noquote() << "Error signing in with email:" << error.message();
        throw;
    }
}

QCoro::Task<void> AuthClient::signOut()
{
    // Loads first, so that a session which so far exists only in the store is also ended at the
    // service.
    if (!m_loaded)
        co_await loadStored();
    if (!m_session) {
        co_await drop();
        co_return;
    }
    const QString accessToken = m_session->accessToken;
    std::optional<ServiceError> failure;
    try {
        co_await m_api->logout(accessToken);
    } catch (const ServiceError &error) {
        failure = error;
    }
    // Runs whether or not the service accepted the logout; the failure is thrown only once the
    // local session is gone.
    co_await drop();
    if (failure) {
        qCCritical(lcAuth).noquote() << "Error signing out:" << failure->message();
        throw *failure;
    }
}

} // namespace tarvexa
