#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvexa {

// The backend's view of the caller (GET /auth/status). An error answer without
// `authenticated` reads as not authenticated.
struct AuthStatus
{
    bool authenticated = false;
    QString userId;                 // the user's e-mail address
    QString theme;
    QString timeFormat = QStringLiteral("24h");
    QString language;
    QString agentLanguage;
    QString timezone = QStringLiteral("Europe/Stockholm");
    bool initialFetchComplete = false;
    qint64 initialFetchTotal = 0;
    qint64 initialFetchProgress = 0;
    bool onboardingInitialFormComplete = false;
    bool onboardingSetNewEmailsComplete = false;
    QJsonObject raw;

    static AuthStatus fromJson(const QJsonObject &object);
};

// A password account's own mail server.
struct MailServerCredentials
{
    QString imapHost;
    int imapPort = 993;
    QString smtpHost;
    int smtpPort = 587;
    QString username;               // the e-mail address
    QString password;

    QJsonObject toJson() const;
};

struct SmtpTestResult
{
    bool success = false;
    bool imapOk = false;
    bool smtpOk = false;
    QStringList errors;

    static SmtpTestResult fromJson(const QJsonObject &object);
};

struct SmtpConnectResult
{
    bool success = false;
    QString message;

    static SmtpConnectResult fromJson(const QJsonObject &object);
};

struct ProviderStatus
{
    QString provider;               // e.g. "smtp"
    bool connected = false;

    static ProviderStatus fromJson(const QJsonObject &object);
};

// Answer of the provider-token hand-over; `error` only on failure.
struct TokenHandover
{
    bool success = false;
    QString error;

    static TokenHandover fromJson(const QJsonObject &object);
};

// The first-run form's choices, sent as query keys; the defaults are the backend's expectations.
struct InitialFormChoices
{
    QString timeFormat = QStringLiteral("24h");
    QString language = QStringLiteral("en");
    QString theme = QStringLiteral("system");
    QString agentLanguage = QStringLiteral("en");
    QString timezone = QStringLiteral("auto");
};

} // namespace tarvexa
