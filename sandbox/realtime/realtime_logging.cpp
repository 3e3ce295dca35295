/*
 * Defines the logging category that the realtime code writes to.
 */
#include "realtime/realtime_logging.h"

Q_LOGGING_CATEGORY(lcSandboxRealtime, "tarvexa.sandbox.realtime")
