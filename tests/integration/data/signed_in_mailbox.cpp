/*
 * Builds a mailbox for the data tests: a new sandbox user, an auth client signed in as that user,
 * and the table classes on top of one shared client. create() comes first, since it makes the user
 * whose address the helpers write as user_id. The helpers wait for their request in a nested loop
 * and hand back what the server answered.
 */
#include "signed_in_mailbox.h"

#include "fixtures/sandbox_instance.h"

#include "fixtures/task_wait.h"

using namespace tarvexa::data;

namespace tarvexa::testing {

// Members are built in the order the header declares them, so network and store exist before the
// clients that use them.
SignedInMailbox::SignedInMailbox(const QString &authUrl, const QString &anonKey)
    : auth(authUrl, anonKey, &store)
    , client(auth, network)
    , boards(client, auth)
    , emails(client)
    , tags(client)
{
    // No automatic renewal during a test unless the test asks for one.
    auth.setTiming({std::chrono::milliseconds(0), std::chrono::milliseconds(600000),
                    std::chrono::milliseconds(1000)});
}

// Answers null with the reason in *error. With signIn false the user exists but the client has no
// session.
std::unique_ptr<SignedInMailbox> SignedInMailbox::create(SandboxInstance &sandbox, QString *error, bool signIn)
{
    auto mailbox = std::make_unique<SignedInMailbox>(sandbox.authUrl(), sandbox.anonKey());
    mailbox->email = SandboxInstance::uniqueEmail(QStringLiteral("data"));
    const QString password = QStringLiteral("secret-pass-1");
    if (sandbox.createUser(mailbox->email, password, QStringLiteral("empty")).isEmpty()) {
        *error = sandbox.errorString();
        return nullptr;
    }
    if (signIn) {
        try {
            awaitTask(mailbox->auth.signInWithEmail(mailbox->email, password));
        } catch (const std::exception &e) {
            *error = QString::fromUtf8(e.what());
            return nullptr;
        }
    }
    return mailbox;
}

QString SignedInMailbox::createBoard(const QString &name, qint64 displayOrder)
{
    // Slugs are unique per user: tests that make boards of the same name get one each.
    static int made = 0;
    // The counter runs for the whole process: two boards called "Old Mail" get old-mail-t1 and
    // then old-mail-t2.
    const QString slug = name.toLower().replace(u' ', u'-') + QStringLiteral("-t%1").arg(++made);
    const QJsonObject row{{"user_id", email}, {"name", name}, {"slug", slug}, {"display_order", displayOrder}};
    const QJsonArray created = awaitTask(client.insert(TableQuery(QStringLiteral("boards")), row));
    return created.first().toObject().value("id").toString();
}

QString SignedInMailbox::createTag(const QString &name)
{
    const QJsonObject row{{"user_id", email}, {"name", name}};
    const QJsonArray created = awaitTask(client.insert(TableQuery(QStringLiteral("tags")), row));
    return created.first().toObject().value("id").toString();
}

QStringList SignedInMailbox::insertEmails(const QJsonArray &rows)
{
    QJsonArray owned;
    for (const QJsonValue &row : rows) {
        QJsonObject o = row.toObject();
        // Replaces any user_id the row already had.
        o.insert("user_id", email);
        owned.append(o);
    }
    // One request for all rows; the ids are taken in the order the server returns them.
    const QJsonArray created = awaitTask(client.insert(TableQuery(QStringLiteral("emails")), owned));
    QStringList ids;
    for (const QJsonValue &row : created)
        ids.append(row.toObject().value("id").toString());
    return ids;
}

QJsonArray SignedInMailbox::rowsOfBoard(const QString &boardId, const QString &columns)
{
    TableQuery query(QStringLiteral("emails"));
    query.select(columns).eq(QStringLiteral("board_id"), boardId);
    return awaitTask(client.select(std::move(query)));
}

} // namespace tarvexa::testing
