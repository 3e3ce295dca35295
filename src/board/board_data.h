#pragma once

#include "services/data/board_table.h"
#include "services/data/email_table.h"
#include "services/data/table_client.h"
#include "services/data/tag_table.h"

#include <QNetworkAccessManager>

namespace tarvexa {

class SessionSource;

// The tables the board reads and writes, with their own connection pool. Shared by the page
// and its running requests, so a request that outlives the page still has its client.
struct BoardData
{
    explicit BoardData(SessionSource &session)
        : tables(session, network)
        , boards(tables, session)
        , emails(tables)
        , tags(tables)
    {
    }

    QNetworkAccessManager network;
    data::TableClient tables;
    data::BoardTable boards;
    data::EmailTable emails;
    data::TagTable tags;
};

} // namespace tarvexa
