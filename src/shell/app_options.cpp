#include "shell/app_options.h"

namespace tarvexa {

AppOptions parseAppOptions(const QStringList &arguments)
{
    AppOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == u"--config") {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("--config needs a file name");
                return options;
            }
            options.configFile = arguments.at(++i);
        } else if (arg == u"--demo-sign-in") {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("--demo-sign-in needs an e-mail address");
                return options;
            }
            options.demoSignIn = arguments.at(++i);
        } else if (arg.startsWith(QStringLiteral("--config="))) {
            options.configFile = arg.mid(9);
        } else if (arg == u"doctor" && options.mode.isEmpty()) {
            options.mode = arg;
        } else if (arg.startsWith(u'-') && !arg.startsWith(QStringLiteral("--"))) {
            // Qt's own platform options (-platform, -style …) are consumed by QGuiApplication
            // before we see the list; anything left is ours to reject.
            options.error = QStringLiteral("unknown option %1").arg(arg);
            return options;
        } else {
            options.error = QStringLiteral("unknown argument %1").arg(arg);
            return options;
        }
    }
    return options;
}

} // namespace tarvexa
