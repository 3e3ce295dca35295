#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

struct SandboxContext;

// Accounts, sessions and refresh tokens of the stand-in auth service (GoTrue's data model in
// small): auth_users, auth_identities, auth_sessions, auth_refresh_tokens.
class AuthStore
{
public:
    explicit AuthStore(SandboxContext &context);

    struct NewUser
    {
        QString email;                 // may be empty (a Microsoft account without e-mail)
        QString password;              // empty for OAuth users
        bool confirmed = true;
        QString provider = QStringLiteral("email");
        QString providerUserId;        // the provider's id of the user; the user id for "email"
        QJsonObject userMetadata;      // becomes user_metadata
        QJsonObject identityData;      // provider profile; filled for "email"
    };

    // Inserts the auth user and its identity; returns the auth_users row.
    QJsonObject createUser(const NewUser &user);
    // Links another provider identity to an existing user.
    void addIdentity(const QString &userId, const QString &provider, const QString &providerUserId,
                     const QJsonObject &identityData, const QString &email);

    std::optional<QJsonObject> userByEmail(const QString &email) const;
    std::optional<QJsonObject> userById(const QString &id) const;
    std::optional<QJsonObject> userByIdentity(const QString &provider, const QString &providerUserId) const;
    void confirmEmail(const QString &userId);
    void touchSignIn(const QString &userId);

    // GoTrue's user object (with identities), as GET /auth/v1/user answers it.
    QJsonObject userObject(const QJsonObject &userRow) const;

    // Starts a session (amr `method`) and returns GoTrue's session object. `extra` keys
    // (provider_token, …) are merged into it.
    QJsonObject startSession(const QJsonObject &userRow, const QString &method, const QJsonObject &extra = {});

    enum class RefreshError { None, NotFound, AlreadyUsed, SessionGone };
    // Rotates a refresh token: the old one is consumed and a session with a new one returned.
    QJsonObject refresh(const QString &token, RefreshError *error);

    bool sessionExists(const QString &sessionId) const;
    // scope: "global" (every session of the user), "local" (this one), "others" (all but this).
    void signOut(const QString &userId, const QString &sessionId, const QString &scope);

    // Makes the app-side rows of a user (users row, boards, tags, …) when missing.
    void ensureAppAccount(const QString &email, bool onboardingComplete, const QString &mailProvider,
                          const QString &displayName = {});

private:
    QJsonObject sessionObject(const QJsonObject &userRow, const QString &sessionId, const QString &refreshToken,
                              const QString &method, qint64 amrTimestamp);
    QString newRefreshToken(const QString &userId, const QString &sessionId, const QString &parent);

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
