#pragma once

#include "services/data/board.h"

#include <QList>
#include <QCoro/QCoroTask>

namespace tarvexa {
class SessionSource;
}

namespace tarvexa::data {

class TableClient;

// The user's board columns (table `boards`).
class BoardTable
{
public:
    BoardTable(TableClient &client, SessionSource &session);

    // Ascending display order; boards with a negative order are hidden unless asked for.
    // Fails before any request when nobody is signed in.
    QCoro::Task<QList<Board>> fetchBoards(bool includeHidden = false);

private:
    TableClient &m_client;
    SessionSource &m_session;
};

} // namespace tarvexa::data
