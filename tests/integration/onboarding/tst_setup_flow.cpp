#include "board_services.h"

#include "fixtures/network_watch.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "frame/sync_progress_store.h"
#include "i18n/message_catalog.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "onboarding/onboarding_form.h"
#include "onboarding/review_list_model.h"
#include "onboarding/review_thread_model.h"
#include "onboarding/setup_flow.h"
#include "services/backend/sync_api.h"
#include "services/data/email.h"
#include "signin/mail_server_form.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tarvexa;
using namespace tarvexa::testing;

// The first run of a new password account from the board, against the sandbox, with the
// polls sped up: the step decision, the mail server, the preferences, the first fetch, the
// review and the tagging, and what a restart resumes.
class TestSetupFlow : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    // Everything one signed-in run needs. Members are destroyed in reverse order, so the page goes
    // before the services it was given, and these go before the registry that app.panels points
    // to; keep the declarations in this order.
    struct Board
    {
        PanelRegistry registry;
        std::unique_ptr<BoardServices> services;
        std::unique_ptr<BoardPage> page;
        QString password = QStringLiteral("setup-pass-1");

        // Looks the flow up in the current page at each call, because startPage replaces the page.
        // A flow pointer taken before a second startPage must not be used after it.
        SetupFlow *flow() const { return qobject_cast<SetupFlow *>(page->panels()->controller(QStringLiteral("setup"))); }
    };

    // A new password account with onboarding open, signed in, with a page past its start-up.
    std::unique_ptr<Board> openNewUser(const std::function<void(Board &)> &prepare = {})
    {
        // Lives on the heap because app.panels keeps the address of the registry inside it, and
        // that address has to stay the same when the board is handed to the caller.
        auto board = std::make_unique<Board>();
        // Registered before the page is built, since flow() finds the controller by this name
        // through the page's panels.
        board->registry.addController(QStringLiteral("setup"),
                                      [](BoardAccess &access) -> QObject * { return new SetupFlow(access); });
        board->services = std::make_unique<BoardServices>(m_sandbox);
        board->services->app.panels = &board->registry;
        board->services->email = SandboxInstance::uniqueEmail(QStringLiteral("setup"));
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/users"),
                          {{"email", board->services->email}, {"password", board->password}, {"seed", "empty"},
                           {"onboarding_complete", false}},
                          &status);
        // A QCOMPARE can't be used here, as the function returns a value.
        if (status != 201)
            qFatal("cannot create user: %d", status);
        awaitTask(board->services->auth.signInWithEmail(board->services->email, board->password));
        // Runs signed in but before there is a page, so whatever it changes at the backend is
        // already in place when the page looks at the account for the first time.
        if (prepare)
            prepare(*board);
        startPage(*board);
        return board;
    }

    // As the board page's view does: the flow's two answers go to the page.
    void startPage(Board &board)
    {
        // On a second call this drops the earlier page, while the services and their session stay.
        // That is how a test plays a restart of the program.
        board.page = std::make_unique<BoardPage>();
        board.page->setApp(&board.services->app);
        SetupFlow *flow = board.flow();
        // 100 ms for both polls, set before anything starts, so the waits in the tests are short.
        flow->setPollIntervals(100, 100);
        BoardPage *page = board.page.get();
        // Both connections are made before the page starts, so an answer given during the start-up
        // isn't lost.
        connect(flow, &SetupFlow::setupCompleted, page, &BoardPage::setupComplete);
        connect(flow, &SetupFlow::boardsForReviewWanted, page, &BoardPage::loadBoardsForReview);
        page->start();
        if (!QTest::qWaitFor([&] { return page->state() != BoardPage::PageState::Checking; }, 20000))
            qFatal("the start-up did not finish");
    }

    // Asks the auth service for the session at each call, so the request carries the current
    // token. The board must be signed in, as the session is dereferenced.
    QJsonObject backend(Board &board, const QByteArray &method, const QString &path)
    {
        const auto session = awaitTask(board.services->auth.getSession());
        return m_sandbox.request(method, path, {}, nullptr, false,
                                 {{"Authorization", "Bearer " + session->accessToken.toUtf8()},
                                  {"apikey", m_sandbox.anonKey().toUtf8()}});
    }

    void setPace(int stepMs)
    {
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/onboarding"), {{"step_ms", stepMs}}, &status);
        QCOMPARE(status, 200);
    }

    void pauseFetches(bool paused)
    {
        int status = 0;
        m_sandbox.request("POST", QStringLiteral("/__sandbox/onboarding"), {{"paused", paused}}, &status);
        QCOMPARE(status, 200);
    }

private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void completeStatusHandsOverAtOnce()
    {
        auto board = openNewUser();
        QCOMPARE(board->page->state(), BoardPage::PageState::Setup);
        SetupFlow *flow = board->flow();
        // The spies have to exist before setAuthStatus, because the signal is expected during that
        // call: its count is compared right after, without waiting.
        QSignalSpy completed(flow, &SetupFlow::setupCompleted);
        QSignalSpy review(flow, &SetupFlow::boardsForReviewWanted);
        // A missing fetch flag reads as finished.
        flow->setAuthStatus({{"onboarding_initial_form_complete", true}, {"onboarding_set_new_emails_complete", true}});
        QCOMPARE(completed.size(), 1);
        QCOMPARE(review.size(), 0);
        QCOMPARE(flow->mode(), SetupFlow::Mode::None);
        QVERIFY(!flow->fetchPolling());
        // Nothing in the test tells the page to go on; it gets here through the setupCompleted
        // connection made in startPage.
        QTRY_COMPARE_WITH_TIMEOUT(board->page->state(), BoardPage::PageState::Ready, 20000);
    }

    void newAccountRunsEveryStep()
    {
        auto board = openNewUser();
        QCOMPARE(board->page->state(), BoardPage::PageState::Setup);
        SetupFlow *flow = board->flow();
        QAbstractItemModelTester listTester(flow->reviewList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester threadTester(flow->reviewThread(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Form, 10000);
        OnboardingForm *form = flow->form();
        QVERIFY(form);

        // Mail server: the address comes from the session, a test must pass before connecting.
        MailServerForm *server = form->server();
        QTRY_COMPARE_WITH_TIMEOUT(form->step(), OnboardingForm::Step::Smtp, 10000);
        QCOMPARE(server->username(), board->services->email);
        server->setPassword(QStringLiteral("app-password"));
        server->testConnection();
        QCOMPARE(server->errorText(), QStringLiteral("Please fill in all required fields"));
        server->connectAndContinue();
        QCOMPARE(server->errorText(), QStringLiteral("Please test your connection first"));
        server->applyPreset(QStringLiteral("Gmail"));
        QCOMPARE(server->imapHost(), QStringLiteral("imap.gmail.com"));
        server->testConnection();
        QTRY_VERIFY_WITH_TIMEOUT(server->hasTestResult(), 10000);
        QVERIFY(!server->testSucceeded());
        QVERIFY(!server->canConnect());
        QCOMPARE(server->imapStatusText(), QStringLiteral("IMAP: ✗"));
        QVERIFY(!server->testErrors().isEmpty());

        server->setImapHost(QStringLiteral("imap.sandbox.tarvexa.test"));
        server->setSmtpHost(QStringLiteral("smtp.sandbox.tarvexa.test"));
        server->testConnection();
        QTRY_VERIFY_WITH_TIMEOUT(server->hasTestResult(), 10000);
        QVERIFY(server->testSucceeded());
        QVERIFY(server->canConnect());
        QCOMPARE(server->smtpStatusText(), QStringLiteral("SMTP: ✓"));
        server->setSmtpPort(465);   // a tested field changed: test again first
        QVERIFY(!server->canConnect());
        server->testConnection();
        QTRY_VERIFY_WITH_TIMEOUT(server->canConnect(), 10000);
        server->connectAndContinue();
        QTRY_COMPARE_WITH_TIMEOUT(form->step(), OnboardingForm::Step::Settings, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->configLoaded() && !form->configLoading(), 10000);

        // Preferences.
        form->setFetchLimitText(QStringLiteral("55"));
        QVERIFY(!form->canSubmit());
        form->chooseFetchLimit(50);
        QVERIFY(form->canSubmit());
        form->chooseInterfaceLanguage(QStringLiteral("sv"));
        QCOMPARE(board->services->catalog.locale(), QStringLiteral("sv"));
        // The time zone list names "auto" in the language just chosen.
        QCOMPARE(form->timezoneChoices().constFirst().toMap().value(QStringLiteral("label")).toString(),
                 QStringLiteral("Identifiera automatiskt"));
        QCOMPARE(form->agentLanguage(), QStringLiteral("sv"));
        form->chooseAgentLanguage(QStringLiteral("en"));
        QCOMPARE(form->interfaceLanguage(), QStringLiteral("sv"));
        QCOMPARE(form->agentLanguage(), QStringLiteral("en"));
        form->setTimezone(QStringLiteral("Asia/Tokyo"));
        form->setTimeFormat(QStringLiteral("12h"));

        // The first fetch: real numbers on the way, then the review.
        setPace(150);
        QSignalSpy review(flow, &SetupFlow::boardsForReviewWanted);
        form->submit();
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Syncing, 10000);
        QVERIFY(flow->fetchPolling());
        QTRY_VERIFY_WITH_TIMEOUT(flow->fetchProgress() > 0 && flow->fetchProgress() < 50, 10000);
        QCOMPARE(flow->fetchTotal(), 50);
        // In the interface language chosen above.
        QCOMPARE(flow->fetchText(), QStringLiteral("%1 av 50 mejl (%2 %)").arg(flow->fetchProgress()).arg(flow->fetchProgress() * 2));
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Reviewing, 20000);
        QVERIFY(!flow->fetchPolling());
        QCOMPARE(review.size(), 1);
        const QJsonObject saved = backend(*board, "GET", QStringLiteral("/auth/status"));
        QCOMPARE(saved.value("language").toString(), QStringLiteral("sv"));
        QCOMPARE(saved.value("agent_language").toString(), QStringLiteral("en"));
        QCOMPARE(saved.value("timezone").toString(), QStringLiteral("Asia/Tokyo"));
        QCOMPARE(saved.value("time_format").toString(), QStringLiteral("12h"));

        // The review list: loaded conversations, none from the columns that need nothing.
        QTRY_VERIFY_WITH_TIMEOUT(flow->reviewList()->rowCount() > 0, 20000);
        QVERIFY(flow->reviewList()->rowCount() <= 100);
        // In the interface language the form just chose.
        QCOMPARE(flow->conversationsText(), QStringLiteral("%1 konversationer").arg(flow->reviewList()->rowCount()));
        const QSet<QString> excluded{"trash", "spam", "sent", "drafts", "pre-process"};
        QHash<QString, QString> slugById;
        for (const data::Board &b : board->page->contents().boards())
            slugById.insert(b.id, b.slug);
        for (const auto &group : flow->reviewList()->groups()) {
            for (const data::Email &email : group.emails) {
                QVERIFY(!email.isDraft && !email.isSent);
                QVERIFY2(!excluded.contains(slugById.value(email.boardId)), qPrintable(slugById.value(email.boardId)));
            }
        }

        // Marking whole conversations, and reading one.
        const auto firstGroup = flow->reviewList()->groups().first();
        flow->toggleGroup(0);
        QCOMPARE(flow->markedCount(), int(firstGroup.emails.size()));
        QVERIFY(flow->reviewList()->data(flow->reviewList()->index(0), ReviewListModel::MarkedRole).toBool());
        flow->toggleGroup(0);
        QCOMPARE(flow->markedText(), QStringLiteral("No emails marked"));
        flow->toggleGroup(0);
        flow->showConversation(0);
        QVERIFY(flow->hasReviewSelection());
        QTRY_VERIFY_WITH_TIMEOUT(!flow->reviewThreadLoading(), 10000);
        QVERIFY(flow->reviewThread()->rowCount() >= 1);
        QVERIFY(flow->reviewList()->data(flow->reviewList()->index(0), ReviewListModel::ViewingRole).toBool());
        // An entry of the pane opens and closes; the pane follows the marks.
        ReviewThreadModel *pane = flow->reviewThread();
        const QModelIndex entry = pane->index(0);
        const bool wasExpanded = entry.data(ReviewThreadModel::ExpandedRole).toBool();
        pane->toggleExpanded(entry.data(ReviewThreadModel::IdRole).toString());
        // A lone message is always open.
        QCOMPARE(entry.data(ReviewThreadModel::ExpandedRole).toBool(), pane->rowCount() == 1 || !wasExpanded);
        pane->toggleExpanded(entry.data(ReviewThreadModel::IdRole).toString());
        const auto paneFollowsMarks = [&] {
            int marked = 0;
            for (int row = 0; row < pane->rowCount(); ++row) {
                const QModelIndex at = pane->index(row);
                const bool isMarked = flow->marked().contains(at.data(ReviewThreadModel::IdRole).toString());
                if (at.data(ReviewThreadModel::MarkedRole).toBool() != isMarked)
                    return -1;
                marked += isMarked ? 1 : 0;
            }
            return marked;
        };
        QVERIFY(paneFollowsMarks() > 0);
        flow->toggleGroup(0);
        QCOMPARE(paneFollowsMarks(), 0);
        flow->toggleGroup(0);
        QVERIFY(paneFollowsMarks() > 0);
        const QStringList marked(flow->marked().cbegin(), flow->marked().cend());

        // Continue: the review is recorded, the marked mail is tagged, the board loads.
        QSignalSpy completed(flow, &SetupFlow::setupCompleted);
        flow->continueToInbox();
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Processing, 10000);
        QVERIFY(flow->tagPolling());
        QCOMPARE(flow->tagTotal(), qint64(marked.size()));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20000);
        QVERIFY(!flow->tagPolling());
        QCOMPARE(flow->tagProgress(), flow->tagTotal());
        QTRY_COMPARE_WITH_TIMEOUT(board->page->state(), BoardPage::PageState::Ready, 20000);
        QCOMPARE(backend(*board, "GET", QStringLiteral("/auth/status")).value("onboarding_set_new_emails_complete").toBool(), true);
        const QJsonArray tags = backend(*board, "GET", QStringLiteral("/rest/v1/email_tags?select=email_id")).value("items").toArray();
        QSet<QString> tagged;
        for (const QJsonValue &row : tags)
            tagged.insert(row.toObject().value("email_id").toString());
        for (const QString &id : marked)
            QVERIFY(tagged.contains(id));
        board->services->catalog.setLocale(QStringLiteral("en"));
    }

    void restartResumesTheProgressCard()
    {
        // Keeps the fetch of 30 mails unfinished for the whole test, so both starts meet it
        // halfway.
        setPace(60000);
        // The form is completed and the fetch started directly at the backend, so the flow finds a
        // running fetch that it didn't start and has to learn its total from the status.
        auto board = openNewUser([this](Board &b) {
            backend(b, "POST", QStringLiteral("/auth/complete-initial-form"));
            backend(b, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=30"));
        });
        board->flow()->start();
        QTRY_COMPARE_WITH_TIMEOUT(board->flow()->mode(), SetupFlow::Mode::Syncing, 10000);
        QCOMPARE(board->flow()->fetchTotal(), 30);
        // The program starts again: the same step.
        startPage(*board);
        // Fetched again through flow(), as startPage has replaced the page.
        board->flow()->start();
        QTRY_COMPARE_WITH_TIMEOUT(board->flow()->mode(), SetupFlow::Mode::Syncing, 10000);
        QVERIFY(board->flow()->fetchPolling());
        setPace(400);
    }

    // The first fetch's card and the corner card read the same moment: the card's figures
    // follow each message of the sync channel instead of trailing it by a poll.
    void fetchFiguresKeepUpWithTheSyncChannel()
    {
        setPace(60000);
        std::unique_ptr<SyncProgressStore> sync;
        auto board = openNewUser([&](Board &b) {
            backend(b, "POST", QStringLiteral("/auth/complete-initial-form"));
            backend(b, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=240"));
            BackendClient *client = &b.services->backend;
            sync = std::make_unique<SyncProgressStore>(SyncProgressStore::webSocketBase(m_sandbox.backendUrl()),
                                                       [client] { return SyncApi(*client).progress(); });
            sync->connectTo(b.services->email, awaitTask(b.services->auth.getSession())->accessToken);
            b.services->app.sync = sync.get();
        });
        SetupFlow *flow = board->flow();
        // No poll comes in time: only the channel can move the figures.
        flow->setPollIntervals(60000, 60000);
        flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Syncing, 10000);
        QTRY_VERIFY(sync->connected());
        QCOMPARE(flow->fetchProgress(), 0);

        auto corner = [&] { return sync->progress() ? sync->progress()->value("current").toInteger() : 0; };
        setPace(150);
        QTRY_VERIFY_WITH_TIMEOUT(corner() >= 60, 10000);
        pauseFetches(true);
        QTRY_COMPARE(flow->fetchProgress(), corner());
        QVERIFY(flow->fetchProgress() < 240);
        QCOMPARE(flow->fetchText(), QStringLiteral("%1 / 240 emails (%2%)").arg(corner()).arg(qRound(corner() * 100.0 / 240)));
        QCOMPARE(sync->message(), QStringLiteral("Fetched %1 of 240 emails").arg(corner()));

        // The channel's last word ends the fetch here too, without waiting for a poll.
        pauseFetches(false);
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Reviewing, 10000);
        QCOMPARE(flow->fetchProgress(), 240);
        setPace(400);
    }

    void lateAnswerStillCounts()
    {
        setPace(60000);
        auto board = openNewUser([this](Board &b) {
            backend(b, "POST", QStringLiteral("/auth/complete-initial-form"));
            backend(b, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=70"));
        });
        SetupFlow *flow = board->flow();
        flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(flow->mode(), SetupFlow::Mode::Syncing, 10000);
        NetworkWatch watch(*board->services->backend.network());
        QVERIFY(m_sandbox.setLatency(600));
        QTRY_VERIFY(watch.running({QStringLiteral("/auth/status")}));   // a poll is on its way
        // Another status moves the flow on and stops the poll before those answers arrive.
        flow->setAuthStatus({{"onboarding_initial_form_complete", true}, {"initial_fetch_complete", true},
                             {"initial_fetch_total", 7}, {"initial_fetch_progress", 7}});
        QCOMPARE(flow->mode(), SetupFlow::Mode::Reviewing);
        QVERIFY(!flow->fetchPolling());
        QCOMPARE(flow->fetchTotal(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(flow->fetchTotal(), 70, 5000);
        QCOMPARE(flow->mode(), SetupFlow::Mode::Reviewing);
        QVERIFY(!flow->fetchPolling());
        QVERIFY(m_sandbox.setLatency(0));
        setPace(400);
    }
};

QTEST_MAIN(TestSetupFlow)
#include "tst_setup_flow.moc"
