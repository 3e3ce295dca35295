/*
 * Defines the agent log category, silent below warnings unless logging rules enable more.
 */
#include "services/agent/agent_log.h"

Q_LOGGING_CATEGORY(lcAgent, "tarvexa.agent", QtWarningMsg)
