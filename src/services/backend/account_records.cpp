/*
 * Translates the account endpoints' JSON into records and the mail server credentials into a
 * request body. The account status is read tolerantly: its fields, apart from `authenticated`, go
 * through the lenient helpers, which log a bad value and keep a default. The other records use the
 * field readers directly, so an exception from those ends the read and reaches the caller. Each
 * read passes on the name of its endpoint as context.
 */
#include "services/backend/account_records.h"

#include "core/logging.h"
#include "services/backend/json_answer.h"

#include <QJsonArray>

namespace tarvexa {

namespace {

// Shared by the lenient helpers and the strict read of `authenticated`, so it must stay the name
// of the status call.
const QString statusContext = QStringLiteral("GET /auth/status");

// The status decides where the user goes next, so one odd field (a fractional progress, a
// number for a name) must not fail the whole read: it is logged and takes its default. Only
// `authenticated` stays strict, since guessing it could sign a user out.
template<typename T, typename Read>
T lenient(const QJsonObject &object, QLatin1StringView key, T fallback, Read read)
{
    // The fallback serves twice: the reader receives it, and it is returned here if the reader
    // throws.
    try {
        return read(object, key, statusContext, fallback);
    } catch (const std::exception &error) {
        qCWarning(lcBackend) << "Ignoring a field of the account status:" << error.what();
        return fallback;
    }
}

QString lenientText(const QJsonObject &object, QLatin1StringView key, const QString &fallback = {})
{
    // The lambda gives textField the four-argument form in which lenient calls its reader.
    return lenient<QString>(object, key, fallback, [](const auto &o, auto k, const auto &c, const QString &f) {
        return textField(o, k, c, f);
    });
}

// A flag that cannot be read counts as false, so a step is taken as not yet done.
bool lenientBool(const QJsonObject &object, QLatin1StringView key)
{
    return lenient<bool>(object, key, false, [](const auto &o, auto k, const auto &c, bool f) {
        return boolField(o, k, c, f);
    });
}

qint64 lenientInteger(const QJsonObject &object, QLatin1StringView key)
{
    // JSON has a single number type, so whole numbers leave through this branch too: 12.7 gives 12
    // and 40 gives 40. The strict reader below sees only values that are not numbers.
    const QJsonValue value = object.value(key);
    // A progress sent as a fraction still counts.
    if (value.isDouble())
        return qint64(value.toDouble());
    return lenient<qint64>(object, key, 0, [](const auto &o, auto k, const auto &c, qint64 f) {
        return integerField(o, k, c, f);
    });
}

} // namespace

AuthStatus AuthStatus::fromJson(const QJsonObject &object)
{
    AuthStatus status;
    // Read without the lenient wrapper, so an exception here ends the whole status read.
    status.authenticated = boolField(object, QLatin1String("authenticated"), statusContext);
    status.userId = lenientText(object, QLatin1String("user_id"));
    status.theme = lenientText(object, QLatin1String("theme"));
    // The member's own default is passed as fallback, so an unreadable value leaves "24h". The
    // timezone below works the same way, while the other texts fall back to empty.
    status.timeFormat = lenientText(object, QLatin1String("time_format"), status.timeFormat);
    status.language = lenientText(object, QLatin1String("language"));
    status.agentLanguage = lenientText(object, QLatin1String("agent_language"));
    status.timezone = lenientText(object, QLatin1String("timezone"), status.timezone);
    status.initialFetchComplete = lenientBool(object, QLatin1String("initial_fetch_complete"));
    status.initialFetchTotal = lenientInteger(object, QLatin1String("initial_fetch_total"));
    status.initialFetchProgress = lenientInteger(object, QLatin1String("initial_fetch_progress"));
    status.onboardingInitialFormComplete = lenientBool(object, QLatin1String("onboarding_initial_form_complete"));
    status.onboardingSetNewEmailsComplete = lenientBool(object, QLatin1String("onboarding_set_new_emails_complete"));
    // Keeps the whole answer, including keys not read above and values replaced by a default.
    status.raw = object;
    return status;
}

// Ports are sent as JSON numbers. The object contains the password in plain text, so it must not
// be logged.
QJsonObject MailServerCredentials::toJson() const
{
    return {{QLatin1String("imap_host"), imapHost},
            {QLatin1String("imap_port"), imapPort},
            {QLatin1String("smtp_host"), smtpHost},
            {QLatin1String("smtp_port"), smtpPort},
            {QLatin1String("username"), username},
            {QLatin1String("password"), password}};
}

SmtpTestResult SmtpTestResult::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("POST /auth/smtp/test");
    SmtpTestResult result;
    result.success = boolField(object, QLatin1String("success"), c);
    result.imapOk = boolField(object, QLatin1String("imap_ok"), c);
    result.smtpOk = boolField(object, QLatin1String("smtp_ok"), c);
    // An entry that is not text becomes an empty string instead of being dropped, so the count and
    // order stay: ["refused", 5] gives "refused" and "".
    const QJsonArray errors = listField(object, QLatin1String("errors"), c);
    for (const QJsonValue &error : errors)
        result.errors.append(error.isString() ? error.toString() : QString());
    return result;
}

SmtpConnectResult SmtpConnectResult::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("POST /auth/smtp/connect");
    // Filled by position, so these values must follow the order in which the struct declares its
    // members.
    return {boolField(object, QLatin1String("success"), c),
            textField(object, QLatin1String("message"), c)};
}

ProviderStatus ProviderStatus::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("GET /auth/provider-status");
    // Here the text comes first, as in the struct: provider, then connected.
    return {textField(object, QLatin1String("provider"), c),
            boolField(object, QLatin1String("connected"), c)};
}

TokenHandover TokenHandover::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("POST /auth/store-provider-tokens");
    // The error is read on success as well as on failure, from the same object.
    return {boolField(object, QLatin1String("success"), c),
            textField(object, QLatin1String("error"), c)};
}

} // namespace tarvexa
