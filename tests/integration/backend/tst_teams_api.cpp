// The teams endpoints' paths: identifiers percent-encoded, tokens checked before they leave.
#include "fixtures/task_wait.h"

#include "fixtures/sandbox_instance.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/backend_client.h"
#include "services/backend/teams_api.h"

#include <QJsonArray>
#include <QTest>

using namespace tarvexa;
using tarvexa::testing::awaitTask;
using tarvexa::testing::SandboxInstance;

namespace {

const QString kTeamsPassword = QStringLiteral("teams-api-pass");

template <typename T>
QString teamsFailureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestTeamsApi : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    struct Client
    {
        MemorySessionStore store;
        std::unique_ptr<AuthClient> auth;
        std::unique_ptr<BackendClient> backend;
        QString email;
    };

    std::unique_ptr<Client> client(const QString &email)
    {
        auto c = std::make_unique<Client>();
        c->email = email;
        if (m_sandbox.createUser(email, kTeamsPassword, QStringLiteral("empty")).isEmpty())
            qFatal("%s", qPrintable(m_sandbox.errorString()));
        c->auth = std::make_unique<AuthClient>(m_sandbox.authUrl(), m_sandbox.anonKey(), &c->store);
        c->backend = std::make_unique<BackendClient>(m_sandbox.backendUrl(), c->auth.get());
        awaitTask(c->auth->signInWithEmail(email, kTeamsPassword));
        return c;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }
    void cleanup() { QVERIFY(m_sandbox.clearFaults()); }

    void anAddressWithPlusReachesItsMember()
    {
        auto admin = client(SandboxInstance::uniqueEmail(QStringLiteral("lead")));
        auto member = client(QStringLiteral("first+%1").arg(SandboxInstance::uniqueEmail(QStringLiteral("tag"))));
        TeamsApi adminApi(*admin->backend);
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("Plus")}};
        const QString teamId = awaitTask(adminApi.create(body)).toObject().value(QStringLiteral("team")).toObject().value(QStringLiteral("id")).toString();
        const QString link = awaitTask(adminApi.invite(teamId, member->email, QStringLiteral("member"))).toObject().value(QStringLiteral("invite_link")).toString();
        awaitTask(TeamsApi(*member->backend).acceptInvitation(link.mid(8)));
        QCOMPARE(awaitTask(adminApi.members(teamId)).toObject().value(QStringLiteral("members")).toArray().size(), 2);

        // Sent as "+" the sandbox would read another address and answer 404.
        awaitTask(adminApi.updateMemberRole(teamId, member->email, QStringLiteral("admin")));
        awaitTask(adminApi.removeMember(teamId, member->email));
        const QJsonArray members = awaitTask(adminApi.members(teamId)).toObject().value(QStringLiteral("members")).toArray();
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().toObject().value(QStringLiteral("user_id")).toString(), admin->email);
    }

    void aMalformedTokenNeverLeaves_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("well formed") << "AbCdEfGhIjKlMnOpQrStUvWx" << true;
        QTest::newRow("dot segments") << "../../teams/x" << false;
        QTest::newRow("a slash") << "abcdefghijklmnop/accept" << false;
        QTest::newRow("encoded slash") << "abcdefgh%2F..%2Fteams" << false;
        QTest::newRow("a query") << "abcdefghijklmnop?x=1" << false;
        QTest::newRow("too short") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }

    void aMalformedTokenNeverLeaves()
    {
        QFETCH(QString, token);
        QFETCH(bool, leaves);
        auto someone = client(SandboxInstance::uniqueEmail(QStringLiteral("looker")));
        // Whatever reaches the backend now gets this answer, so a request that left shows.
        QVERIFY(m_sandbox.addFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/teams*")}, {QStringLiteral("status"), 418},
                                               {QStringLiteral("message"), QStringLiteral("reached the backend")}}) > 0);
        TeamsApi api(*someone->backend);
        QCOMPARE(teamsFailureOf(api.invitation(token)), leaves ? QStringLiteral("reached the backend") : QStringLiteral("Invalid invitation"));
        QCOMPARE(teamsFailureOf(api.acceptInvitation(token)),
                 leaves ? QStringLiteral("reached the backend") : QStringLiteral("Failed to accept invitation"));
    }
};

QTEST_GUILESS_MAIN(TestTeamsApi)
#include "tst_teams_api.moc"
