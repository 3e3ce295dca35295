// tarvexa: links and one window per user, over a real local socket.

#include "app/link_route.h"
#include "app/link_router.h"
#include "app/single_instance.h"
#include "frame/router.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <sys/stat.h>

using namespace tarvexa;

namespace {
// Mixed case, digits, "_" and "-" in one token, so the accepted rows also show that none of these
// is changed on the way to the route.
const QString kToken = QStringLiteral("AbCdEfGhIjKlMnOp_-1234567890abcd");
}

// Each SingleInstance test uses socket names of its own in m_dir, so a socket left by one test
// cannot answer in another.
class TestLinks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString socketPath(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private Q_SLOTS:
    // An empty route stands for a refusal. The rows down to "integration error" are accepted, and
    // the rest are refused.
    void routeForLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::newRow("invitation") << "tarvexa://invite/" + kToken << "/invite/" + kToken;
        QTest::newRow("invitation, slash at the end") << "tarvexa://invite/" + kToken + "/" << "/invite/" + kToken;
        QTest::newRow("invitation, path form") << "tarvexa:/invite/" + kToken << "/invite/" + kToken;
        // Scheme and host are matched without regard to case and "Invite" becomes "invite" in the
        // route, but the token must keep its capitals.
        QTest::newRow("scheme in capitals") << "TARVEXA://Invite/" + kToken << "/invite/" + kToken;
        QTest::newRow("integration connected") << "tarvexa://settings/integrations?connected=google_calendar"
                                               << "/settings/integrations?connected=google_calendar";
        QTest::newRow("integration error") << "tarvexa://settings/integrations?error=access_denied"
                                           << "/settings/integrations?error=access_denied";
        QTest::newRow("short token") << "tarvexa://invite/abc" << "";
        // Extra path segments refuse the whole link; it is not cut down to the valid token at its
        // start.
        QTest::newRow("token with a slash") << "tarvexa://invite/" + kToken + "/../x" << "";
        // %2F is an encoded slash. Decoded into the route, this token would become a path that
        // climbs out of /invite to /settings.
        QTest::newRow("encoded slash in the token") << "tarvexa://invite/abcdefgh%2F..%2F..%2Fsettings" << "";
        QTest::newRow("token with a query") << "tarvexa://invite/" + kToken + "?redirect=https://evil.example" << "";
        QTest::newRow("other page") << "tarvexa://settings/teams" << "";
        QTest::newRow("board") << "tarvexa://" << "";
        QTest::newRow("sign-in with a return") << "tarvexa://login?redirect=https://evil.example" << "";
        QTest::newRow("integration, other key") << "tarvexa://settings/integrations?redirect=x" << "";
        // Either key alone is accepted in the rows above; the two together are not.
        QTest::newRow("integration, two keys") << "tarvexa://settings/integrations?connected=a&error=b" << "";
        QTest::newRow("integration, odd value") << "tarvexa://settings/integrations?connected=%3Cscript%3E" << "";
        // Host and token are valid here and in the port row, so it is the extra part of the
        // address alone that causes the refusal.
        QTest::newRow("user info") << "tarvexa://me@invite/" + kToken << "";
        QTest::newRow("port") << "tarvexa://invite:80/" + kToken << "";
        QTest::newRow("another scheme") << "https://tarvexa.com/invite/" + kToken << "";
    }

    void routeForLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, route);
        // ignoreMessage() is also a check: the test fails if the announced message never comes. It
        // has to be called before the code that logs.
        if (route.isEmpty()) {
            // Refused with a line that says so, without the link's values.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Links\\] Refused a link that opens no known page:")));
        }
        QCOMPARE(tarvexa::routeForLink(link), route);
    }

    void theRefusalDoesNotLogTheToken()
    {
        // The pattern is anchored at both ends, so nothing may follow the "…": neither the token
        // nor the query value. The query is what gets this otherwise valid invitation refused.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Links\\] Refused a link that opens no known page: tarvexa://invite/…$")));
        QCOMPARE(tarvexa::routeForLink(QStringLiteral("tarvexa://invite/") + kToken + QStringLiteral("?x=secret")), QString());
    }

    void aLaterStartHandsItsLinksOver()
    {
        SingleInstance running(socketPath("handover.sock"));
        QVERIFY(running.listen());
        // Only the owner may reach the socket file.
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(running.socketPath()).constData(), &info), 0);
        // 0077 keeps the permission bits of group and others. Mode 0700 gives 0 and passes, while
        // 0755 would give 0055 and fail.
        QCOMPARE(info.st_mode & 0077, 0u);
        QSignalSpy activated(&running, &SingleInstance::activated);

        // The second link opens no known page, yet it must arrive unchanged and in order: the
        // hand-over carries links and does not judge them.
        const QStringList links{QStringLiteral("tarvexa://invite/") + kToken, QStringLiteral("tarvexa://settings/teams")};
        // The later start is another process in life; here a thread of its own, since it waits
        // for the answer that the running side gives from this thread's event loop.
        std::atomic<bool> handed = false;
        std::unique_ptr<QThread> later(QThread::create([&] {
            SingleInstance start(socketPath("handover.sock"));
            handed = start.handOver(links, 5000);
        }));
        later->start();
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toStringList(), links);
        // The thread has to end before `later` is reset below, because destroying a running
        // QThread aborts the program. Only then does `handed` hold the result, too.
        QTRY_VERIFY(later->isFinished());
        QVERIFY(handed);

        // A start without links still reaches the window (to bring it to the front).
        later.reset(QThread::create([&] {
            SingleInstance start(socketPath("handover.sock"));
            handed = start.handOver({}, 5000);
        }));
        later->start();
        // The spy still holds the first activation, so the second one makes 2, and last() picks
        // it.
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.last().first().toStringList(), QStringList());
        QTRY_VERIFY(later->isFinished());
        QVERIFY(handed);
    }

    void noRunningInstanceMeansThisOneRuns()
    {
        SingleInstance first(socketPath("nobody.sock"));
        // The order of a normal start: try handOver() first, and listen() only when it returns
        // false. The same object does both, so a failed attempt must not keep it from listening.
        QVERIFY(!first.handOver({QStringLiteral("tarvexa://invite/") + kToken}, 300));
        QVERIFY(first.listen());
    }

    void aStaleSocketIsReplaced()
    {
        // A socket file left by a run that crashed: nobody listens on it.
        {
            QLocalServer stale;
            stale.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(stale.listen(socketPath("stale.sock")));
            stale.close();
            // With the server closed and its name removed, the marker puts an ordinary empty file
            // at the path. The name is taken but nobody answers, so handOver() must return false
            // and listen() must still succeed.
            QLocalServer::removeServer(socketPath("stale.sock"));
            QFile marker(socketPath("stale.sock"));
            QVERIFY(marker.open(QIODevice::WriteOnly));
        }
        SingleInstance next(socketPath("stale.sock"));
        QVERIFY(!next.handOver({}, 300));
        QVERIFY(next.listen());
    }

    void anotherUsersConnectionIsRefused()
    {
        // The window belongs to another user than the one who connects (this process).
        SingleInstance theirs(socketPath("theirs.sock"), ::getuid() + 1);
        // getuid() + 1 only changes the owner that `theirs` expects. This process creates the
        // socket and may connect to it, so the refusal shows as a disconnect after a successful
        // connection.
        QVERIFY(theirs.listen());
        QSignalSpy activated(&theirs, &SingleInstance::activated);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refused a hand-over from another user")));
        QLocalSocket socket;
        socket.connectToServer(theirs.socketPath());
        QVERIFY(socket.waitForConnected(2000));
        // A hand-over written by hand: the link, a newline, then an empty line as the end. The
        // control below sends the same bytes and gets through, so the refusal cannot come from a
        // malformed message.
        socket.write("tarvexa://invite/" + kToken.toUtf8() + "\n\n");
        socket.flush();
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activated.size(), 0);

        // Positive control: its own user's start gets through on the same kind of socket.
        SingleInstance mine(socketPath("mine.sock"));
        QVERIFY(mine.listen());
        QSignalSpy mineActivated(&mine, &SingleInstance::activated);
        QLocalSocket own;
        own.connectToServer(mine.socketPath());
        QVERIFY(own.waitForConnected(2000));
        own.write("tarvexa://invite/" + kToken.toUtf8() + "\n\n");
        QTRY_COMPARE(mineActivated.size(), 1);
    }

    void aSocketOfAnotherUserIsHandedNothing()
    {
        // This process listens; a start that belongs to another user must not talk to it.
        SingleInstance running(socketPath("planted.sock"));
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activated);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("belongs to another user")));
        // Starts as true, so the check below passes only if handOver() really returned false. The
        // hand-over test starts from false for the same reason.
        std::atomic<bool> handed = true;
        std::unique_ptr<QThread> stranger(QThread::create([&] {
            SingleInstance start(socketPath("planted.sock"), ::getuid() + 1);
            handed = start.handOver({QStringLiteral("tarvexa://invite/") + kToken}, 3000);
        }));
        stranger->start();
        QTRY_VERIFY(stranger->isFinished());
        QVERIFY(!handed);
        // Nothing was written: the running side saw a connection end without a message.
        QCOMPARE(activated.size(), 0);
    }

    void theRouterOpensOnlyKnownPages()
    {
        Router router;
        // The lambda refers to the local router, so the router is declared first and outlives
        // `links`.
        LinkRouter links([&router] { return &router; });
        // Before the first page: the route waits for it.
        links.open({QStringLiteral("tarvexa://invite/") + kToken});
        QCOMPARE(router.address(), QString());
        router.navigate(QStringLiteral("/"));
        // The held invitation wins over the "/" just navigated to. It may be opened from the event
        // loop after navigate() returns, hence the waiting compare.
        QTRY_COMPARE(router.address(), QStringLiteral("/invite/") + kToken);
        QCOMPARE(router.page(), QStringLiteral("invite"));

        // An unknown link: a log line, and nothing moves.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Links\\] Refused")));
        links.open({QStringLiteral("tarvexa://settings/teams")});
        QCOMPARE(router.address(), QStringLiteral("/invite/") + kToken);

        links.open({QStringLiteral("tarvexa://settings/integrations?connected=crm")});
        // With a page already open, open() has moved the router by the time it returns, so a plain
        // compare is enough.
        QCOMPARE(router.address(), QStringLiteral("/settings/integrations?connected=crm"));
    }
};

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
