// The board when its services are in trouble: a start-up that cannot reach the backend, a
// backend that answers badly, a column read that fails. The page never sends a signed-in user
// back and forth between routes, says why, retries further apart, and recovers by itself.
#include "board_services.h"

#include "fixtures/sandbox_instance.h"
#include "frame/retry_backoff.h"
#include "frame/router.h"
#include "inbox/board_column_list.h"
#include "inbox/board_loader.h"
#include "inbox/board_page.h"
#include "inbox/board_startup.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;
using namespace std::chrono_literals;

class TestBoardRecovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct Board
    {
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<BoardPage> page;
        QStringList routes;
    };

    static std::unique_ptr<Board> open(SandboxInstance &sandbox)
    {
        auto board = std::make_unique<Board>();
        board->services = std::make_unique<BoardServices>(sandbox);
        QString error;
        if (!board->services->createSignedInUser(sandbox, QStringLiteral("demo"), &error))
            qFatal("cannot create user: %s", qPrintable(error));
        board->services->router.navigate(QStringLiteral("/"));
        connect(&board->services->router, &Router::routeChanged, &board->services->router,
                [raw = board.get()] { raw->routes.append(raw->services->router.path()); });
        board->page = std::make_unique<BoardPage>();
        board->page->setApp(&board->services->app);
        // Retries come quickly here; their growth is what counts.
        board->page->startup()->retry()->setDelays({40ms, 80ms, 160ms});
        board->page->loader()->retry()->setDelays({40ms, 80ms, 160ms});
        return board;
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanup() { QVERIFY(m_sandbox->clearFaults()); }
    void cleanupTestCase() { m_sandbox.reset(); }

    // A backend that fails the status read keeps the user on the board page with the reason,
    // retrying, never on the sign-in page; when it answers again the board loads.
    void startupWaitsForTheBackend_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("reasonKey");
        QTest::newRow("503") << QJsonObject{{"path", "/auth/status"}, {"status", 503}} << "errors.serverError";
        QTest::newRow("truncated") << QJsonObject{{"path", "/auth/status"}, {"body", "truncate"}} << "errors.unreadable";
        QTest::newRow("garbled") << QJsonObject{{"path", "/auth/status"}, {"body", "garble"}} << "errors.unreadable";
        QTest::newRow("wrong types") << QJsonObject{{"path", "/auth/status"}, {"body", "wrong_types"}} << "errors.unreadable";
    }

    void startupWaitsForTheBackend()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, reasonKey);
        QVERIFY(m_sandbox->addFault(fault) > 0);
        auto board = open(*m_sandbox);
        BoardPage &page = *board->page;
        page.start();
        QTRY_COMPARE(page.state(), BoardPage::PageState::Unreachable);
        QCOMPARE(page.startup()->failureKey(), reasonKey);
        // Three retries have run at growing intervals; the user stayed where they were.
        QTRY_VERIFY(page.startup()->retry()->attempt() >= 4);
        QCOMPARE(page.state(), BoardPage::PageState::Unreachable);
        QVERIFY2(board->routes.isEmpty(), qPrintable(board->routes.join(u',')));
        QVERIFY(board->services->auth.currentSession().has_value());

        QVERIFY(m_sandbox->clearFaults());
        page.startup()->retryNow();
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), BoardPage::PageState::Ready, 30000);
        QCOMPARE(page.startup()->retry()->attempt(), 0);
        QVERIFY(board->routes.isEmpty());
    }

    // The service refuses the session: it is dropped, so the sign-in page does not send the
    // user straight back.
    void refusedSessionGoesToSignInOnce()
    {
        auto board = open(*m_sandbox);
        QVERIFY(m_sandbox->addFault({{"path", "/auth/status"}, {"status", 401}}) > 0);
        board->page->start();
        QTRY_COMPARE(board->routes, QStringList{QStringLiteral("/login")});
        QTRY_VERIFY(!board->services->auth.currentSession().has_value());
    }

    // With the services gone the page says it cannot reach them; once they are back, "Try
    // again" lands on the board.
    void serviceStoppedThenBack()
    {
        SandboxInstance sandbox(QStringLiteral("empty"));
        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
        auto board = open(sandbox);
        QVERIFY(sandbox.stop() >= 0);
        board->page->start();
        QTRY_COMPARE(board->page->state(), BoardPage::PageState::Unreachable);
        QCOMPARE(board->page->startup()->failureKey(), QStringLiteral("errors.network"));
        QTRY_VERIFY(board->page->startup()->retry()->attempt() >= 3);

        QVERIFY2(sandbox.start(), qPrintable(sandbox.errorString()));
        board->page->startup()->retryNow();
        QTRY_COMPARE_WITH_TIMEOUT(board->page->state(), BoardPage::PageState::Ready, 30000);
        QVERIFY(board->routes.isEmpty());
    }

    // A load that reads no column leaves the header (the page is Failed, not gone), words the
    // reason, and retries by itself; the retry runs everything the first load starts. (A
    // failed column read alone costs that column only: the board view's tests.)
    void failedLoadRetriesByItself_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("reasonKey");
        QTest::newRow("truncated") << QJsonObject{{"path", "/rest/v1/boards"}, {"method", "GET"}, {"body", "truncate"}, {"times", 2}}
                                   << "errors.unreadable";
        QTest::newRow("503") << QJsonObject{{"path", "/rest/v1/boards"}, {"status", 503}, {"times", 2}} << "errors.serverError";
    }

    void failedLoadRetriesByItself()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, reasonKey);
        auto board = open(*m_sandbox);
        BoardPage &page = *board->page;
        QSignalSpy subscribe(page.loader(), &BoardLoader::notificationsWanted);
        QString failedKey;
        connect(page.loader(), &BoardLoader::stateChanged, this, [&] {
            if (!page.loader()->loadErrorKey().isEmpty())
                failedKey = page.loader()->loadErrorKey();
        });
        QVERIFY(m_sandbox->addFault(fault) > 0);
        page.start();
        QTRY_COMPARE(failedKey, reasonKey);
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), BoardPage::PageState::Ready, 30000);
        QVERIFY(page.loader()->loadError().isEmpty());
        QVERIFY(!page.columns()->rows().isEmpty());
        QCOMPARE(subscribe.count(), 1);
        QVERIFY(board->routes.isEmpty());
    }
};

QTEST_MAIN(TestBoardRecovery)
#include "tst_board_recovery.moc"
