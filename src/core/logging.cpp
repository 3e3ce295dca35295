/*
 * Defines the logging categories that the header declares; the shared "tarvexa." prefix lets one
 * wildcard rule such as "tarvexa.*.debug=true" reach all eight.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcShell, "tarvexa.shell", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConfig, "tarvexa.config", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBackend, "tarvexa.backend", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAuth, "tarvexa.auth", QtWarningMsg)
Q_LOGGING_CATEGORY(lcData, "tarvexa.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRealtime, "tarvexa.realtime", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFrame, "tarvexa.frame", QtWarningMsg)
Q_LOGGING_CATEGORY(lcInbox, "tarvexa.inbox", QtWarningMsg)
