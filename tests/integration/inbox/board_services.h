#pragma once

#include "fixtures/task_wait.h"

#include "frame/app_services.h"
#include "frame/router.h"
#include "i18n/message_catalog.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/backend_client.h"
#include "services/data/table_client.h"
#include "themes/theme_store.h"

#include <QJsonArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace tarvexa::testing {

class SandboxInstance;

// The system columns a test hides to see only the user's own.
inline const QStringList kSystemSlugs{"spam", "trash", "drafts", "complete", "sent"};

// The services the board page takes from the program, pointed at one sandbox, built the way
// the program's composition root builds them. A second table client reads and writes rows
// for the test's own set-up and checks.
struct BoardServices
{
    explicit BoardServices(const SandboxInstance &sandbox);

    // A fresh user with the seeded mailbox, signed in; false with the reason in *error.
    bool createSignedInUser(SandboxInstance &sandbox, const QString &seed, QString *error);

    // Rows of `emails` matching the filter, with the given columns.
    QJsonArray emailRows(const QString &column, const QString &value, const QString &columns);
    // Sets is_hidden on the user's boards with these slugs, as the hosted service keeps its
    // on-demand columns.
    void hideBoards(const QStringList &slugs);
    void updateEmails(const QString &column, const QStringList &values, const QJsonObject &changes);

    MemorySessionStore store;
    AuthClient auth;
    BackendClient backend;
    Router router;
    ThemeStore theme;
    MessageCatalog catalog;
    AppServices app;
    QNetworkAccessManager network;
    data::TableClient tables;
    QString email;
};

} // namespace tarvexa::testing
