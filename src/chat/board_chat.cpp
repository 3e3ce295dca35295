#include "chat/board_chat.h"

#include "suggestions/suggestions_log.h"

#include "chat/gemini_chat_panel.h"
#include "frame/app_services.h"
#include "frame/panel_state.h"
#include "inbox/board_access.h"
#include "inbox/board_column.h"
#include "inbox/board_contents.h"
#include "inbox/board_startup.h"
#include "inbox/card_marks.h"
#include "inbox/pending_suggestions.h"
#include "inbox/system_columns.h"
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
    highlight->setParent(chat);
    auto *marking = new BoardMarking(*highlight, board.contents(), *board.marks(), chat->tables(),
                                     [&board] { return board.userId(); }, chat);
    QObject::connect(marking, &BoardMarking::scrollToCardRequested, chat, [&board](const QString &emailId) {
        for (BoardColumn *column : board.shownColumns()) {
            if (column->slug() == QLatin1String("new")) {
                if (column->scrollCardToMiddle(emailId))
                    qCInfo(lcSuggestions) << "Scrolled to levitated email:" << emailId;
                return;
            }
        }
    });

    PanelState *panels = board.panels();
    // The board lays the chat out with its columns and says where it goes.
    auto place = [chat, panels] {
        chat->setColumnsWidth(panels->chatX());
        chat->setPlacement(panels->chatPlacement());
    };
    auto follow = [chat, panels, place] {
        chat->setCanMinimize(panels->chatAsSheet());
        chat->setAutoGreet(panels->autoGreet());
        place();
        chat->setOpen(panels->chatOpen());
    };
    QObject::connect(panels, &PanelState::chatPlaceChanged, chat, follow);
    auto preferences = [chat, &board] {
        BoardStartup *startup = board.startup();
        chat->setUserId(board.userId());
        chat->setUserLanguage(startup->agentLanguage());
        chat->setUserTimezone(startup->timezone());
    };
    auto pending = [chat, &board] { chat->setHasPendingSuggestions(board.pendingSuggestions()->count() > 0); };
    QObject::connect(panels, &PanelState::changed, chat, follow);
    QObject::connect(panels, &PanelState::chatChanged, chat, follow);
    QObject::connect(board.systemColumns(), &SystemColumns::togglesChanged, chat, follow);
    QObject::connect(&board.contents(), &BoardContents::boardsChanged, chat, follow);
    QObject::connect(board.startup(), &BoardStartup::phaseChanged, chat, preferences);
    QObject::connect(board.pendingSuggestions(), &PendingSuggestions::countChanged, chat, pending);
    QObject::connect(chat, &GeminiChatPanel::closeRequested, panels, &PanelState::closeChat);
    QObject::connect(chat, &GeminiChatPanel::minimizeRequested, panels, &PanelState::minimizeChat);
    QObject::connect(chat, &GeminiChatPanel::greetSent, panels, &PanelState::greetSent);
    preferences();
    pending();
    follow();
    return chat;
}

} // namespace tarvexa
