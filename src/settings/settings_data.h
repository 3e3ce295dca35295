#pragma once

#include "services/data/table_client.h"

#include <QNetworkAccessManager>

namespace tarvexa {

class SessionSource;

// The tables the settings pages read and write, with their own connection pool. Shared with
// running requests, so one that outlives its page still has its client.
struct SettingsData
{
    explicit SettingsData(SessionSource &session)
        : tables(session, network)
    {
    }

    QNetworkAccessManager network;
    data::TableClient tables;
};

} // namespace tarvexa
