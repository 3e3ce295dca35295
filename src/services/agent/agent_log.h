#pragma once

#include <QLoggingCategory>

// The chat agent's protocol clients (tool service and model).
Q_DECLARE_LOGGING_CATEGORY(lcAgent)
