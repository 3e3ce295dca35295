/*
 * Keeps the accounts, linked identities, sessions and refresh tokens of the auth service in
 * database tables, and builds the JSON answers from them. A sign-in goes through startSession,
 * which stores a session and its first refresh token; refresh then swaps that token for a
 * successor within the same session. Both end in sessionObject, which signs an access token around
 * the public form of the user. Sessions are the anchor: once a session row is deleted, refresh no
 * longer yields tokens for it.
 */
#include "auth/auth_store.h"

#include "core/http_util.h"
#include "core/jwt_codec.h"
#include "core/password_hash.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"
#include "seed/mailbox_seeder.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {
// Identity, session and token rows point to their user through user_id, and token rows also carry
// the session_id they belong to.
const QString kUsers = QStringLiteral("auth_users");
const QString kIdentities = QStringLiteral("auth_identities");
const QString kSessions = QStringLiteral("auth_sessions");
const QString kTokens = QStringLiteral("auth_refresh_tokens");
} // namespace

AuthStore::AuthStore(SandboxContext &context) : m_context(context) {}

// Stores the user row and its first identity together and returns the user row. E-mail addresses
// are lowercased before storage, which userByEmail depends on, since it lowercases its argument
// and then compares for equality.
QJsonObject AuthStore::createUser(const NewUser &user)
{
    SandboxDatabase &db = *m_context.database;
    const QString id = SandboxDatabase::newId();
    const QString now = SandboxDatabase::nowIso();
    // A missing e-mail or password is stored as null rather than as an empty string, so an account
    // from an outside provider has no password hash at all. confirmation_sent_at stays null only
    // for a confirmed user of a provider other than "email"; a confirmed "email" user still gets
    // the time.
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), user.email.isEmpty() ? QJsonValue() : QJsonValue(user.email.toLower())},
        {QStringLiteral("encrypted_password"), user.password.isEmpty() ? QJsonValue() : QJsonValue(hashPassword(user.password))},
        {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), user.provider},
                                                     {QStringLiteral("providers"), QJsonArray{user.provider}}}},
        {QStringLiteral("user_metadata"), user.userMetadata},
        {QStringLiteral("confirmation_sent_at"), user.confirmed && user.provider != QLatin1String("email") ? QJsonValue() : QJsonValue(now)},
    };
    if (user.confirmed)
        row.insert(QStringLiteral("email_confirmed_at"), now);
    QJsonObject identityData = user.identityData;
    // Without an id from the provider, the user's own id serves as the provider id, matching the
    // "sub" written below for "email".
    const QString providerId = user.providerUserId.isEmpty() ? id : user.providerUserId;
    // For "email" the identity data is built here, and whatever the caller passed in identityData
    // is dropped.
    if (user.provider == QLatin1String("email")) {
        identityData = QJsonObject{{QStringLiteral("email"), user.email.toLower()},
                                   {QStringLiteral("email_verified"), user.confirmed},
                                   {QStringLiteral("phone_verified"), false},
                                   {QStringLiteral("sub"), id}};
    }
    Transaction tx(db);
    const QJsonObject stored = db.insert(kUsers, row);
    // The user row must be inserted first, as addIdentity reads it back. It finds the provider
    // already listed there and leaves the row alone, so the copy in stored remains current.
    addIdentity(id, user.provider, providerId, identityData, user.email.toLower());
    tx.commit();
    return stored;
}

// Adds the identity row, then brings the user's metadata up to date. Linking "google" to a user
// whose providers are ["email"] gives ["email", "google"], while the single "provider" value keeps
// naming the first one. A provider already in the list is not added twice.
void AuthStore::addIdentity(const QString &userId, const QString &provider, const QString &providerUserId,
                            const QJsonObject &identityData, const QString &email)
{
    m_context.database->insert(kIdentities, QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("provider_id"), providerUserId},
        {QStringLiteral("identity_data"), identityData},
        {QStringLiteral("email"), email.isEmpty() ? QJsonValue() : QJsonValue(email)},
    });
    // app_metadata.providers lists every linked provider.
    if (auto user = userById(userId)) {
        QJsonObject meta = user->value(QStringLiteral("app_metadata")).toObject();
        QJsonArray providers = meta.value(QStringLiteral("providers")).toArray();
        if (!providers.contains(provider)) {
            providers.append(provider);
            meta.insert(QStringLiteral("providers"), providers);
            m_context.database->update(kUsers, QJsonObject{{QStringLiteral("app_metadata"), meta}},
                                       QStringLiteral("id = ?"), {userId});
        }
    }
}

// An empty address matches nobody and is answered without a query.
std::optional<QJsonObject> AuthStore::userByEmail(const QString &email) const
{
    if (email.isEmpty())
        return std::nullopt;
    return m_context.database->selectOne(kUsers, QStringLiteral("email = ?"), {email.toLower()});
}

std::optional<QJsonObject> AuthStore::userById(const QString &id) const
{
    return m_context.database->selectOne(kUsers, QStringLiteral("id = ?"), {id});
}

// Takes two steps, from identity to user id to user row, so the result is also empty when the
// identity exists but its user does not.
std::optional<QJsonObject> AuthStore::userByIdentity(const QString &provider, const QString &providerUserId) const
{
    const auto identity = m_context.database->selectOne(kIdentities, QStringLiteral("provider = ? AND provider_id = ?"),
                                                        {provider, providerUserId});
    if (!identity)
        return std::nullopt;
    return userById(identity->value(QStringLiteral("user_id")).toString());
}

// The IS NULL condition keeps the time of the first confirmation when this runs again. The "email"
// identities hold their own copy of the verified state, so it is changed there too, by editing the
// stored object so that its other keys survive.
void AuthStore::confirmEmail(const QString &userId)
{
    const QString now = SandboxDatabase::nowIso();
    m_context.database->update(kUsers, QJsonObject{{QStringLiteral("email_confirmed_at"), now}},
                               QStringLiteral("id = ? AND email_confirmed_at IS NULL"), {userId});
    for (const auto &identity : m_context.database->select(kIdentities, QStringLiteral("user_id = ? AND provider = 'email'"), {userId})) {
        QJsonObject data = identity.value(QStringLiteral("identity_data")).toObject();
        data.insert(QStringLiteral("email_verified"), true);
        m_context.database->update(kIdentities, QJsonObject{{QStringLiteral("identity_data"), data}},
                                   QStringLiteral("id = ?"), {identity.value(QStringLiteral("id")).toString()});
    }
}

void AuthStore::touchSignIn(const QString &userId)
{
    const QString now = SandboxDatabase::nowIso();
    m_context.database->update(kUsers, QJsonObject{{QStringLiteral("last_sign_in_at"), now}}, QStringLiteral("id = ?"), {userId});
}

// Builds the user as clients see it from a stored row. Fields are picked by name, so
// encrypted_password stays out; a new column does not show up until it is added here. Identities
// are read afresh from the database, oldest first.
QJsonObject AuthStore::userObject(const QJsonObject &row) const
{
    const QString id = row.value(QStringLiteral("id")).toString();
    QJsonArray identities;
    for (const auto &i : m_context.database->select(kIdentities, QStringLiteral("user_id = ?"), {id}, QStringLiteral("created_at"))) {
        // The two ids are easy to mix up: identity_id is the key of the row, whereas id is the
        // user's id at the provider.
        QJsonObject identity{
            {QStringLiteral("identity_id"), i.value(QStringLiteral("id"))},
            {QStringLiteral("id"), i.value(QStringLiteral("provider_id"))},
            {QStringLiteral("user_id"), id},
            {QStringLiteral("identity_data"), i.value(QStringLiteral("identity_data"))},
            {QStringLiteral("provider"), i.value(QStringLiteral("provider"))},
            {QStringLiteral("created_at"), i.value(QStringLiteral("created_at"))},
            {QStringLiteral("updated_at"), i.value(QStringLiteral("updated_at"))},
            {QStringLiteral("email"), i.value(QStringLiteral("email")).toString()},
        };
        if (!i.value(QStringLiteral("last_sign_in_at")).isNull())
            identity.insert(QStringLiteral("last_sign_in_at"), i.value(QStringLiteral("last_sign_in_at")));
        identities.append(identity);
    }
    QJsonObject user{
        {QStringLiteral("id"), id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), row.value(QStringLiteral("email")).toString()},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), row.value(QStringLiteral("app_metadata")).toObject()},
        {QStringLiteral("user_metadata"), row.value(QStringLiteral("user_metadata")).toObject()},
        {QStringLiteral("identities"), identities},
        {QStringLiteral("created_at"), row.value(QStringLiteral("created_at"))},
        {QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"))},
        {QStringLiteral("is_anonymous"), false},
    };
    // Unset timestamps are absent, as on the real service.
    auto copyTime = [&](const char *from, const char *to) {
        const QJsonValue v = row.value(QLatin1String(from));
        // Null, missing and empty values are all skipped, since toString() gives an empty string
        // for anything that is not a string.
        if (!v.isNull() && !v.toString().isEmpty())
            user.insert(QLatin1String(to), v);
    };
    copyTime("email_confirmed_at", "email_confirmed_at");
    // One stored time feeds two keys, so confirmed_at and email_confirmed_at agree.
    copyTime("email_confirmed_at", "confirmed_at");
    copyTime("confirmation_sent_at", "confirmation_sent_at");
    copyTime("last_sign_in_at", "last_sign_in_at");
    return user;
}

// The parent is the token this one replaces, or null for the first of a session. refresh() follows
// that link to find the successor of a replayed token. The revoked column is not set here, so its
// default has to satisfy the "revoked = 0" lookup there.
QString AuthStore::newRefreshToken(const QString &userId, const QString &sessionId, const QString &parent)
{
    const QString token = http::randomToken(12);
    m_context.database->insert(kTokens, QJsonObject{
        {QStringLiteral("token"), token},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("parent"), parent.isEmpty() ? QJsonValue() : QJsonValue(parent)},
    });
    return token;
}

// Writes nothing to the database; the session and refresh token must already be stored. The access
// token's times come from the JWT codec's clock, so with now at 1000 and a lifetime of 3600,
// expires_at is 4600. amrTimestamp is the moment of the original sign-in and stays the same across
// refreshes.
QJsonObject AuthStore::sessionObject(const QJsonObject &userRow, const QString &sessionId, const QString &refreshToken,
                                     const QString &method, qint64 amrTimestamp)
{
    const QJsonObject user = userObject(userRow);
    const qint64 now = m_context.jwt->now();
    const qint64 lifetime = m_context.switches.accessTokenLifetimeSeconds;
    const QJsonObject claims = JwtCodec::accessTokenClaims(m_context.authIssuer(), user, sessionId, method,
                                                           amrTimestamp, now, lifetime);
    return QJsonObject{
        {QStringLiteral("access_token"), QString::fromLatin1(m_context.jwt->sign(claims))},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), lifetime},
        {QStringLiteral("expires_at"), now + lifetime},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"), user},
    };
}

// Opens a session for a user who must already be stored. Session, first token and sign-in time are
// committed together before the answer is built.
QJsonObject AuthStore::startSession(const QJsonObject &userRow, const QString &method, const QJsonObject &extra)
{
    const QString userId = userRow.value(QStringLiteral("id")).toString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Transaction tx(*m_context.database);
    const QJsonObject session = m_context.database->insert(kSessions, QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("amr_method"), method},
        {QStringLiteral("amr_timestamp"), now},
    });
    const QString sessionId = session.value(QStringLiteral("id")).toString();
    const QString token = newRefreshToken(userId, sessionId, {});
    touchSignIn(userId);
    tx.commit();
    // The user is read again because userRow predates touchSignIn and would show the previous
    // last_sign_in_at.
    QJsonObject result = sessionObject(*userById(userId), sessionId, token, method, now);
    // Keys in extra replace those of the same name in the session object.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

// Returns a new session object, or an empty one with the reason in error. The checks run in order:
// unknown token, missing session or user, replayed token, and finally the normal exchange.
// last_sign_in_at is left alone, as a refresh is not a sign-in.
QJsonObject AuthStore::refresh(const QString &token, RefreshError *error)
{
    SandboxDatabase &db = *m_context.database;
    *error = RefreshError::None;
    const auto row = db.selectOne(kTokens, QStringLiteral("token = ?"), {token});
    if (!row) {
        *error = RefreshError::NotFound;
        return {};
    }
    const QString sessionId = row->value(QStringLiteral("session_id")).toString();
    const QString userId = row->value(QStringLiteral("user_id")).toString();
    const auto session = db.selectOne(kSessions, QStringLiteral("id = ?"), {sessionId});
    const auto user = userById(userId);
    if (!session || !user) {
        *error = RefreshError::SessionGone;
        return {};
    }
    const QString method = session->value(QStringLiteral("amr_method")).toString();
    const qint64 amrTime = session->value(QStringLiteral("amr_timestamp")).toInteger();

    if (row->value(QStringLiteral("revoked")).toBool()) {
        // Replays inside the reuse window get the token that replaced this one; later replays
        // are treated as theft and end the whole session.
        const qint64 window = m_context.switches.refreshTokenReuseIntervalSeconds;
        // The revoked row's updated_at is taken as the time of revocation, so any later write that
        // changes it would shift the reuse window.
        const QDateTime revokedAt = QDateTime::fromString(row->value(QStringLiteral("updated_at")).toString(), Qt::ISODateWithMs);
        // Only a direct successor that is still unused counts. If A was replaced by B and B by C,
        // replaying A finds B revoked and ends the session, even inside the window.
        const auto child = db.selectOne(kTokens, QStringLiteral("parent = ? AND revoked = 0"), {token});
        // With a window of 10, a replay after 10 seconds passes and one after 11 does not. A
        // window of 0 turns the tolerance off.
        if (window > 0 && child && revokedAt.isValid()
            && revokedAt.secsTo(QDateTime::currentDateTimeUtc()) <= window) {
            // The client gets a newly signed access token but the existing successor, so a retry
            // does not fork the token chain.
            return sessionObject(*user, sessionId, child->value(QStringLiteral("token")).toString(), method, amrTime);
        }
        // Deleting the session also cuts off the current token, not just the replayed one.
        db.remove(kSessions, QStringLiteral("id = ?"), {sessionId});
        *error = RefreshError::AlreadyUsed;
        return {};
    }

    // Revoking the old token and storing its successor belong in one transaction: a revoked token
    // without a successor would make the client's next retry look like a replay and cost it the
    // session.
    Transaction tx(db);
    db.update(kTokens, QJsonObject{{QStringLiteral("revoked"), true}}, QStringLiteral("token = ?"), {token});
    const QString next = newRefreshToken(userId, sessionId, token);
    db.update(kSessions, QJsonObject{}, QStringLiteral("id = ?"), {sessionId});
    tx.commit();
    return sessionObject(*user, sessionId, next, method, amrTime);
}

bool AuthStore::sessionExists(const QString &sessionId) const
{
    return m_context.database->count(kSessions, QStringLiteral("id = ?"), {sessionId}) > 0;
}

// "local" ends the given session and "others" ends the user's remaining ones. Every other scope,
// an empty or misspelt one included, falls through to the widest case and ends all of the user's
// sessions.
void AuthStore::signOut(const QString &userId, const QString &sessionId, const QString &scope)
{
    SandboxDatabase &db = *m_context.database;
    if (scope == QLatin1String("local"))
        db.remove(kSessions, QStringLiteral("id = ?"), {sessionId});
    else if (scope == QLatin1String("others"))
        db.remove(kSessions, QStringLiteral("user_id = ? AND id <> ?"), {userId, sessionId});
    else
        db.remove(kSessions, QStringLiteral("user_id = ?"), {userId});
}

// Passes the profile to the mailbox seeder and creates no auth user itself. The address is
// lowercased to the same form as in the auth tables, and an empty one is ignored.
void AuthStore::ensureAppAccount(const QString &email, bool onboardingComplete, const QString &mailProvider,
                                 const QString &displayName)
{
    if (email.isEmpty())
        return;
    AccountProfile profile;
    profile.email = email.toLower();
    profile.displayName = displayName;
    profile.onboardingComplete = onboardingComplete;
    profile.mailProvider = mailProvider;
    MailboxSeeder(*m_context.database).seedAccount(profile);
}

} // namespace tarvexa::sandbox
