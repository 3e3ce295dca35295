#pragma once

#include "core/app_config.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// `tarvexa doctor`: checks each configured service the way the program will use it and reports
// one line per check, so that someone pointing Tarvexa at real services sees what is wrong
// before signing in.
class ServiceDoctor
{
public:
    using Printer = std::function<void(const QString &line)>;

    ServiceDoctor(AppConfig config, Printer print);

    // Sign in as this user for the checks that need a session (the chat agent's tool service);
    // without it the program's stored session is used, and with none those checks are skipped.
    void setSignIn(QString email, QString password);

    // True when every check passed.
    QCoro::Task<bool> run();

private:
    QCoro::Task<void> check(const QString &name, std::function<QCoro::Task<QString>()> probe);
    // The chat agent's tool service and model: "OK", "FAIL" or "SKIP" (nothing to check with).
    QCoro::Task<void> checkAgent();
    void report(const QString &name, const QString &verdict, const QString &text);

    AppConfig m_config;
    Printer m_print;
    bool m_allPassed = true;
    QString m_signInEmail;
    QString m_signInPassword;
};

} // namespace tarvexa
