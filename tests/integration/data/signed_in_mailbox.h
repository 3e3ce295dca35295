#pragma once

#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/data/board_table.h"
#include "services/data/email_table.h"
#include "services/data/table_client.h"
#include "services/data/tag_table.h"

#include <QJsonArray>
#include <QNetworkAccessManager>

#include <memory>

namespace tarvexa::testing {

class SandboxInstance;

// A fresh sandbox user, signed in through the real auth client, with the data operations
// wired to it. Rows the test needs are written through the same REST interface.
struct SignedInMailbox
{
    QNetworkAccessManager network;
    MemorySessionStore store;
    AuthClient auth;
    data::TableClient client;
    data::BoardTable boards;
    data::EmailTable emails;
    data::TagTable tags;
    QString email;

    SignedInMailbox(const QString &authUrl, const QString &anonKey);

    // Creates the user (boards, no mail) and signs in; false with the reason in *error.
    static std::unique_ptr<SignedInMailbox> create(SandboxInstance &sandbox, QString *error,
                                                   bool signIn = true);

    QString createBoard(const QString &name, qint64 displayOrder = 50);
    QString createTag(const QString &name);
    // Inserts rows (user_id filled in) and answers their ids in the given order.
    QStringList insertEmails(const QJsonArray &rows);
    // board_id -> position of every row of a board, for assertions.
    QJsonArray rowsOfBoard(const QString &boardId, const QString &columns);
};

} // namespace tarvexa::testing
