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

    // True when every check passed.
    QCoro::Task<bool> run();

private:
    QCoro::Task<void> check(const QString &name, std::function<QCoro::Task<QString>()> probe);

    AppConfig m_config;
    Printer m_print;
    bool m_allPassed = true;
};

} // namespace tarvexa
