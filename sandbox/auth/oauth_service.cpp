/*
 * Plays the provider's side and the auth service's side of an OAuth sign-in over three GET routes.
 * authorize checks the parameters and stores a pending request, whose row id travels as "state";
 * consentPage shows a form, or skips it for scripted runs; consentDecision consumes the request,
 * finds or creates the user, and redirects back to the app. The redirect carries a code when the
 * request had a code challenge, and the session tokens in the fragment otherwise. The steps share
 * nothing but that row, so redirect target, scopes and challenge are taken from it and not from
 * later requests.
 */
#include "auth/oauth_service.h"

#include "core/http_util.h"
#include "core/sandbox_database.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QRegularExpression>

#include <map>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;

// Go's url.Values encoding: percent-encoding with '+' for spaces.
QString formEncode(const QString &value)
{
    // Replacing %20 afterwards loses nothing, because a literal plus has already become %2B and a
    // literal percent sign %25. "a b+c" gives "a+b%2Bc".
    QString s = QString::fromLatin1(QUrl::toPercentEncoding(value));
    s.replace(QStringLiteral("%20"), QStringLiteral("+"));
    return s;
}

// The order comes from std::map, which iterates by key. An empty value still yields its key and
// the equals sign, so the "sb" marker comes out as "sb=".
QString encodeSorted(const std::map<QString, QString> &values)
{
    QStringList parts;
    for (const auto &[key, value] : values)
        parts.append(formEncode(key) + QLatin1Char('=') + formEncode(value));
    return parts.join(QLatin1Char('&'));
}

// Keeps the parameters the address already has: a query of a=1 with extra code=2 becomes
// a=1&code=2. extra must already be percent-encoded, since strict mode does not repair it.
QString appendQuery(const QUrl &url, const QString &extra)
{
    QUrl out = url;
    const QString existing = url.query(QUrl::FullyEncoded);
    out.setQuery(existing.isEmpty() ? extra : existing + QLatin1Char('&') + extra, QUrl::StrictMode);
    return QString::fromUtf8(out.toEncoded());
}

// Derives the id from a hash of provider and lower-cased e-mail, so the same address gets the same
// id at each sign-in and userByIdentity finds the user again. The provider is part of the input,
// so one address has different ids at the two providers.
QString providerUserIdFor(const QString &provider, const QString &email)
{
    const QByteArray digest = QCryptographicHash::hash((provider + QLatin1Char(':') + email.toLower()).toUtf8(),
                                                       QCryptographicHash::Sha256);
    if (provider == QLatin1String("google")) {
        // Google subject ids are 21 decimal digits.
        QString digits = QStringLiteral("1");
        // Each digest byte gives one digit by modulo 10: a byte of 183 gives 3. The cast to quint8
        // comes first because char may be signed and a negative remainder would not be a digit.
        // Twenty digits follow the leading 1, so the 32-byte digest does not wrap.
        for (int i = 0; digits.size() < 21; ++i)
            digits.append(QLatin1Char('0' + static_cast<quint8>(digest.at(i % digest.size())) % 10));
        return digits;
    }
    // Takes the first 16 bytes of the digest, 32 hex digits, and groups them 8-4-4-4-12 like a
    // UUID.
    const QString hex = QString::fromLatin1(digest.toHex());
    return hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
           + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString displayNameFor(const QString &email)
{
    // Takes the part before the @ sign and turns dots and underscores into spaces, so alex.morgan
    // becomes "Alex Morgan".
    QString local = email.section(QLatin1Char('@'), 0, 0);
    local.replace(QLatin1Char('.'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList words = local.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // w[0] needs a non-empty word; SkipEmptyParts above ensures that for names such as "a..b".
    // With no words left, the fixed name below is used.
    for (QString &w : words)
        w[0] = w[0].toUpper();
    return words.isEmpty() ? QStringLiteral("Sandbox User") : words.join(QLatin1Char(' '));
}

// Builds the profile a new user gets as both user_metadata and identity_data. With omitEmail the
// e-mail keys are left out entirely rather than set empty.
QJsonObject providerProfile(const QString &provider, const QString &providerId, const QString &email,
                            const QString &name, bool omitEmail)
{
    QJsonObject p{
        {QStringLiteral("iss"), provider == QLatin1String("google")
                                    ? QStringLiteral("https://accounts.google.com")
                                    : QStringLiteral("https://login.microsoftonline.com/9188040d-6c67-4c5b-b112-36a304b66dad/v2.0")},
        {QStringLiteral("sub"), providerId},
        {QStringLiteral("provider_id"), providerId},
        {QStringLiteral("name"), name},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("phone_verified"), false},
    };
    if (provider == QLatin1String("google")) {
        p.insert(QStringLiteral("avatar_url"), QString());
        p.insert(QStringLiteral("picture"), QString());
    } else {
        p.insert(QStringLiteral("custom_claims"), QJsonObject());
    }
    if (!omitEmail) {
        p.insert(QStringLiteral("email"), email.toLower());
        p.insert(QStringLiteral("email_verified"), true);
    }
    return p;
}

} // namespace

// The store gets the same context and keeps no state of its own, so what it writes is visible to
// other AuthStore objects on that context.
OAuthService::OAuthService(SandboxContext &context) : m_context(context), m_store(context) {}

void OAuthService::install(QHttpServer &server)
{
    // Browser-facing: no apikey (the real gateway leaves these open). Failures answer 500 in
    // GoTrue's shape instead of dropping the connection.
    auto guarded = [](const QHttpServerRequest &r, const std::function<QHttpServerResponse()> &handler) {
        try {
            return handler();
        } catch (const std::exception &e) {
            return http::gotrueError(r, 500, QStringLiteral("unexpected_failure"), QString::fromUtf8(e.what()));
        }
    };
    server.route(QStringLiteral("/auth/v1/authorize"), Method::Get, [this, guarded](const QHttpServerRequest &r) {
        return guarded(r, [&] { return authorize(r); });
    });
    // The <arg> part of the path arrives as the first handler argument. It can be any text; both
    // handlers compare it with the provider in the stored request before using it further.
    server.route(QStringLiteral("/auth/v1/sandbox-provider/<arg>/consent"), Method::Get,
                 [this, guarded](const QString &provider, const QHttpServerRequest &r) {
                     return guarded(r, [&] { return consentPage(r, provider); });
                 });
    server.route(QStringLiteral("/auth/v1/sandbox-provider/<arg>/decision"), Method::Get,
                 [this, guarded](const QString &provider, const QHttpServerRequest &r) {
                     return guarded(r, [&] { return consentDecision(r, provider); });
                 });
}

// Decides where the browser may be sent at the end. It runs when the request is stored, so
// consentDecision can use the stored address as it is.
QString OAuthService::allowedRedirect(const QString &redirectTo) const
{
    const QUrl site(m_context.publicBaseUrl);
    const QUrl url(redirectTo, QUrl::StrictMode);
    if (!redirectTo.isEmpty() && url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))) {
        // QHostAddress parses IP literals and does not resolve names. A loopback literal therefore
        // passes with any port, while a name such as localhost is null here and has to match the
        // site's host and scheme below.
        const QHostAddress host(url.host());
        if (!host.isNull() && host.isLoopback())
            return redirectTo;
        if (url.host() == site.host() && url.scheme() == site.scheme())
            return redirectTo;
    }
    // Like GoTrue: an address that fails the check silently falls back to the Site URL.
    return m_context.publicBaseUrl;
}

QHttpServerResponse OAuthService::authorize(const QHttpServerRequest &request)
{
    const QList<QPair<QString, QString>> items = http::queryItems(request.url());
    QString provider;
    QString redirectTo;
    QString scopes;
    QString challenge;
    QString method;
    QJsonObject passthrough;
    // Parameters that are neither read below nor listed here travel on to the consent page. The
    // listed ones are dropped; a caller's "state" in particular would clash with the one this
    // service puts into the same query.
    static const QStringList reserved = {QStringLiteral("client_id"), QStringLiteral("client_secret"),
                                         QStringLiteral("redirect_uri"), QStringLiteral("response_type"),
                                         QStringLiteral("state"), QStringLiteral("code_verifier")};
    // A parameter given more than once takes its last value, since each match overwrites the one
    // before.
    for (const auto &[key, value] : items) {
        if (key == QLatin1String("provider")) provider = value;
        else if (key == QLatin1String("redirect_to")) redirectTo = value;
        else if (key == QLatin1String("scopes")) scopes = value;
        else if (key == QLatin1String("code_challenge")) challenge = value;
        else if (key == QLatin1String("code_challenge_method")) method = value.toLower();
        else if (!reserved.contains(key)) passthrough.insert(key, value);
    }
    // Past this check the provider is one of two fixed words, so it can go into the consent path
    // below without encoding.
    if (provider != QLatin1String("google") && provider != QLatin1String("azure"))
        return http::gotrueError(request, 400, QStringLiteral("validation_failed"),
                                 QStringLiteral("Unsupported provider: Provider %1 could not be found").arg(provider));
    // Challenge and method must come together. A method alone fails the shape check on the empty
    // challenge, and a challenge alone fails the method check; with neither, the request uses the
    // implicit flow.
    if (!challenge.isEmpty() || !method.isEmpty()) {
        // 43 characters is the length of an unpadded base64url SHA-256 digest, the shape of an
        // S256 challenge.
        static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
        if (!shape.match(challenge).hasMatch())
            return http::gotrueError(request, 400, QStringLiteral("validation_failed"),
                                     QStringLiteral("code challenge has to be between 43 and 128 characters"));
        if (method != QLatin1String("s256") && method != QLatin1String("plain"))
            return http::gotrueError(request, 400, QStringLiteral("validation_failed"),
                                     QStringLiteral("code challenge method not supported"));
    }
    // Everything the later steps need is saved under a new row id. The challenge and its method
    // are stored as null together when absent, and consentDecision picks the flow by that.
    const QJsonObject stored = m_context.database->insert(QStringLiteral("auth_oauth_requests"), QJsonObject{
        {QStringLiteral("provider"), provider},
        {QStringLiteral("redirect_to"), allowedRedirect(redirectTo)},
        {QStringLiteral("scopes"), scopes},
        {QStringLiteral("code_challenge"), challenge.isEmpty() ? QJsonValue() : QJsonValue(challenge)},
        {QStringLiteral("code_challenge_method"), challenge.isEmpty() ? QJsonValue() : QJsonValue(method)},
        {QStringLiteral("passthrough"), passthrough},
    });
    // The fake provider's authorize page gets the pass-through parameters, as a real one would.
    QStringList query{QStringLiteral("state=") + stored.value(QStringLiteral("id")).toString()};
    // This is how login_hint and sandbox_consent get from the app's first request to consentPage.
    for (auto it = passthrough.begin(); it != passthrough.end(); ++it)
        query.append(formEncode(it.key()) + QLatin1Char('=') + formEncode(it.value().toString()));
    QUrl consent(m_context.publicBaseUrl + QStringLiteral("/auth/v1/sandbox-provider/%1/consent").arg(provider));
    consent.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return http::redirect(consent);
}

// Reads the pending request without consuming it, so the page can be reloaded until a decision is
// made. The provider in the path must match the stored one.
QHttpServerResponse OAuthService::consentPage(const QHttpServerRequest &request, const QString &provider)
{
    const QString state = http::queryValue(request.url(), QStringLiteral("state")).value_or(QString());
    const auto pending = m_context.database->selectOne(QStringLiteral("auth_oauth_requests"),
                                                       QStringLiteral("id = ? AND provider = ?"), {state, provider});
    if (!pending)
        return http::html("<!DOCTYPE html><html><body><h1>Unknown or expired sign-in request</h1></body></html>", 400);
    const QString hint = http::queryValue(request.url(), QStringLiteral("login_hint")).value_or(QString());
    const QString autoConsent = http::queryValue(request.url(), QStringLiteral("sandbox_consent")).value_or(QString());
    if (autoConsent == QLatin1String("allow") || autoConsent == QLatin1String("deny")) {
        // Scripted consent: skip the page (useful for tests and demos).
        QUrl decision(m_context.publicBaseUrl + QStringLiteral("/auth/v1/sandbox-provider/%1/decision").arg(provider));
        // state equals a stored row id and autoConsent is one of two known words, so just the hint
        // needs encoding. The arguments go in by one arg() call, which substitutes in a single
        // pass; in chained calls an encoded "%40" could be taken for a place marker. No name is
        // sent, so consentDecision derives it from the e-mail.
        decision.setQuery(QStringLiteral("state=%1&decision=%2&email=%3")
                              .arg(state, autoConsent, formEncode(hint)),
                          QUrl::StrictMode);
        return http::redirect(decision);
    }
    const bool google = provider == QLatin1String("google");
    const QString brand = google ? QStringLiteral("Google (sandbox)") : QStringLiteral("Microsoft (sandbox)");
    const QString email = !hint.isEmpty() ? hint
                                          : (google ? QStringLiteral("alex.morgan@gmail.sandbox.test")
                                                    : QStringLiteral("alex.morgan@outlook.sandbox.test"));
    const QString scopes = pending->value(QStringLiteral("scopes")).toString();
    // The form uses GET, so its fields become the query that consentDecision reads, and the
    // pressed button supplies "decision". Values land in text and in quoted attributes;
    // toHtmlEscaped covers both, as it also escapes double quotes. As above, one arg() call fills
    // all markers, so a percent sign in a value is not expanded again.
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Sign in – %1</title>"
        "<style>body{font-family:sans-serif;background:#f3f4f6;display:flex;justify-content:center;padding-top:60px}"
        "form{background:#fff;padding:32px;border-radius:8px;width:380px;box-shadow:0 2px 8px #0002}"
        "input{width:100%;padding:8px;margin:4px 0 12px;box-sizing:border-box}button{padding:8px 16px;margin-right:8px}"
        "code{font-size:12px;word-break:break-all}</style></head><body>"
        "<form method=\"get\" action=\"/auth/v1/sandbox-provider/%2/decision\">"
        "<h2>%1</h2><p>Tarvexa wants to access your account.</p><p>Requested scopes:<br><code>%3</code></p>"
        "<input type=\"hidden\" name=\"state\" value=\"%4\">"
        "<label>E-mail address<input name=\"email\" type=\"email\" value=\"%5\"></label>"
        "<label>Name<input name=\"name\" value=\"%6\"></label>"
        "<button type=\"submit\" name=\"decision\" value=\"allow\" id=\"allow\">Allow</button>"
        "<button type=\"submit\" name=\"decision\" value=\"deny\" id=\"deny\">Cancel</button>"
        "</form></body></html>")
        .arg(brand.toHtmlEscaped(), provider.toHtmlEscaped(), scopes.toHtmlEscaped(), state.toHtmlEscaped(),
             email.toHtmlEscaped(), displayNameFor(email).toHtmlEscaped());
    return http::html(page.toUtf8());
}

// Finishes the sign-in in this order: consume the request, handle a denial, settle the user's
// identity, make the app account, then issue a code or a session.
QHttpServerResponse OAuthService::consentDecision(const QHttpServerRequest &request, const QString &provider)
{
    SandboxDatabase &db = *m_context.database;
    const QString state = http::queryValue(request.url(), QStringLiteral("state")).value_or(QString());
    const auto pending = db.selectOne(QStringLiteral("auth_oauth_requests"), QStringLiteral("id = ? AND provider = ?"),
                                      {state, provider});
    if (!pending)
        return http::html("<!DOCTYPE html><html><body><h1>Unknown or expired sign-in request</h1></body></html>", 400);
    // Removed before the decision is looked at, so a state works once, whether the user allows or
    // denies. pending is a copy in memory and stays usable below.
    db.remove(QStringLiteral("auth_oauth_requests"), QStringLiteral("id = ?"), {state});
    const QUrl redirectTo(pending->value(QStringLiteral("redirect_to")).toString());
    const QJsonObject passthrough = pending->value(QStringLiteral("passthrough")).toObject();

    // Anything but "allow" counts as a denial, including a missing parameter.
    if (http::queryValue(request.url(), QStringLiteral("decision")).value_or(QString()) != QLatin1String("allow")) {
        const std::map<QString, QString> error{{QStringLiteral("error"), QStringLiteral("access_denied")},
                                               {QStringLiteral("error_code"), QStringLiteral("access_denied")},
                                               {QStringLiteral("error_description"), QStringLiteral("The user denied the request")}};
        // The error goes out twice, in the query and again in the fragment, so a client can read
        // it from either place. The fragment also carries the empty "sb" marker.
        std::map<QString, QString> fragment = error;
        fragment.insert({QStringLiteral("sb"), QString()});
        QUrl target(appendQuery(redirectTo, encodeSorted(error)));
        return http::redirect(QUrl(QString::fromUtf8(target.toEncoded()) + QLatin1Char('#') + encodeSorted(fragment)));
    }

    // Trimmed and lower-cased before use, so different spellings of one address lead to the same
    // provider id and the same user.
    QString email = http::queryValue(request.url(), QStringLiteral("email")).value_or(QString()).trimmed().toLower();
    if (email.isEmpty())
        email = provider == QLatin1String("google") ? QStringLiteral("alex.morgan@gmail.sandbox.test")
                                                    : QStringLiteral("alex.morgan@outlook.sandbox.test");
    QString name = http::queryValue(request.url(), QStringLiteral("name")).value_or(QString()).trimmed();
    if (name.isEmpty())
        name = displayNameFor(email);
    // The switch affects azure alone; google profiles keep their e-mail whatever its value.
    const bool omitEmail = provider == QLatin1String("azure") && m_context.switches.oauthOmitEmail;
    // The id is still derived from the entered address when the profile omits it, so a user
    // without a stored e-mail is recognised at the next sign-in.
    const QString providerId = providerUserIdFor(provider, email);
    const QJsonObject profile = providerProfile(provider, providerId, email, name, omitEmail);

    // Find the user by identity, else by verified e-mail (linking), else create one.
    std::optional<QJsonObject> row = m_store.userByIdentity(provider, providerId);
    if (!row && !omitEmail) {
        // Reached when this provider identity is new. Linking attaches it to the account that
        // already has the address instead of creating a second one. It is skipped with omitEmail,
        // as a provider that withholds the address gives nothing to match on. row predates the
        // link, but startSession reads the user again by id.
        row = m_store.userByEmail(email);
        if (row)
            m_store.addIdentity(row->value(QStringLiteral("id")).toString(), provider, providerId, profile, email);
    }
    if (!row) {
        AuthStore::NewUser newUser;
        // A withheld address is stored as null by createUser, and the profile serves as both
        // metadata and identity data.
        newUser.email = omitEmail ? QString() : email;
        newUser.confirmed = true;
        newUser.provider = provider;
        newUser.providerUserId = providerId;
        newUser.userMetadata = profile;
        newUser.identityData = profile;
        row = m_store.createUser(newUser);
    }
    // Uses the stored address, not the entered one. It is empty for a user created without an
    // e-mail, and ensureAppAccount then does nothing.
    const QString userEmail = row->value(QStringLiteral("email")).toString();
    m_store.ensureAppAccount(userEmail, false, provider == QLatin1String("google") ? QStringLiteral("google") : QStringLiteral("microsoft"), name);

    // The provider's own tokens; a refresh token only when the provider would issue one.
    const QString scopes = pending->value(QStringLiteral("scopes")).toString();
    // The two providers signal this differently: google by the access_type=offline parameter,
    // azure by a scope. Splitting the scopes makes the match exact, so "openid offline_access"
    // counts but a longer word containing it does not.
    const bool offline = provider == QLatin1String("google")
                             ? passthrough.value(QStringLiteral("access_type")).toString() == QLatin1String("offline")
                             : scopes.split(QLatin1Char(' ')).contains(QStringLiteral("offline_access"));
    const QString providerToken = (provider == QLatin1String("google") ? QStringLiteral("ya29.sandbox-") : QStringLiteral("EwB.sandbox-"))
                                  + http::randomToken(40);
    const QString providerRefresh = offline ? (provider == QLatin1String("google") ? QStringLiteral("1//0sandbox-") : QStringLiteral("M.C5.sandbox-"))
                                                  + http::randomToken(40)
                                            : QString();

    // A null challenge reads back as an empty string, which selects the implicit flow below.
    const QString challenge = pending->value(QStringLiteral("code_challenge")).toString();
    if (!challenge.isEmpty()) {
        // No session is started in this branch. The row keeps the user, the challenge and the
        // provider's tokens, and the browser receives just the row id as the code, so no token
        // appears in the address.
        const QJsonObject flow = db.insert(QStringLiteral("auth_flow_states"), QJsonObject{
            {QStringLiteral("user_id"), row->value(QStringLiteral("id"))},
            {QStringLiteral("provider"), provider},
            {QStringLiteral("code_challenge"), challenge},
            {QStringLiteral("code_challenge_method"), pending->value(QStringLiteral("code_challenge_method"))},
            {QStringLiteral("provider_token"), providerToken},
            {QStringLiteral("provider_refresh_token"), providerRefresh.isEmpty() ? QJsonValue() : QJsonValue(providerRefresh)},
            {QStringLiteral("auth_method"), QStringLiteral("oauth")},
        });
        return http::redirect(QUrl(appendQuery(redirectTo, QStringLiteral("code=") + flow.value(QStringLiteral("id")).toString())));
    }

    // Implicit flow: tokens in the fragment, keys sorted, plus the empty "sb" marker.
    const QJsonObject session = m_store.startSession(*row, QStringLiteral("oauth"));
    // The two expiry values are JSON numbers, on which toString() would return an empty string,
    // hence the conversion through toInteger(). provider_refresh_token is added below only if
    // there is one; std::map still puts it in key order.
    std::map<QString, QString> fragment{
        {QStringLiteral("access_token"), session.value(QStringLiteral("access_token")).toString()},
        {QStringLiteral("expires_at"), QString::number(session.value(QStringLiteral("expires_at")).toInteger())},
        {QStringLiteral("expires_in"), QString::number(session.value(QStringLiteral("expires_in")).toInteger())},
        {QStringLiteral("provider_token"), providerToken},
        {QStringLiteral("refresh_token"), session.value(QStringLiteral("refresh_token")).toString()},
        {QStringLiteral("sb"), QString()},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
    };
    if (!providerRefresh.isEmpty())
        fragment.insert({QStringLiteral("provider_refresh_token"), providerRefresh});
    QUrl target = redirectTo;
    // A fragment already on the redirect address is dropped, so the result has a single # followed
    // by the tokens. The address's own query stays.
    target.setFragment(QString());
    return http::redirect(QUrl(QString::fromUtf8(target.toEncoded(QUrl::RemoveFragment)) + QLatin1Char('#') + encodeSorted(fragment)));
}

} // namespace tarvexa::sandbox
