#pragma once

#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/data/table_client.h"

#include <QNetworkAccessManager>

#include <memory>

namespace tarvexa::testing {

class SandboxInstance;

// A fresh sandbox user signed in through the real auth client, with a table client on its
// session: what the board's live refresh runs on.
struct LiveMailbox
{
    QNetworkAccessManager network;
    MemorySessionStore store;
    AuthClient auth;
    data::TableClient tables;
    QString email;

    LiveMailbox(const QString &authUrl, const QString &anonKey);

    // Creates the user (boards, and the mailbox of `seed`) and signs in; null with the reason
    // in *error.
    static std::unique_ptr<LiveMailbox> create(SandboxInstance &sandbox, QString *error,
                                               const QString &seed = QStringLiteral("empty"));
};

} // namespace tarvexa::testing
