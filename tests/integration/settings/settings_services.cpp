/*
 * Builds one signed-in client stack per test and wires it into the `AppServices` that pages read.
 * Construct it first, then sign in through one of the two sign-in methods, since both set `email`,
 * by which the row helpers select. Sign-in failures come back as false with text in `*error`,
 * while the later helpers let exceptions through.
 */
#include "settings_services.h"

#include "fixtures/sandbox_instance.h"
#include "services/data/table_query.h"

namespace tarvexa::testing {

// Members are initialised in declaration order: `store` comes before `auth`, `auth` before
// `backend`, and `network` before `tables`. Moving them in the struct would hand out references to
// objects not yet built. `app` keeps pointers into this object, so it must stay at its address.
SettingsServices::SettingsServices(const SandboxInstance &sandbox)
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

bool SettingsServices::createSignedInUser(SandboxInstance &sandbox, QString *error)
{
    email = SandboxInstance::uniqueEmail(QStringLiteral("settings"));
    const QString password = QStringLiteral("settings-pass-1");
    if (sandbox.createUser(email, password, QStringLiteral("empty")).isEmpty()) {
        *error = sandbox.errorString();
        return false;
    }
    try {
        awaitTask(auth.signInWithEmail(email, password));
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}

bool SettingsServices::signInDemo(const SandboxInstance &sandbox, QString *error)
{
    email = sandbox.demoEmail();
    try {
        awaitTask(auth.signInWithEmail(email, sandbox.demoPassword()));
    } catch (const std::exception &failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}

QJsonObject SettingsServices::profileRow()
{
    data::TableQuery query(QStringLiteral("users"));
    query.eq(QStringLiteral("email"), email);
    return awaitTask(tables.selectSingle(std::move(query)));
}

void SettingsServices::updateProfile(const QJsonObject &changes)
{
    data::TableQuery target(QStringLiteral("users"));
    target.eq(QStringLiteral("email"), email);
    awaitTask(tables.update(std::move(target), changes));
}

int SettingsServices::track(SandboxInstance &sandbox, const QJsonObject &entry)
{
    // The token is fetched for each call, so a sign-in must have succeeded first.
    const QString token = awaitTask(backend.getAccessToken());
    int status = 0;
    sandbox.request("POST", QStringLiteral("/usage/track"), entry, &status, false,
                    {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}});
    return status;
}

} // namespace tarvexa::testing
