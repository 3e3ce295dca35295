/*
 * Converts between the auth service's JSON and AuthSession. Reading goes field by field through
 * small helpers that end in invalid() on a bad value, so a caller gets a complete session or a
 * ServiceError. Writing produces a form that the reading side accepts again.
 */
#include "services/auth/session_json.h"

#include "core/json_util.h"
#include "services/backend/service_error.h"

#include <cmath>

namespace tarvexa {

namespace {

// Never returns, which lets the helpers go on after a failed check without a return of their own.
[[noreturn]] void invalid(const char *key, const char *expected)
{
    throw ServiceError(QStringLiteral("Invalid session from auth service: \"%1\" is %2")
                           .arg(QLatin1String(key), QLatin1String(expected)));
}

// Absent, null, non-text and empty values are all refused alike.
QString requiredText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        invalid(key, "missing or not a text");
    return value.toString();
}

// Absent and null both become an empty text; another type is still an error.
QString optionalText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        invalid(key, "not a text");
    return value.toString();
}

std::optional<qint64> optionalSeconds(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // NaN marks a value that is not a number. Zero passes, and a fraction is cut: 3599.9 becomes
    // 3599.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::isnan(number) || number < 0)
        invalid(key, "not a number of seconds");
    return static_cast<qint64>(number);
}

} // namespace

AuthSession sessionFromJson(const QJsonObject &object, qint64 nowSecs)
{
    AuthSession session;
    session.accessToken = requiredText(object, "access_token");
    session.refreshToken = requiredText(object, "refresh_token");
    const std::optional<qint64> expiresAt = optionalSeconds(object, "expires_at");
    const std::optional<qint64> expiresIn = optionalSeconds(object, "expires_in");
    // An absolute expires_at wins. Otherwise, with nowSecs 1000, an expires_in of 600 gives 1600,
    // and no lifetime at all gives 4600.
    session.expiresAt = expiresAt ? *expiresAt : nowSecs + expiresIn.value_or(3600);
    session.providerToken = optionalText(object, "provider_token");
    session.providerRefreshToken = optionalText(object, "provider_refresh_token");
    const QJsonValue user = object.value(QLatin1String("user"));
    // Absent or null is allowed and leaves the user object empty.
    if (!user.isUndefined() && !user.isNull() && !user.isObject())
        invalid("user", "not an object");
    session.user = user.toObject();
    return session;
}

QByteArray sessionToJson(const AuthSession &session)
{
    // Only the absolute expiry is written, since a relative expires_in would lose its meaning once
    // stored. Hence looksLikeSession is false for this form.
    QJsonObject object{{QLatin1String("access_token"), session.accessToken},
                       {QLatin1String("token_type"), QStringLiteral("bearer")},
                       {QLatin1String("expires_at"), session.expiresAt},
                       {QLatin1String("refresh_token"), session.refreshToken},
                       {QLatin1String("user"), session.user}};
    // Left out when empty; reading turns the missing key back into an empty text.
    if (!session.providerToken.isEmpty())
        object.insert(QLatin1String("provider_token"), session.providerToken);
    if (!session.providerRefreshToken.isEmpty())
        object.insert(QLatin1String("provider_refresh_token"), session.providerRefreshToken);
    return json::compact(object);
}

// Checks only that the keys are present; sessionFromJson judges their values.
bool looksLikeSession(const QJsonObject &object)
{
    return object.contains(QLatin1String("access_token")) && object.contains(QLatin1String("refresh_token"))
        && object.contains(QLatin1String("expires_in"));
}

} // namespace tarvexa
