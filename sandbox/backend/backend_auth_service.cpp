/*
 * Answers the backend's account endpoints with JSON. install() binds each path to a handler; apart
 * from /auth/status and /auth/logout they run behind authenticated(), which supplies the
 * BackendUser. State lives in the sandbox database under the user's email: a users row, one row
 * for provider tokens, one for mail-server settings, and a log of activity events. Handlers that
 * write call ensureUserRow() before updateUser(), because the latter only changes a row that
 * already exists. The mail_provider column links the parts: storing tokens or connecting a server
 * sets it, and providerStatus() reads it to choose which credentials to look for.
 */
#include "backend/backend_auth_service.h"

#include "auth/auth_store.h"
#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "seed/mailbox_seeder.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;
// The order matters to clients: the first field in this list that is missing is the one reported.
// Names ending in _port get the looser port check below.
const QStringList kMailFields = {QStringLiteral("imap_host"), QStringLiteral("imap_port"), QStringLiteral("smtp_host"),
                                 QStringLiteral("smtp_port"), QStringLiteral("username"), QStringLiteral("password")};

// Rejects a body that lacks one of the six mail-server fields; returns the problem or empty.
QString missingMailField(const QJsonObject &body)
{
    // Stops at the first gap, so a body holding only imap_host is answered with "Field required:
    // imap_port" and says nothing of the other four.
    for (const QString &field : kMailFields) {
        // An absent key gives an undefined value whose toString() is empty, so absent, null and ""
        // all count as missing. So does a number given for a text field, since toString() does not
        // convert it.
        const QJsonValue v = body.value(field);
        const bool isPort = field.endsWith(QLatin1String("_port"));
        // A port may be a JSON number or a non-empty string: 993 and "993" both pass. "abc" passes
        // here as well, but testMailServer() reads it as 0 and refuses the connection.
        if (isPort ? !(v.isDouble() || (v.isString() && !v.toString().isEmpty())) : v.toString().isEmpty())
            return QStringLiteral("Field required: %1").arg(field);
    }
    // Callers test the result with isEmpty(), so an empty string means the body is complete.
    return {};
}

// Translates the sign-in provider into the value kept in mail_provider. Only "azure" changes its
// name, to "microsoft"; whatever is neither "google" nor "azure", an empty string included,
// becomes "smtp", which means the user brings their own mail server.
QString mailProviderFor(const QString &authProvider)
{
    if (authProvider == QLatin1String("google"))
        return QStringLiteral("google");
    if (authProvider == QLatin1String("azure"))
        return QStringLiteral("microsoft");
    return QStringLiteral("smtp");
}

} // namespace

BackendAuthService::BackendAuthService(SandboxContext &context) : m_context(context) {}

// The handlers capture this, so the service has to live for as long as the server can still
// dispatch requests to it.
void BackendAuthService::install(QHttpServer &server)
{
    auto &ctx = m_context;
    // Registered without authenticated() because a request without a valid user must get an
    // ordinary answer here, not an error.
    server.route(QStringLiteral("/auth/status"), Method::Get, [this](const QHttpServerRequest &r) { return status(r); });
    // Called right after the auth sign-out, so usually without a token: always succeeds.
    server.route(QStringLiteral("/auth/logout"), Method::Post, [](const QHttpServerRequest &) {
        return http::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("message"), QStringLiteral("Logged out")}});
    });
    server.route(QStringLiteral("/auth/store-provider-tokens"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) { return storeProviderTokens(r, u); }));
    server.route(QStringLiteral("/auth/provider-status"), Method::Get,
                 authenticated(ctx, [this](const QHttpServerRequest &, const BackendUser &u) { return providerStatus(u); }));
    // The user is ignored on purpose: the test depends only on the posted settings and stores
    // nothing, but still requires a signed-in caller.
    server.route(QStringLiteral("/auth/smtp/test"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &) { return smtpTest(r); }));
    server.route(QStringLiteral("/auth/smtp/connect"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) { return smtpConnect(r, u); }));
    // These values repeat the fallbacks in completeInitialForm(), and the two arrays repeat what
    // it accepts. Change both places together, or clients will offer choices that the form then
    // rejects with 400.
    server.route(QStringLiteral("/auth/defaults"), Method::Get, authenticated(ctx, [](const QHttpServerRequest &, const BackendUser &) {
        return http::json(QJsonObject{
            {QStringLiteral("time_format"), QStringLiteral("24h")},
            {QStringLiteral("language"), QStringLiteral("en")},
            {QStringLiteral("agent_language"), QStringLiteral("en")},
            {QStringLiteral("theme"), QStringLiteral("system")},
            {QStringLiteral("timezone"), QStringLiteral("auto")},
            {QStringLiteral("fetch_limit"), 100},
            {QStringLiteral("languages"), QJsonArray{QStringLiteral("en"), QStringLiteral("sv")}},
            {QStringLiteral("time_formats"), QJsonArray{QStringLiteral("12h"), QStringLiteral("24h")}},
        });
    }));
    server.route(QStringLiteral("/auth/complete-initial-form"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) { return completeInitialForm(r, u); }));
    server.route(QStringLiteral("/auth/complete-onboarding"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &, const BackendUser &u) { return completeOnboarding(u); }));
    server.route(QStringLiteral("/activity/heartbeat"), Method::Post,
                 authenticated(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) { return heartbeat(r, u); }));
}

// Returns the users row as it stands after the account has been ensured, so callers can read
// columns such as mail_provider right away. The dereference relies on ensureAppAccount() having
// left a row under exactly this email.
QJsonObject BackendAuthService::ensureUserRow(const BackendUser &user)
{
    // The backend creates the user's record on first contact.
    AuthStore(m_context).ensureAppAccount(user.email, false, mailProviderFor(user.provider));
    return *m_context.database->selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {user.email});
}

// Writes only the columns named in changes and leaves the others alone. An update that matches no
// row changes nothing, so ensureUserRow() has to come first.
void BackendAuthService::updateUser(const QString &email, const QJsonObject &changes)
{
    m_context.database->update(QStringLiteral("users"), changes, QStringLiteral("email = ?"), {email});
}

QHttpServerResponse BackendAuthService::status(const QHttpServerRequest &request)
{
    // No user is a normal outcome: the client learns authenticated = false and the database is not
    // touched.
    const auto user = backendUser(request, m_context);
    if (!user)
        return http::json(QJsonObject{{QStringLiteral("authenticated"), false}});
    // This route is not wrapped by authenticated(), so an exception from the database work has to
    // be turned into a 500 answer here.
    try {
        const QJsonObject row = ensureUserRow(*user);
        // The email doubles as user_id, just as it does in the credential tables. The provider
        // comes from the stored row and not from the sign-in: someone who signed in with Google
        // and later connected their own server sees "smtp".
        return http::json(QJsonObject{
            {QStringLiteral("authenticated"), true},
            {QStringLiteral("user_id"), user->email},
            {QStringLiteral("email"), user->email},
            {QStringLiteral("provider"), row.value(QStringLiteral("mail_provider"))},
            {QStringLiteral("theme"), row.value(QStringLiteral("theme"))},
            {QStringLiteral("time_format"), row.value(QStringLiteral("time_format"))},
            {QStringLiteral("language"), row.value(QStringLiteral("language"))},
            {QStringLiteral("agent_language"), row.value(QStringLiteral("agent_language"))},
            {QStringLiteral("timezone"), row.value(QStringLiteral("timezone"))},
            {QStringLiteral("initial_fetch_complete"), row.value(QStringLiteral("initial_fetch_complete"))},
            {QStringLiteral("initial_fetch_total"), row.value(QStringLiteral("initial_fetch_total"))},
            {QStringLiteral("initial_fetch_progress"), row.value(QStringLiteral("initial_fetch_progress"))},
            {QStringLiteral("onboarding_initial_form_complete"), row.value(QStringLiteral("onboarding_initial_form_complete"))},
            {QStringLiteral("onboarding_set_new_emails_complete"), row.value(QStringLiteral("onboarding_set_new_emails_complete"))},
        });
    } catch (const std::exception &e) {
        return http::detailError(500, QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())));
    }
}

QHttpServerResponse BackendAuthService::storeProviderTokens(const QHttpServerRequest &request, const BackendUser &user)
{
    const auto body = http::jsonObjectBody(request);
    // No body, a body that is not an object, and a token that is not a string all end as an empty
    // token, so one check covers them.
    const QString token = body ? body->value(QStringLiteral("provider_token")).toString() : QString();
    if (token.isEmpty()) {
        // The message is sent under both "error" and "detail", so a client can read either key.
        return http::json(QJsonObject{{QStringLiteral("success"), false},
                                      {QStringLiteral("error"), QStringLiteral("provider_token is required")},
                                      {QStringLiteral("detail"), QStringLiteral("provider_token is required")}},
                          400);
    }
    // The provider follows from how the user signed in; a provider named in the body is not looked
    // at. From here on body is known to be set, since without it the token would have been empty.
    const QString provider = mailProviderFor(user.provider);
    const QJsonValue refresh = body->value(QStringLiteral("provider_refresh_token"));
    QJsonObject row{{QStringLiteral("user_id"), user.email},
                    {QStringLiteral("provider"), provider},
                    {QStringLiteral("provider_token"), token}};
    // An absent refresh token keeps the one stored before (the provider only issues it once).
    if (refresh.isString() && !refresh.toString().isEmpty())
        row.insert(QStringLiteral("provider_refresh_token"), refresh);
    // The users row must exist before updateUser() below, or the new mail_provider would be lost.
    ensureUserRow(user);
    // With user_id as the conflict key there is one row per user: a second call replaces the token
    // instead of adding another row.
    m_context.database->upsert(QStringLiteral("provider_credentials"), row, {QStringLiteral("user_id")});
    // After a Google or Microsoft sign-in this makes providerStatus() look at
    // provider_credentials, even if the user had connected their own server before.
    updateUser(user.email, QJsonObject{{QStringLiteral("mail_provider"), provider}});
    return http::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("provider"), provider}});
}

// Connected means that a credentials row exists for the current provider. The stored token or
// password is not tried out.
QHttpServerResponse BackendAuthService::providerStatus(const BackendUser &user)
{
    const QJsonObject row = ensureUserRow(user);
    SandboxDatabase &db = *m_context.database;
    QString provider = row.value(QStringLiteral("mail_provider")).toString();
    // A row without a mail_provider falls back to the one implied by the sign-in.
    if (provider.isEmpty())
        provider = mailProviderFor(user.provider);
    // The two kinds of credentials can exist side by side. With mail_provider "smtp" only
    // mail_server_credentials counts, so a leftover token row does not make the account look
    // connected.
    const bool connected = provider == QLatin1String("smtp")
                               ? db.count(QStringLiteral("mail_server_credentials"), QStringLiteral("user_id = ?"), {user.email}) > 0
                               : db.count(QStringLiteral("provider_credentials"), QStringLiteral("user_id = ?"), {user.email}) > 0;
    return http::json(QJsonObject{{QStringLiteral("provider"), provider}, {QStringLiteral("connected"), connected}});
}

// Plays a mail server without opening a connection: host and port are compared with the demo
// values, then the login is judged by simple rules. smtpTest() and smtpConnect() share it, so both
// come to the same verdict for the same settings.
QJsonObject BackendAuthService::testMailServer(const QJsonObject &settings)
{
    // Trimming and lowercasing let stray spaces and capitals pass. The comparison below therefore
    // needs the demo hosts to be in lower case.
    const QString imapHost = settings.value(QStringLiteral("imap_host")).toString().trimmed().toLower();
    const QString smtpHost = settings.value(QStringLiteral("smtp_host")).toString().trimmed().toLower();
    // Going through QVariant accepts both forms of a port: 993 and "993" give 993. Text that is no
    // number gives 0, which is in neither port list.
    const int imapPort = settings.value(QStringLiteral("imap_port")).toVariant().toInt();
    const int smtpPort = settings.value(QStringLiteral("smtp_port")).toVariant().toInt();
    const QString username = settings.value(QStringLiteral("username")).toString();
    const QString password = settings.value(QStringLiteral("password")).toString();
    QJsonArray errors;

    // Checks one protocol and adds at most one error. Host and port come first, as with a real
    // server, where a login can only fail once the connection stands.
    auto check = [&](const QString &kind, const QString &host, int port, const QString &expectedHost,
                     const QList<int> &ports) {
        if (host != expectedHost || !ports.contains(port)) {
            errors.append(QStringLiteral("%1: Connection refused (%2:%3)").arg(kind, host).arg(port));
            return false;
        }
        // The password "invalid-password" is the switch for trying out a failed login; other
        // passwords are accepted as long as the username contains an @.
        if (password == QLatin1String("invalid-password") || !username.contains(QLatin1Char('@'))) {
            errors.append(QStringLiteral("%1: Authentication failed for %2").arg(kind, username));
            return false;
        }
        return true;
    };
    // Both checks run before the results are combined, so the answer can report two problems at
    // once. With the right hosts, IMAP port 143 and SMTP port 2525, imap_ok is true, smtp_ok is
    // false and errors holds a single SMTP entry.
    const bool imapOk = check(QStringLiteral("IMAP"), imapHost, imapPort, MailboxSeeder::demoImapHost(), {993, 143});
    const bool smtpOk = check(QStringLiteral("SMTP"), smtpHost, smtpPort, MailboxSeeder::demoSmtpHost(), {587, 465, 25});
    return QJsonObject{{QStringLiteral("success"), imapOk && smtpOk},
                       {QStringLiteral("imap_ok"), imapOk},
                       {QStringLiteral("smtp_ok"), smtpOk},
                       {QStringLiteral("errors"), errors}};
}

// A failed test is still a regular answer with success = false and its errors. Only a body that
// cannot be tested gets an error status: 400 when it is no object, 422 when a field is missing.
QHttpServerResponse BackendAuthService::smtpTest(const QHttpServerRequest &request)
{
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::detailError(400, QStringLiteral("Request body must be a JSON object"));
    if (const QString missing = missingMailField(*body); !missing.isEmpty())
        return http::detailError(422, missing);
    return http::json(testMailServer(*body));
}

QHttpServerResponse BackendAuthService::smtpConnect(const QHttpServerRequest &request, const BackendUser &user)
{
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::detailError(400, QStringLiteral("Request body must be a JSON object"));
    if (const QString missing = missingMailField(*body); !missing.isEmpty())
        return http::detailError(422, missing);
    // The settings are tested again here, so connecting does not depend on an earlier call to
    // /auth/smtp/test.
    const QJsonObject result = testMailServer(*body);
    // Unlike smtpTest(), a failure here is a 400, with the errors joined by "; " into one detail
    // text. Nothing has been written at this point, so earlier settings stay in force.
    if (!result.value(QStringLiteral("success")).toBool()) {
        QStringList errors;
        for (const auto &e : result.value(QStringLiteral("errors")).toArray())
            errors.append(e.toString());
        return http::detailError(400, QStringLiteral("Could not connect: ") + errors.join(QStringLiteral("; ")));
    }
    ensureUserRow(user);
    // Hosts and ports are normalised exactly as in testMailServer(), so the stored values are the
    // ones that passed: a port sent as "993" is stored as the number 993. Keep the two in step.
    m_context.database->upsert(QStringLiteral("mail_server_credentials"), QJsonObject{
        {QStringLiteral("user_id"), user.email},
        {QStringLiteral("imap_host"), body->value(QStringLiteral("imap_host")).toString().trimmed().toLower()},
        {QStringLiteral("imap_port"), body->value(QStringLiteral("imap_port")).toVariant().toInt()},
        {QStringLiteral("smtp_host"), body->value(QStringLiteral("smtp_host")).toString().trimmed().toLower()},
        {QStringLiteral("smtp_port"), body->value(QStringLiteral("smtp_port")).toVariant().toInt()},
        {QStringLiteral("username"), body->value(QStringLiteral("username"))},
        {QStringLiteral("password"), body->value(QStringLiteral("password"))},
    }, {QStringLiteral("user_id")});
    // Makes providerStatus() look at mail_server_credentials from now on. A provider_credentials
    // row, if there is one, is left in place.
    updateUser(user.email, QJsonObject{{QStringLiteral("mail_provider"), QStringLiteral("smtp")}});
    return http::json(QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"), QStringLiteral("Email account connected successfully")}});
}

QHttpServerResponse BackendAuthService::completeInitialForm(const QHttpServerRequest &request, const BackendUser &user)
{
    // The form values travel in the query string; the request body is not read.
    const QUrl url = request.url();
    // Absent and empty parameters both take the fallback, so "?language=" means "en" and is not
    // rejected.
    auto param = [&](const QString &key, const QString &fallback) {
        const auto v = http::queryValue(url, key);
        return v && !v->isEmpty() ? *v : fallback;
    };
    const QString timeFormat = param(QStringLiteral("time_format"), QStringLiteral("24h"));
    const QString language = param(QStringLiteral("language"), QStringLiteral("en"));
    const QString theme = param(QStringLiteral("theme"), QStringLiteral("system"));
    const QString agentLanguage = param(QStringLiteral("agent_language"), QStringLiteral("en"));
    const QString timezone = param(QStringLiteral("timezone"), QStringLiteral("auto"));
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("sv")};
    // Only the time format and the two languages are checked against fixed values; theme and
    // timezone are stored as given. The checks come before the first write, so a 400 leaves the
    // user unchanged.
    if (timeFormat != QLatin1String("12h") && timeFormat != QLatin1String("24h"))
        return http::detailError(400, QStringLiteral("Invalid time_format: %1").arg(timeFormat));
    if (!languages.contains(language))
        return http::detailError(400, QStringLiteral("Invalid language: %1").arg(language));
    if (!languages.contains(agentLanguage))
        return http::detailError(400, QStringLiteral("Invalid agent_language: %1").arg(agentLanguage));
    ensureUserRow(user);
    // All five settings are written each time, so a parameter left out is reset to its fallback. A
    // second call with only theme=dark also puts the language back to "en".
    updateUser(user.email, QJsonObject{
        {QStringLiteral("time_format"), timeFormat},
        {QStringLiteral("language"), language},
        {QStringLiteral("theme"), theme},
        {QStringLiteral("agent_language"), agentLanguage},
        {QStringLiteral("timezone"), timezone},
        {QStringLiteral("onboarding_initial_form_complete"), true},
    });
    return http::json(QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"), QStringLiteral("Initial form completed")}});
}

// Sets its flag without looking at onboarding_initial_form_complete, and calling it again gives
// the same result.
QHttpServerResponse BackendAuthService::completeOnboarding(const BackendUser &user)
{
    ensureUserRow(user);
    updateUser(user.email, QJsonObject{{QStringLiteral("onboarding_set_new_emails_complete"), true}});
    return http::json(QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("message"), QStringLiteral("Onboarding completed")}});
}

QHttpServerResponse BackendAuthService::heartbeat(const QHttpServerRequest &request, const BackendUser &user)
{
    const auto body = http::jsonObjectBody(request);
    // A heartbeat is not refused for its body: with no JSON object, or an activity_type that is
    // missing or not a string, it counts as "app_open".
    const QString type = body ? body->value(QStringLiteral("activity_type")).toString(QStringLiteral("app_open"))
                              : QStringLiteral("app_open");
    ensureUserRow(user);
    // Each heartbeat adds an event row, while last_active_at below keeps just the latest time.
    m_context.database->insert(QStringLiteral("activity_events"),
                               QJsonObject{{QStringLiteral("user_id"), user.email}, {QStringLiteral("activity_type"), type}});
    updateUser(user.email, QJsonObject{{QStringLiteral("last_active_at"), SandboxDatabase::nowIso()}});
    return http::json(QJsonObject{{QStringLiteral("success"), true}});
}

} // namespace tarvexa::sandbox
