/*
 * Defines the suggestions' log category; info messages are off by default.
 */
#include "suggestions/suggestions_log.h"

Q_LOGGING_CATEGORY(lcSuggestions, "tarvexa.suggestions", QtWarningMsg)
