#pragma once

#include "core/app_config.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// `tarvexa tools`: prints the function declarations the chat model would be given, as one JSON
// array on standard output; on failure one line on standard error. Returns the exit status.
class ToolListing
{
public:
    using Printer = std::function<void(const QString &text)>;

    ToolListing(AppConfig config, QString signInEmail, QString password, Printer out, Printer err);

    QCoro::Task<int> run();

private:
    AppConfig m_config;
    QString m_email;
    QString m_password;
    Printer m_out;
    Printer m_err;
};

} // namespace tarvexa
