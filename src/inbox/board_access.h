#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace tarvexa {

class AppServices;
class BoardColumn;
class BoardContents;
class BoardStartup;
class CardActions;
class CardMarks;
class PanelState;
class PendingSuggestions;
class SystemColumns;
struct BoardData;

// What a panel (the viewer, compose, later chat and search) may read and do on the board it
// plugs into. The page implements it; a panel's controller gets it from the panel registry's
// factory and never sees the page itself.
class BoardAccess
{
public:
    virtual ~BoardAccess() = default;

    virtual AppServices *app() const = 0;
    // Null until signed in; shared so that a request outliving the page keeps its client.
    virtual std::shared_ptr<BoardData> data() const = 0;
    virtual BoardContents &contents() const = 0;
    virtual PanelState *panels() const = 0;
    virtual SystemColumns *systemColumns() const = 0;
    virtual CardActions *actions() const = 0;
    // The user's preferences (agent language, time zone) once the session is checked.
    virtual BoardStartup *startup() const = 0;
    // Suggestion marking on the cards, and how many suggestions wait.
    virtual CardMarks *marks() const = 0;
    virtual PendingSuggestions *pendingSuggestions() const = 0;
    virtual QString userId() const = 0;
    // The columns as laid out now, left to right.
    virtual QList<BoardColumn *> shownColumns() const = 0;
    // Column widths change over the layout animation; grids re-measure along with it.
    virtual void refreshBoardLayouts() = 0;
};

} // namespace tarvexa
