/*
 * Defines the logging category that carries the name tarvexa.sharedboard in log filters.
 */
#include "sharedcolumns/shared_columns_log.h"

Q_LOGGING_CATEGORY(lcSharedBoard, "tarvexa.sharedboard")
