/*
 * Answers the GoTrue calls for sign-up, tokens, user, logout and settings. install wraps each
 * handler in the apikey check and an exception guard; the handlers then validate the request and
 * leave accounts and sessions to the AuthStore. Sign-up and the password and PKCE grants end in
 * startSession when they succeed with a session, while the refresh grant gets its session from the
 * store's refresh. The user and logout calls first pass requireUser, which turns the bearer token
 * into a user row and a session id.
 */
#include "auth/auth_service.h"

#include "core/http_util.h"
#include "core/jwt_codec.h"
#include "core/password_hash.h"
#include "core/request_identity.h"
#include "core/sandbox_database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QRegularExpression>

#include <functional>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;
constexpr qint64 kFlowStateLifetimeSeconds = 300; // PKCE codes live 5 minutes
constexpr int kMinPasswordLength = 6;

bool isValidEmail(const QString &email)
{
    // Asks for exactly one @, no whitespace and a dot inside the domain with something on both
    // sides of it. It is a check of form and doesn't show that the mailbox exists.
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(email).hasMatch();
}

} // namespace

AuthService::AuthService(SandboxContext &context) : m_context(context), m_store(context) {}

void AuthService::install(QHttpServer &server)
{
    // Every API call passes the gateway's apikey check; failures inside a handler answer 500 in
    // GoTrue's shape instead of dropping the connection.
    auto api = [this](std::function<QHttpServerResponse(const QHttpServerRequest &)> handler) {
        // The handler is captured by value because the route runs long after install has returned.
        // The service itself is captured by pointer and must outlive the server's use of the
        // routes.
        return [this, handler](const QHttpServerRequest &request) -> QHttpServerResponse {
            // The response type can't be copied, so the refusal has to be moved out of the
            // optional.
            if (auto denied = http::checkApiKey(request, m_context))
                return std::move(*denied);
            try {
                return handler(request);
            } catch (const std::exception &e) {
                return http::gotrueError(request, 500, QStringLiteral("unexpected_failure"), QString::fromUtf8(e.what()));
            }
        };
    };

    server.route(QStringLiteral("/auth/v1/signup"), Method::Post, api([this](const QHttpServerRequest &r) { return signup(r); }));
    server.route(QStringLiteral("/auth/v1/token"), Method::Post, api([this](const QHttpServerRequest &r) { return token(r); }));
    server.route(QStringLiteral("/auth/v1/user"), Method::Get, api([this](const QHttpServerRequest &r) { return user(r); }));
    server.route(QStringLiteral("/auth/v1/logout"), Method::Post, api([this](const QHttpServerRequest &r) { return logout(r); }));
    server.route(QStringLiteral("/auth/v1/settings"), Method::Get, api([this](const QHttpServerRequest &r) { return settings(r); }));
}

// ---- Sign-up ------------------------------------------------------------------------------------

QHttpServerResponse AuthService::signup(const QHttpServerRequest &request)
{
    // The checks run from the body's form to the account's state, and the first failure decides
    // the answer. A body with only a phone number gets past the first check but fails the e-mail
    // format check, so sign-up works by e-mail alone.
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::gotrueError(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    // Trimmed and lower-cased exactly as in passwordGrant; the two must stay alike, or an account
    // could be created under a spelling that sign-in doesn't look up.
    const QString email = body->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body->value(QStringLiteral("password")).toString();
    if (email.isEmpty() && body->value(QStringLiteral("phone")).toString().isEmpty())
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"));
    if (password.isEmpty())
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"));
    if (!isValidEmail(email))
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"),
                                 QStringLiteral("Unable to validate email address: invalid format"));
    // The length counts UTF-16 units: five are refused, six accepted.
    if (password.size() < kMinPasswordLength) {
        return http::gotrueError(request, 422, QStringLiteral("weak_password"),
                                 QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength),
                                 QJsonObject{{QStringLiteral("weak_password"),
                                              QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
    }

    const bool confirm = m_context.switches.requireEmailConfirmation;
    // A known address has three outcomes. Without required confirmation the caller is told that
    // the user exists; with it, an unconfirmed user gets their own user object again, and a
    // confirmed one gets the invented object below.
    if (const auto existing = m_store.userByEmail(email)) {
        const bool confirmed = !existing->value(QStringLiteral("email_confirmed_at")).toString().isEmpty();
        if (!confirm)
            return http::gotrueError(request, 422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
        if (!confirmed)
            return http::gotrueJson(request, m_store.userObject(*existing)); // confirmation "sent" again
        // A fake, sanitised user so that registration status does not leak; identities is empty.
        const QString now = SandboxDatabase::nowIso();
        // Nothing is stored for this answer, and its fresh id belongs to no account.
        return http::gotrueJson(request, QJsonObject{
            {QStringLiteral("id"), SandboxDatabase::newId()},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("email"), email},
            {QStringLiteral("phone"), QString()},
            {QStringLiteral("confirmation_sent_at"), now},
            {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                                                         {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
            {QStringLiteral("user_metadata"), QJsonObject()},
            {QStringLiteral("identities"), QJsonArray()},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("updated_at"), now},
            {QStringLiteral("is_anonymous"), false},
        });
    }

    AuthStore::NewUser newUser;
    newUser.email = email;
    newUser.password = password;
    // When no confirmation is required the account counts as confirmed from the start, which fits
    // the session opened for it below.
    newUser.confirmed = !confirm;
    // A missing "data" entry becomes an empty object, and the display name taken from it below is
    // then empty too.
    newUser.userMetadata = body->value(QStringLiteral("data")).toObject();
    const QJsonObject row = m_store.createUser(newUser);
    m_store.ensureAppAccount(email, false, QStringLiteral("smtp"), newUser.userMetadata.value(QStringLiteral("display_name")).toString());
    // No session yet: the caller has to confirm the address and then sign in through the password
    // grant, which refuses unconfirmed accounts.
    if (confirm)
        return http::gotrueJson(request, m_store.userObject(row));
    return http::gotrueJson(request, m_store.startSession(row, QStringLiteral("password")));
}

// ---- Token grants -------------------------------------------------------------------------------

QHttpServerResponse AuthService::token(const QHttpServerRequest &request)
{
    // The grant type comes from the query string and the credentials from the JSON body. A missing
    // type becomes an empty string and ends at the unsupported answer. The body is parsed first,
    // so bad JSON is reported even when the grant type is unknown.
    const QString grant = http::queryValue(request.url(), QStringLiteral("grant_type")).value_or(QString());
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::gotrueError(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    if (grant == QLatin1String("password"))
        return passwordGrant(request, *body);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(request, *body);
    if (grant == QLatin1String("pkce"))
        return pkceGrant(request, *body);
    return http::gotrueError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

QHttpServerResponse AuthService::passwordGrant(const QHttpServerRequest &request, const QJsonObject &body)
{
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() && body.value(QStringLiteral("phone")).toString().isEmpty())
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    const auto row = m_store.userByEmail(email);
    const QString stored = row ? row->value(QStringLiteral("encrypted_password")).toString() : QString();
    // An unknown address, an account without a stored password and a wrong password share one
    // answer, so the caller can't tell which it was. This check also stands before the ban and
    // confirmation checks, so that those states are revealed only to someone who knows the
    // password.
    if (!row || stored.isEmpty() || !verifyPassword(password, stored))
        return http::gotrueError(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    const QString bannedUntil = row->value(QStringLiteral("banned_until")).toString();
    // The ban holds only while its end lies in the future, so one that has run out needs no
    // clean-up.
    if (!bannedUntil.isEmpty() && QDateTime::fromString(bannedUntil, Qt::ISODateWithMs) > QDateTime::currentDateTimeUtc())
        return http::gotrueError(request, 400, QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    if (row->value(QStringLiteral("email_confirmed_at")).toString().isEmpty())
        return http::gotrueError(request, 400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
    return http::gotrueJson(request, m_store.startSession(*row, QStringLiteral("password")));
}

QHttpServerResponse AuthService::refreshGrant(const QHttpServerRequest &request, const QJsonObject &body)
{
    const QString token = body.value(QStringLiteral("refresh_token")).toString();
    if (token.isEmpty())
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("refresh_token required"));
    // The store reports failure through this value, and the returned session is used only when it
    // is None.
    AuthStore::RefreshError error = AuthStore::RefreshError::None;
    const QJsonObject session = m_store.refresh(token, &error);
    switch (error) {
    case AuthStore::RefreshError::None:
        return http::gotrueJson(request, session);
    case AuthStore::RefreshError::AlreadyUsed:
        return http::gotrueError(request, 400, QStringLiteral("refresh_token_already_used"),
                                 QStringLiteral("Invalid Refresh Token: Already Used"));
    // Both cases leave the switch for the shared answer after it, so a client sees no difference
    // between an unknown token and one whose session has ended. A new enumerator without its own
    // case would end there as well.
    case AuthStore::RefreshError::NotFound:
    case AuthStore::RefreshError::SessionGone:
        break;
    }
    return http::gotrueError(request, 400, QStringLiteral("refresh_token_not_found"),
                             QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
}

QHttpServerResponse AuthService::pkceGrant(const QHttpServerRequest &request, const QJsonObject &body)
{
    // The auth code is the id of a row in auth_flow_states, which holds the challenge, the user
    // and any provider tokens from the earlier browser step. The verifier shows that the caller is
    // the one who began that step.
    const QString code = body.value(QStringLiteral("auth_code")).toString();
    const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
    if (code.isEmpty() || verifier.isEmpty())
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"),
                                 QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));
    SandboxDatabase &db = *m_context.database;
    const auto flow = db.selectOne(QStringLiteral("auth_flow_states"), QStringLiteral("id = ?"), {code});
    if (!flow)
        return http::gotrueError(request, 404, QStringLiteral("flow_state_not_found"),
                                 QStringLiteral("invalid flow state, no valid flow state found"));
    const QDateTime created = QDateTime::fromString(flow->value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
    // Whole seconds are compared with a strict sign: a code aged 300 seconds still works, one aged
    // 301 doesn't. A creation time that can't be parsed counts as expired. The stale row is
    // removed, so a second try with the same code answers 404 instead of 422.
    if (!created.isValid() || created.secsTo(QDateTime::currentDateTimeUtc()) > kFlowStateLifetimeSeconds) {
        db.remove(QStringLiteral("auth_flow_states"), QStringLiteral("id = ?"), {code});
        return http::gotrueError(request, 422, QStringLiteral("flow_state_expired"),
                                 QStringLiteral("invalid flow state, flow state has expired"));
    }
    const QString method = flow->value(QStringLiteral("code_challenge_method")).toString();
    const QString challenge = flow->value(QStringLiteral("code_challenge")).toString();
    // For "s256" the verifier is hashed with SHA-256 and base64url-encoded, the form in which the
    // challenge must have been saved. The comparison is case-sensitive, so the row has to hold the
    // method in lower case; any other value compares the verifier unchanged.
    const QString computed = method == QLatin1String("s256")
                                 ? QString::fromLatin1(JwtCodec::base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)))
                                 : verifier;
    if (computed != challenge)
        return http::gotrueError(request, 400, QStringLiteral("bad_code_verifier"),
                                 QStringLiteral("code challenge does not match previously saved code verifier"));
    // Looked up before the code is used up, since the row could name a user who no longer exists.
    const auto row = m_store.userById(flow->value(QStringLiteral("user_id")).toString());
    if (!row)
        return http::gotrueError(request, 404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    // Provider tokens are added only when present, so a client finds no key at all rather than an
    // empty string.
    QJsonObject extra;
    const QString providerToken = flow->value(QStringLiteral("provider_token")).toString();
    const QString providerRefresh = flow->value(QStringLiteral("provider_refresh_token")).toString();
    if (!providerToken.isEmpty())
        extra.insert(QStringLiteral("provider_token"), providerToken);
    if (!providerRefresh.isEmpty())
        extra.insert(QStringLiteral("provider_refresh_token"), providerRefresh);
    // Removed before the session starts, so exchanging the same code again ends in
    // flow_state_not_found.
    db.remove(QStringLiteral("auth_flow_states"), QStringLiteral("id = ?"), {code}); // single use
    // The recorded sign-in method is passed on to the session, with "oauth" standing in when the
    // row has none.
    const QString amr = flow->value(QStringLiteral("auth_method")).toString();
    return http::gotrueJson(request, m_store.startSession(*row, amr.isEmpty() ? QStringLiteral("oauth") : amr, extra));
}

// ---- User and logout ----------------------------------------------------------------------------

std::optional<QHttpServerResponse> AuthService::requireUser(const QHttpServerRequest &request, QJsonObject *userRow,
                                                            QString *sessionId)
{
    // Returns a refusal, or nullopt once all checks have passed; the two output values are written
    // only in that last case, so callers must return the refusal before reading them. A missing
    // bearer answers 401, everything after it 403.
    if (http::bearerToken(request).isEmpty())
        return http::gotrueError(request, 401, QStringLiteral("no_authorization"),
                                 QStringLiteral("This endpoint requires a valid Bearer token"));
    const RequestIdentity identity = identifyRequest(request, m_context);
    // An anonymous identity has no user behind it, so it is refused before the token's status is
    // looked at.
    if (identity.role == RequestIdentity::Role::Anon)
        return http::gotrueError(request, 403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
    if (!identity.isUser()) {
        // The message about a missing sub claim stands by itself; other failures get the general
        // signature prefix in front of their detail.
        const QString reason = identity.jwt.status == JwtCodec::Status::MissingSub
                                   ? identity.jwt.message
                                   : QStringLiteral("invalid JWT: unable to parse or verify signature, ") + identity.jwt.message;
        return http::gotrueError(request, 403, QStringLiteral("bad_jwt"), reason);
    }
    // A token can still verify after its account has been deleted, so the row is looked up on each
    // request.
    const auto row = m_store.userById(identity.userId);
    if (!row)
        return http::gotrueError(request, 403, QStringLiteral("user_not_found"),
                                 QStringLiteral("User from sub claim in JWT does not exist"));
    // A signed token stays valid until it expires, so the session is checked too; otherwise a
    // token from an ended session would go on working. A token without a session id skips this
    // check and leaves the caller an empty session id.
    if (!identity.sessionId.isEmpty() && !m_store.sessionExists(identity.sessionId))
        return http::gotrueError(request, 403, QStringLiteral("session_not_found"),
                                 QStringLiteral("Session from session_id claim in JWT does not exist"));
    *userRow = *row;
    *sessionId = identity.sessionId;
    return std::nullopt;
}

QHttpServerResponse AuthService::user(const QHttpServerRequest &request)
{
    QJsonObject row;
    QString sessionId;
    if (auto denied = requireUser(request, &row, &sessionId))
        return std::move(*denied);
    return http::gotrueJson(request, m_store.userObject(row));
}

QHttpServerResponse AuthService::logout(const QHttpServerRequest &request)
{
    // A call without a scope signs out globally. The scope is checked before the bearer, so an
    // unsupported one answers 400 even without a token.
    const QString scope = http::queryValue(request.url(), QStringLiteral("scope")).value_or(QStringLiteral("global"));
    if (scope != QLatin1String("global") && scope != QLatin1String("local") && scope != QLatin1String("others"))
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"),
                                 QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
    QJsonObject row;
    QString sessionId;
    if (auto denied = requireUser(request, &row, &sessionId))
        return std::move(*denied);
    // The session id goes along because "local" and "others" only make sense relative to the
    // session that is calling.
    m_store.signOut(row.value(QStringLiteral("id")).toString(), sessionId, scope);
    // A 204 has no body, so the JSON helper doesn't fit and the GoTrue headers are added by hand.
    QHttpServerResponse response = http::empty(204);
    http::addGotrueHeaders(request, response);
    return response;
}

QHttpServerResponse AuthService::settings(const QHttpServerRequest &request)
{
    // The opposite of the switch that signup reads, taken anew on each request, so clients are
    // told the behaviour that sign-up will actually show. The other values are fixed. No bearer is
    // needed here, only the apikey.
    const bool autoconfirm = !m_context.switches.requireEmailConfirmation;
    return http::gotrueJson(request, QJsonObject{
        {QStringLiteral("external"), QJsonObject{
            {QStringLiteral("anonymous_users"), false}, {QStringLiteral("apple"), false},
            {QStringLiteral("azure"), true}, {QStringLiteral("bitbucket"), false},
            {QStringLiteral("discord"), false}, {QStringLiteral("email"), true},
            {QStringLiteral("facebook"), false}, {QStringLiteral("github"), false},
            {QStringLiteral("gitlab"), false}, {QStringLiteral("google"), true},
            {QStringLiteral("phone"), false}, {QStringLiteral("saml"), false}}},
        {QStringLiteral("disable_signup"), false},
        {QStringLiteral("mailer_autoconfirm"), autoconfirm},
        {QStringLiteral("phone_autoconfirm"), false},
        {QStringLiteral("sms_provider"), QString()},
        {QStringLiteral("saml_enabled"), false},
    });
}

} // namespace tarvexa::sandbox
