/*
 * Defines the settings log category, silent below warnings by default.
 */
#include "settings/settings_log.h"

Q_LOGGING_CATEGORY(lcSettings, "tarvexa.settings", QtWarningMsg)
