/*
 * Defines the log category that failed searches are reported under.
 */
#include "search/search_log.h"

Q_LOGGING_CATEGORY(lcSearch, "tarvexa.search")
