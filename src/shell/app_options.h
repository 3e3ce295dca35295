#pragma once

#include <QString>
#include <QStringList>

namespace tarvexa {

// What the command line asked for. Secrets never come from the command line: other users can
// read it in the process list.
struct AppOptions
{
    QString configFile;   // --config FILE
    QString mode;         // "" (the window) or "doctor"
    QString demoSignIn;   // --demo-sign-in EMAIL; the password follows on standard input
    QString error;        // set when the arguments cannot be used
};

AppOptions parseAppOptions(const QStringList &arguments);

} // namespace tarvexa
