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

#include <QJsonObject>
#include <QNetworkAccessManager>

namespace tarvexa::testing {

class SandboxInstance;

// The services the settings pages take from the program, pointed at one sandbox and built the
// way the composition root builds them, plus a table client for the test's own checks.
struct SettingsServices
{
    explicit SettingsServices(const SandboxInstance &sandbox);

    // A fresh user with boards and no mail, signed in; false with the reason in *error.
    bool createSignedInUser(SandboxInstance &sandbox, QString *error);
    // The sandbox's demo user, whose usage is seeded.
    bool signInDemo(const SandboxInstance &sandbox, QString *error);

    // The user's `users` row.
    QJsonObject profileRow();
    void updateProfile(const QJsonObject &changes);
    // POST /usage/track as the signed-in user; the answer's status.
    int track(SandboxInstance &sandbox, const QJsonObject &entry);

    MemorySessionStore store;
    AuthClient auth;
    BackendClient backend;
    Router router;
    ThemeStore theme;
    MessageCatalog catalog{{QStringLiteral("en")}, MessageCatalog::builtInTables()};
    AppServices app;
    QNetworkAccessManager network;
    data::TableClient tables;
    QString email;
};

} // namespace tarvexa::testing
