#pragma once

#include "board_services.h"

#include "frame/panel_registry.h"
#include "services/data/email.h"

#include <QJsonObject>

#include <memory>

namespace tarvexa {
class BoardPage;
class ComposeSession;
class OpenConversation;
}

namespace tarvexa::testing {

class SandboxInstance;

// A signed-in demo user's board, loaded, with the detail pane's controllers made the way the
// program makes them.
struct ViewerBoard
{
    explicit ViewerBoard(SandboxInstance &sandbox, const QString &seed = QStringLiteral("demo"));
    ~ViewerBoard();

    OpenConversation &conversation() const;
    ComposeSession &compose() const;
    // The newest row of the user's e-mails matching the filter, with every column.
    QJsonObject row(const QString &column, const QString &value);
    QJsonArray rows(const QString &column, const QString &value);
    // A card of the New column with a thread and a sender, outside the thread (or of the id)
    // `except`; none when the column holds no such card.
    const data::Email *cardOfNew(const QString &except = {}) const;
    // The program starts again for the same user: a new page over the same services.
    void restartPage();
    // Opens through the panel state, as a click on a card does, and waits for the thread.
    bool open(const QString &emailId, const QString &boardId);

    // The sandbox holds its answer to the next `method` request on `path` (a glob over the
    // path) for a few seconds, so that a test can take the page away while a panel waits.
    static bool holdNextAnswer(SandboxInstance &sandbox, const QString &method, const QString &path);
    // Whether that request has come in: its sender is waiting on the held answer now.
    static bool answerHeld(SandboxInstance &sandbox);

    PanelRegistry registry;
    std::unique_ptr<BoardServices> services;
    std::unique_ptr<BoardPage> page;
};

} // namespace tarvexa::testing
