#include "services/backend/account_records.h"

#include "services/backend/json_answer.h"

#include <QJsonArray>

namespace tarvexa {

namespace {
const QString statusContext = QStringLiteral("GET /auth/status");
}

AuthStatus AuthStatus::fromJson(const QJsonObject &object)
{
    const QString &c = statusContext;
    AuthStatus status;
    status.authenticated = boolField(object, QLatin1String("authenticated"), c);
    status.userId = textField(object, QLatin1String("user_id"), c);
    status.theme = textField(object, QLatin1String("theme"), c);
    status.timeFormat = textField(object, QLatin1String("time_format"), c, status.timeFormat);
    status.language = textField(object, QLatin1String("language"), c);
    status.agentLanguage = textField(object, QLatin1String("agent_language"), c);
    status.timezone = textField(object, QLatin1String("timezone"), c, status.timezone);
    status.initialFetchComplete = boolField(object, QLatin1String("initial_fetch_complete"), c);
    status.initialFetchTotal = integerField(object, QLatin1String("initial_fetch_total"), c);
    status.initialFetchProgress = integerField(object, QLatin1String("initial_fetch_progress"), c);
    status.onboardingInitialFormComplete =
        boolField(object, QLatin1String("onboarding_initial_form_complete"), c);
    status.onboardingSetNewEmailsComplete =
        boolField(object, QLatin1String("onboarding_set_new_emails_complete"), c);
    status.raw = object;
    return status;
}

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
    const QJsonArray errors = listField(object, QLatin1String("errors"), c);
    for (const QJsonValue &error : errors)
        result.errors.append(error.isString() ? error.toString() : QString());
    return result;
}

SmtpConnectResult SmtpConnectResult::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("POST /auth/smtp/connect");
    return {boolField(object, QLatin1String("success"), c),
            textField(object, QLatin1String("message"), c)};
}

ProviderStatus ProviderStatus::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("GET /auth/provider-status");
    return {textField(object, QLatin1String("provider"), c),
            boolField(object, QLatin1String("connected"), c)};
}

TokenHandover TokenHandover::fromJson(const QJsonObject &object)
{
    const QString c = QStringLiteral("POST /auth/store-provider-tokens");
    return {boolField(object, QLatin1String("success"), c),
            textField(object, QLatin1String("error"), c)};
}

} // namespace tarvexa
