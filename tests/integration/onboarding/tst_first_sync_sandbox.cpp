#include "fixtures/sandbox_instance.h"

#include <algorithm>

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace tarvexa::testing;

// The backend's first sync as the sandbox serves it: a new account's flags, the imported
// mailbox with its progress, tagging of marked mail, and a restart in the middle.
class TestFirstSyncSandbox : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    struct User
    {
        QString email;
        // The whole Authorization header value with its "Bearer " prefix, so call can send it
        // unchanged.
        QByteArray bearer;
    };

    // Creates the account through the control endpoint and signs in to get the token. Failure ends
    // the program with qFatal, because QCOMPARE and QVERIFY leave a function with a bare return
    // and so can't stand in one that returns a User.
    User newUser()
    {
        User user;
        user.email = SandboxInstance::uniqueEmail(QStringLiteral("fresh"));
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/users"),
                          {{"email", user.email}, {"password", "fresh-pass-1"}, {"seed", "empty"}, {"onboarding_complete", false}},
                          &status);
        if (status != 201)
            qFatal("cannot create user: %d", status);
        user.bearer = "Bearer " + m_sandbox.signIn(user.email, QStringLiteral("fresh-pass-1")).value("access_token").toString().toUtf8();
        return user;
    }

    QJsonObject call(const User &user, const QByteArray &method, const QString &path, const QJsonObject &body = {},
                     int *status = nullptr)
    {
        return m_sandbox.request(method, path, body, status, false,
                                 {{"Authorization", user.bearer}, {"apikey", m_sandbox.anonKey().toUtf8()}});
    }

    // Takes no user, so the pace also counts for fetches of other accounts.
    void setPace(int stepMs)
    {
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/onboarding"), {{"step_ms", stepMs}}, &status);
        QCOMPARE(status, 200);
    }

    // Polls the status until the fetch finishes; returns the progress values seen on the way.
    QList<qint64> waitForFetch(const User &user, int timeoutMs = 20000)
    {
        QList<qint64> seen;
        const bool complete = QTest::qWaitFor([&] {
            const QJsonObject status = call(user, "GET", QStringLiteral("/auth/status"));
            seen.append(status.value("initial_fetch_progress").toInteger());
            return status.value("initial_fetch_complete").toBool();
        }, timeoutMs);
        return complete ? seen : QList<qint64>{};
    }

private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void newUserStartsWithOnboardingOpen()
    {
        const User user = newUser();
        const QJsonObject status = call(user, "GET", QStringLiteral("/auth/status"));
        // The fallback given to toBool is the opposite of the expected value, so a missing or
        // non-boolean flag fails the check instead of passing as false.
        QCOMPARE(status.value("onboarding_initial_form_complete").toBool(true), false);
        QCOMPARE(status.value("onboarding_set_new_emails_complete").toBool(true), false);
        QCOMPARE(status.value("initial_fetch_complete").toBool(true), false);
        QCOMPARE(call(user, "GET", QStringLiteral("/auth/provider-status")).value("connected").toBool(true), false);
    }

    void initialFetchImportsWithProgress()
    {
        setPace(60);
        const User user = newUser();
        int status = 0;
        // The refused limit must leave no job behind: the next request, with 120, is still
        // answered with "started".
        call(user, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=5000"), {}, &status);
        QCOMPARE(status, 422);
        QCOMPARE(call(user, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=120")).value("status").toString(),
                 QStringLiteral("started"));
        // A second request during the import must not start another one. This needs a pace that
        // keeps the first fetch running until the request arrives.
        QCOMPARE(call(user, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=120")).value("status").toString(),
                 QStringLiteral("already_running"));
        // What the sync channel sends is also what its polling fallback answers.
        const QJsonObject channel = call(user, "GET", QStringLiteral("/sync/progress"));
        QCOMPARE(channel.value("status").toString(), QStringLiteral("syncing"));
        QCOMPARE(channel.value("progress").toObject().value("stage").toString(), QStringLiteral("fetching"));
        QCOMPARE(channel.value("progress").toObject().value("total").toInt(), 120);
        const QList<qint64> seen = waitForFetch(user);
        QVERIFY(!seen.isEmpty());
        // Both bounds are strict, so the values 0 and 120 alone fail, while 0, 40, 120 passes
        // because of the 40.
        QVERIFY2(std::any_of(seen.cbegin(), seen.cend(), [](qint64 p) { return p > 0 && p < 120; }),
                 "no progress between the start and the end was reported");
        // Equal neighbours count as sorted, so two polls within the same step are fine; a value
        // that falls back is not.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));

        const QJsonObject done = call(user, "GET", QStringLiteral("/auth/status"));
        QCOMPARE(done.value("initial_fetch_total").toInteger(), 120);
        QCOMPARE(done.value("initial_fetch_progress").toInteger(), 120);
        const QJsonArray emails = call(user, "GET", QStringLiteral("/rest/v1/emails?select=id")).value("items").toArray();
        QCOMPARE(emails.size(), 120);
        QCOMPARE(call(user, "GET", QStringLiteral("/sync/progress")).value("status").toString(), QStringLiteral("idle"));
        QCOMPARE(call(user, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=120")).value("status").toString(),
                 QStringLiteral("complete"));
    }

    void tagsMarkedMailByRules()
    {
        setPace(30);
        const User user = newUser();
        const User other = newUser();
        // Both fetches are started before either is waited for, so the two imports run side by
        // side.
        call(user, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=60"));
        call(other, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=20"));
        QVERIFY(!waitForFetch(user).isEmpty());
        QVERIFY(!waitForFetch(other).isEmpty());
        const QJsonArray mine = call(user, "GET", QStringLiteral("/rest/v1/emails?select=id&is_draft=eq.false&limit=9")).value("items").toArray();
        const QJsonArray theirs = call(other, "GET", QStringLiteral("/rest/v1/emails?select=id&limit=1")).value("items").toArray();
        QCOMPARE(mine.size(), 9);
        QJsonArray ids;
        for (const QJsonValue &row : mine)
            ids.append(row.toObject().value("id"));
        ids.append(theirs.first().toObject().value("id"));   // not the caller's: skipped
        ids.append(QStringLiteral("no-such-mail"));

        // Eleven ids go out below: nine of the caller's own, one of the other user's and one
        // unknown. The total counts what is left after skipping, so it is 9.
        const QJsonObject idle = call(user, "GET", QStringLiteral("/sync/tag-status"));
        QCOMPARE(idle.value("running").toBool(true), false);
        const QJsonObject started = call(user, "POST", QStringLiteral("/sync/tag-emails"), {{"email_ids", ids}});
        QCOMPARE(started.value("status").toString(), QStringLiteral("started"));
        QCOMPARE(started.value("total").toInt(), 9);

        QJsonObject tagStatus;
        // The assignment is part of the condition, so each try sends a new request, and tagStatus
        // holds the answer that ended the wait for the checks after it.
        QTRY_VERIFY_WITH_TIMEOUT((tagStatus = call(user, "GET", QStringLiteral("/sync/tag-status"))).value("complete").toBool(), 15000);
        QCOMPARE(tagStatus.value("progress").toInt(), 9);
        QCOMPARE(tagStatus.value("running").toBool(true), false);
        const QJsonArray tagged = call(user, "GET", QStringLiteral("/rest/v1/email_tags?select=email_id")).value("items").toArray();
        QSet<QString> taggedIds;
        for (const QJsonValue &row : tagged)
            taggedIds.insert(row.toObject().value("email_id").toString());
        for (const QJsonValue &row : mine)
            QVERIFY(taggedIds.contains(row.toObject().value("id").toString()));
        QVERIFY(!taggedIds.contains(theirs.first().toObject().value("id").toString()));

        // With no usable id left there is nothing to run. The fallback of -1 keeps a missing total
        // from passing as 0.
        const QJsonObject nothing = call(user, "POST", QStringLiteral("/sync/tag-emails"), {{"email_ids", QJsonArray{"no-such-mail"}}});
        QCOMPARE(nothing.value("total").toInt(-1), 0);
        QVERIFY(nothing.value("status").toString() != QLatin1String("started"));
    }

    void restartResumesTheFetch()
    {
        // Slow enough that the sandbox goes down with the fetch unfinished.
        setPace(60000);
        const User user = newUser();
        QCOMPARE(call(user, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=40")).value("status").toString(),
                 QStringLiteral("started"));
        // The bearer from before the stop is used again after the start, so the account, its
        // session and the token's validity have to survive the restart along with the fetch.
        QCOMPARE(m_sandbox.stop(), 0);
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        QCOMPARE(call(user, "GET", QStringLiteral("/auth/status")).value("initial_fetch_complete").toBool(true), false);
        // No second initial-fetch request is sent: the sandbox has to take up the unfinished job
        // by itself, and the faster pace lets it end within the wait.
        setPace(30);
        QVERIFY(!waitForFetch(user).isEmpty());
        // Exactly 40 rows fails on mail lost at the restart as well as on mail imported twice.
        QCOMPARE(call(user, "GET", QStringLiteral("/rest/v1/emails?select=id")).value("items").toArray().size(), 40);
    }
};

QTEST_GUILESS_MAIN(TestFirstSyncSandbox)
#include "tst_first_sync_sandbox.moc"
