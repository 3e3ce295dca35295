/*
 * Builds the chat panel and wires it to the board in both directions. Board and panel state reach
 * the chat through three small lambdas, each connected to the signals that can change its values
 * and run once at the end for the starting state. The chat's requests to close or minimize go back
 * to PanelState, whose signals then drive the chat. The lambdas hold the board by reference, so it
 * must outlive the chat.
 */
#include "chat/board_chat.h"

#include "suggestions/suggestions_log.h"

#include "board/board_access.h"
#include "chat/gemini_chat_panel.h"
#include "frame/app_services.h"
#include "frame/panel_state.h"
#include "services/auth/auth_client.h"
#include "suggestions/board_marking.h"
#include "suggestions/suggestion_highlight.h"

namespace tarvexa {

GeminiChatPanel *createBoardChat(BoardAccess &board, std::function<QCoro::Task<agent::ModelSettings>()> modelSettings)
{
    AppServices *app = board.app();
    ChatServices services;
    services.backend = app->backend;
    services.session = app->auth;
    services.catalog = app->catalog;
    services.messages = app->agentMessages;
    services.modelSettings = std::move(modelSettings);
    auto *highlight = new SuggestionHighlight;
    auto *chat = new GeminiChatPanel(std::move(services), highlight);
    // The panel's constructor takes the highlight, so the highlight is made first and gets its
    // parent afterwards; from here on it is deleted with the chat.
    highlight->setParent(chat);
    auto *marking = new BoardMarking(*highlight, board, chat->tables(), [&board] { return board.userId(); }, chat);
    QObject::connect(marking, &BoardMarking::scrollToCardRequested, chat, [&board](const QString &emailId) {
        if (board.scrollToCard(QStringLiteral("new"), emailId))
            qCInfo(lcSuggestions) << "Scrolled to levitated email:" << emailId;
    });

    PanelState *panels = board.panels();
    // The board lays the chat out with its columns and says where it goes (PanelState).
    auto follow = [chat, panels] {
        chat->setCanMinimize(panels->chatAsSheet());
        chat->setAutoGreet(panels->autoGreet());
        // Comes last because opening starts the connection at once, and the greeting depends on
        // the value set just above.
        chat->setOpen(panels->chatOpen());
    };
    QObject::connect(panels, &PanelState::chatPlaceChanged, chat, follow);
    auto preferences = [chat, &board] {
        chat->setUserId(board.userId());
        chat->setUserLanguage(board.agentLanguage());
        chat->setUserTimezone(board.timezone());
    };
    auto pending = [chat, &board] { chat->setHasPendingSuggestions(board.pendingSuggestionCount() > 0); };
    QObject::connect(panels, &PanelState::changed, chat, follow);
    QObject::connect(panels, &PanelState::chatChanged, chat, follow);
    QObject::connect(&board, &BoardAccess::systemColumnsChanged, chat, follow);
    QObject::connect(&board, &BoardAccess::boardsChanged, chat, follow);
    QObject::connect(&board, &BoardAccess::preferencesChanged, chat, preferences);
    QObject::connect(&board, &BoardAccess::pendingSuggestionsChanged, chat, pending);
    QObject::connect(chat, &GeminiChatPanel::closeRequested, panels, &PanelState::closeChat);
    QObject::connect(chat, &GeminiChatPanel::minimizeRequested, panels, &PanelState::minimizeChat);
    QObject::connect(chat, &GeminiChatPanel::greetSent, panels, &PanelState::greetSent);
    // Preferences and pending suggestions go in before follow(), which may open the chat:
    // connecting reads the user id straight away.
    preferences();
    pending();
    follow();
    return chat;
}

} // namespace tarvexa
