/*
 * Defines the themes' log category, silent below warnings by default.
 */
#include "themes/theme_log.h"

Q_LOGGING_CATEGORY(lcThemes, "tarvexa.themes", QtWarningMsg)
