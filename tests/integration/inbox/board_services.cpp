/*
 * Wires the services of a board page to one sandbox and offers blocking helpers for preparing and
 * checking rows. Call createSignedInUser first, since the table client works through the same auth
 * client that it signs in. Each helper waits for its request to finish, so a following read sees
 * the change.
 */
#include "board_services.h"

#include "fixtures/sandbox_instance.h"
#include "services/data/table_query.h"

#include <QEventLoop>
#include <QTimer>

namespace tarvexa::testing {

// The app struct holds plain pointers to sibling members, so the object must not be moved after
// construction.
BoardServices::BoardServices(const SandboxInstance &sandbox)
    : auth(sandbox.authUrl(), sandbox.anonKey(), &store)
    , backend(sandbox.backendUrl(), &auth)
    , tables(auth, network)
{
    app.auth = &auth;
    app.backend = &backend;
    app.router = &router;
    app.theme = &theme;
    app.catalog = &catalog;
    app.servicesConfigured = true;
}

bool BoardServices::createSignedInUser(SandboxInstance &sandbox, const QString &seed, QString *error)
{
    email = SandboxInstance::uniqueEmail(QStringLiteral("board"));
    const QString password = QStringLiteral("board-pass-1");
    if (sandbox.createUser(email, password, seed).isEmpty()) {
        *error = sandbox.errorString();
        return false;
    }
    // Sign-in reports failure by throwing, which is turned into the same false and message as a
    // failed creation.
    try {
        awaitTask(auth.signInWithEmail(email, password));
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}

QJsonArray BoardServices::emailRows(const QString &column, const QString &value, const QString &columns)
{
    data::TableQuery query(QStringLiteral("emails"));
    query.select(columns).eq(column, value);
    return awaitTask(tables.select(std::move(query)));
}

void BoardServices::hideBoards(const QStringList &slugs)
{
    data::TableQuery target(QStringLiteral("boards"));
    target.in(QStringLiteral("slug"), slugs);
    QJsonObject changes;
    changes.insert(QStringLiteral("is_hidden"), true);
    awaitTask(tables.update(std::move(target), std::move(changes)));
}

// Writes the same changes to every matching row.
void BoardServices::updateEmails(const QString &column, const QStringList &values, const QJsonObject &changes)
{
    data::TableQuery target(QStringLiteral("emails"));
    target.in(column, values);
    awaitTask(tables.update(std::move(target), changes));
}

} // namespace tarvexa::testing
