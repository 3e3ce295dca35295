#pragma once

#include <QLoggingCategory>

// One category per subsystem so that tests and users can silence or watch one area.
//
// Every category of the program, these and the ones beside their subsystems, is defined with
// QtWarningMsg as its default level: out of the box only warnings and errors are written.
// Informational and debug lines name ids, subjects, rows and tool results of the user's mail, so
// they appear only when someone turns them on, for one area or all of them:
//     QT_LOGGING_RULES="tarvexa.data.debug=true"        (or "tarvexa.*.info=true")
// or the same rules in the [Rules] section of ~/.config/QtProject/qtlogging.ini.
// Content of a mail or of a tool's result is logged at the debug level only.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcBackend)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcRealtime)
Q_DECLARE_LOGGING_CATEGORY(lcFrame)
Q_DECLARE_LOGGING_CATEGORY(lcInbox)
