/*
 * Defines the category that Qt logging rules address as `tarvexa.sandbox.rest`.
 */
#include "rest/rest_logging.h"

Q_LOGGING_CATEGORY(lcSandboxRest, "tarvexa.sandbox.rest")
