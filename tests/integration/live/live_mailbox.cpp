/*
 * Builds a signed-in test user: create() makes the account in the sandbox, then signs in through
 * the box's own auth client, whose session the table client uses.
 */
#include "live_mailbox.h"

#include "fixtures/task_wait.h"
#include "fixtures/sandbox_instance.h"

using tarvexa::testing::awaitTask;

namespace tarvexa::testing {

LiveMailbox::LiveMailbox(const QString &authUrl, const QString &anonKey)
    : auth(authUrl, anonKey, &store)
    , tables(auth, network)
{
}

std::unique_ptr<LiveMailbox> LiveMailbox::create(SandboxInstance &sandbox, QString *error, const QString &seed)
{
    auto box = std::make_unique<LiveMailbox>(sandbox.authUrl(), sandbox.anonKey());
    box->email = SandboxInstance::uniqueEmail(QStringLiteral("live"));
    const QString password = QStringLiteral("secret-pass-1");
    // An empty answer means the user was not created.
    if (sandbox.createUser(box->email, password, seed).isEmpty()) {
        *error = sandbox.errorString();
        return nullptr;
    }
    try {
        // A failed sign-in throws here and becomes the text in *error.
        awaitTask(box->auth.signInWithEmail(box->email, password));
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return box;
}

} // namespace tarvexa::testing
