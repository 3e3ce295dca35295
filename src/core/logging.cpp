/*
 * Defines the logging categories that the header declares; each string is the name that Qt's
 * filter rules match.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcShell, "tarvexa.shell")
Q_LOGGING_CATEGORY(lcConfig, "tarvexa.config")
Q_LOGGING_CATEGORY(lcBackend, "tarvexa.backend")
Q_LOGGING_CATEGORY(lcAuth, "tarvexa.auth")
Q_LOGGING_CATEGORY(lcData, "tarvexa.data")
Q_LOGGING_CATEGORY(lcRealtime, "tarvexa.realtime")
Q_LOGGING_CATEGORY(lcFrame, "tarvexa.frame")
Q_LOGGING_CATEGORY(lcInbox, "tarvexa.inbox")
