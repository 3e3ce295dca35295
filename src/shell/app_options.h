#pragma once

#include <QString>
#include <QStringList>

namespace tarvexa {

// What the command line asked for. Secrets never come from the command line: other users can
// read it in the process list.
struct AppOptions
{
    QString configFile;   // --config FILE
    QString mode;         // "" (the window), "doctor" or "tools"
    QString demoSignIn;   // --demo-sign-in EMAIL; the password follows on standard input
    QString signIn;       // --sign-in EMAIL (doctor, tools); the password follows on standard input
    bool help = false;    // -h, --help, --help-all
    bool version = false; // -v, --version
    bool traceStartup = false; // --trace-startup
    QStringList links;    // links to open (a desktop's URL handler passes them); tarvexa: ones are taken
    QString error;        // set when the arguments cannot be used
    QStringList unknownOptions;

    // Runs without a window: help, version, the doctor and the tool listing print and exit.
    bool isConsoleOnly() const { return help || version || mode == u"doctor" || mode == u"tools"; }
    // Whether the arguments may still be fine once QGuiApplication has taken out its own
    // options: every option this reader did not know is one of Qt's window options.
    bool mayHoldQtOptions() const;
};

// Reads the arguments (the program's name first). Qt's own options (-platform, -style …) must
// have been taken out already, as QGuiApplication does.
AppOptions parseAppOptions(const QStringList &arguments);

// `tarvexa --help`: usage, every option and the doctor command, for the running program's name.
QString appHelpText();

// `tarvexa --version`: "Tarvexa 1.2.3".
QString appVersionText();

} // namespace tarvexa
