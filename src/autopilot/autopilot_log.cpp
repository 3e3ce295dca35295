/*
 * Defines the autopilot's logging category, which prints warnings and worse by default.
 */
#include "autopilot/autopilot_log.h"

Q_LOGGING_CATEGORY(lcAutopilot, "tarvexa.autopilot", QtWarningMsg)
