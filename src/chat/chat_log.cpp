/*
 * Defines the chat's log category, silent below warnings by default.
 */
#include "chat/chat_log.h"

Q_LOGGING_CATEGORY(lcChat, "tarvexa.chat", QtWarningMsg)
