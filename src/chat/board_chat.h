#pragma once

#include "services/agent/gemini_chat.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

class BoardAccess;
class GeminiChatPanel;

// The chat panel of one board page, tied to the board: opened and closed with the board's chat
// state, told the user's preferences and whether suggestions wait, and with the focused
// suggestion's cards marked on the board while it is open.
GeminiChatPanel *createBoardChat(BoardAccess &board, std::function<QCoro::Task<agent::ModelSettings>()> modelSettings);

} // namespace tarvexa
