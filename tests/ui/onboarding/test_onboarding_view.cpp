/*
 * Drives the first-run setup in a real board window against a sandbox backend, from the mail
 * server form to the finished board, and checks what is on screen at each stage. One sandbox
 * serves the whole run, while open() makes a fresh window and account for each row. The tests
 * steer the backend's pace through control(), so that a passing state such as a half-done fetch
 * holds still for a screenshot. Tests that begin at the review have backend() finish the earlier
 * steps before the page is shown. Since the sandbox is shared, each test sets its pace first
 * instead of relying on what an earlier row left.
 */
#include "board_services.h"

#include "fixtures/board_window.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_registry.h"
#include "frame/panel_state.h"
#include "frame/sync_progress_store.h"
#include "htmlview/html_view_engine.h"
#include "i18n/message_catalog.h"
#include "inbox/board_column.h"
#include "inbox/board_column_list.h"
#include "inbox/board_page.h"
#include "onboarding/onboarding_form.h"
#include "onboarding/review_list_model.h"
#include "onboarding/setup_flow.h"
#include "services/backend/sync_api.h"
#include "signin/mail_server_form.h"
#include "themes/theme_store.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

// Every step of the first run on screen, as the program shows it in the board's slot, in the
// light and dark themes, in Swedish and in the narrow layout; saved as PNG files when
// TARVEXA_SCREENSHOT_DIR is set.
class TestOnboardingView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxInstance> m_sandbox;

    struct View : BoardWindow
    {
        using BoardWindow::BoardWindow;

        // Looks up the controller that open() registers under "setup". The cast gives null for an
        // object of another class, so call this only after the wait for the Setup state.
        SetupFlow *flow() const { return qobject_cast<SetupFlow *>(board->panels()->controller(QStringLiteral("setup"))); }
    };

    // Each call sends just the settings it wants to change, such as the pause alone. A failed
    // compare here marks the row as failed but returns from this helper only; the calling test
    // goes on.
    void control(const QJsonObject &body)
    {
        int status = 0;
        m_sandbox->request("POST", QStringLiteral("/__sandbox/onboarding"), body, &status);
        QCOMPARE(status, 200);
    }

    // As the backend does for the account's own calls.
    QJsonObject backend(View &view, const QByteArray &method, const QString &path)
    {
        // The session is read anew for each call, so the header carries the account's present
        // token. The user must be signed in by then.
        const auto session = awaitTask(view.services->auth.getSession());
        return m_sandbox->request(method, path, {}, nullptr, false,
                                  {{"Authorization", "Bearer " + session->accessToken.toUtf8()},
                                   {"apikey", m_sandbox->anonKey().toUtf8()}});
    }

    // A new password account on its first run, signed in; `prepare` runs before the page opens.
    std::unique_ptr<View> open(const QString &theme, const QString &locale, QSize size,
                               const std::function<void(View &)> &prepare = {})
    {
        auto view = std::make_unique<View>(*m_sandbox);
        // The view and its controller share the key "setup", which flow() uses as well. The
        // controller is registered as a factory because it needs the board it is to serve.
        view->panels->add(QStringLiteral("setup"), QUrl(QStringLiteral("qrc:/Tarvexa/Onboarding/qml/SetupView.qml")));
        view->panels->addController(QStringLiteral("setup"),
                                    [](BoardAccess &board) -> QObject * { return new SetupFlow(board); });
        // A unique address keeps rows that share the sandbox from meeting each other's accounts.
        view->services->email = SandboxInstance::uniqueEmail(QStringLiteral("look"));
        int status = 0;
        m_sandbox->request("POST", QStringLiteral("/__sandbox/users"),
                           {{"email", view->services->email}, {"password", "look-pass-1"}, {"seed", "empty"},
                            {"onboarding_complete", false}},
                           &status);
        // QVERIFY returns without a value, which a function returning a view cannot do, so
        // failures here use qFatal. That ends the whole program, not just the row.
        if (status != 201)
            qFatal("cannot create user");
        awaitTask(view->services->auth.signInWithEmail(view->services->email, QStringLiteral("look-pass-1")));
        // After the sign-in, because backend() needs a session token, and before show(), so that
        // the page finds the account already moved on when it first loads.
        if (prepare)
            prepare(*view);
        QString error;
        if (!view->show(size, &error))
            qFatal("%s", qPrintable(error));
        if (!QTest::qWaitFor([&] { return view->board->state() == BoardPage::PageState::Setup; }, 30000))
            qFatal("the setup did not show");
        // Needs the controller, hence after the wait for Setup. Short intervals let the flow
        // notice the sandbox's progress well inside the tests' timeouts.
        view->flow()->setPollIntervals(100, 100);
        // Theme and language change on a page already on screen, so its texts and colours have to
        // follow a live change.
        view->services->theme.setTheme(theme);
        view->services->catalog.setLocale(locale);
        return view;
    }

private slots:
    void initTestCase()
    {
        // Qt Quick Controls takes its style before the first QML that imports it is loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_sandbox = std::make_unique<SandboxInstance>();
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void steps_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        // Each later row changes one thing from "light"; the narrow width of 420 lies under the
        // limit of 480 that steps() checks.
        QTest::newRow("light") << "light" << "en" << QSize(1280, 860);
        QTest::newRow("dark") << "dark" << "en" << QSize(1280, 860);
        QTest::newRow("swedish") << "light" << "sv" << QSize(1280, 860);
        QTest::newRow("narrow") << "light" << "en" << QSize(420, 860);
    }
    void steps()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        // The row's tag ends each file name, as in onboarding-server-light, so rows do not
        // overwrite each other's pictures.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        // Pausing is switched off explicitly, since a row that failed midway may have left the
        // sandbox paused.
        control({{"step_ms", 120}, {"paused", false}});
        auto view = open(theme, locale, size);
        SetupFlow *flow = view->flow();

        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("mailServerStep"))), 15000);
        OnboardingForm *form = flow->form();
        MailServerForm *server = form->server();
        server->setServerSettingsShown(true);
        // The .test domain is reserved for testing, so these hosts cannot name a real mail server.
        server->setImapHost(QStringLiteral("imap.sandbox.tarvexa.test"));
        server->setSmtpHost(QStringLiteral("smtp.sandbox.tarvexa.test"));
        server->setPassword(QStringLiteral("app-password"));
        server->testConnection();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("testResult"))), 10000);
        QVERIFY(view->screenshot(QStringLiteral("onboarding-server-") + suffix));

        server->connectAndContinue();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("preferences"))), 10000);
        QVERIFY(!shown(view->item(QStringLiteral("mailServerStep"))));
        QVERIFY(shown(view->item(QStringLiteral("timezone"))));
        QVERIFY(view->screenshot(QStringLiteral("onboarding-preferences-") + suffix));

        // The limit has to be chosen before submit() sends the form.
        form->chooseFetchLimit(60);
        form->submit();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("firstFetchCard"))), 10000);
        // Progress must pass zero before the pause: a fetch frozen at nothing would leave the bar
        // empty and the width check below would time out.
        QTRY_VERIFY_WITH_TIMEOUT(flow->fetchProgress() > 0, 10000);
        control({{"paused", true}});
        // The bar is waited for on its own, because the item on screen may follow the flow's
        // number a little later.
        QTRY_VERIFY_WITH_TIMEOUT(view->item(QStringLiteral("progressFill"))->width() > 0, 5000);
        QVERIFY(view->screenshot(QStringLiteral("onboarding-fetch-") + suffix));
        control({{"paused", false}});

        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("reviewScreen"))), 20000);
        // The calls below address groups and conversations by position, so the list has to be
        // filled first.
        QTRY_VERIFY_WITH_TIMEOUT(flow->reviewList()->rowCount() > 3, 20000);
        // Groups 0 and 2 are toggled and group 1 is left alone, so the picture holds both kinds.
        flow->toggleGroup(0);
        flow->toggleGroup(2);
        flow->showConversation(0);
        QTRY_VERIFY_WITH_TIMEOUT(!flow->reviewThreadLoading(), 10000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("reviewThread"))));
        QVERIFY(view->screenshot(QStringLiteral("onboarding-review-") + suffix));

        // Paused before moving on, or the tagging could finish before its card is seen.
        control({{"paused", true}});
        flow->continueToInbox();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("taggingCard"))), 10000);
        QVERIFY(view->screenshot(QStringLiteral("onboarding-tagging-") + suffix));
        control({{"paused", false}});
        QTRY_COMPARE_WITH_TIMEOUT(view->board->state(), BoardPage::PageState::Ready, 20000);
        QTRY_VERIFY(shown(view->item(QStringLiteral("boardRow"))));
        // The narrow layout shows one column at a time under its tabs, opened on New.
        const bool narrow = size.width() <= 480;
        // A width of 420 gives true and 1280 gives false; the board and its tabs must both agree.
        QCOMPARE(view->board->narrow(), narrow);
        QCOMPARE(shown(view->item(QStringLiteral("boardTabs"))), narrow);
        if (narrow) {
            QTRY_VERIFY(shown(view->item(QStringLiteral("narrowColumn"))));
            QCOMPARE(view->board->columns()->at(view->board->mobileTabIndex())->slug(), QStringLiteral("new"));
        }
        QVERIFY(!shown(view->item(QStringLiteral("setupSlot"))));
    }

    // The board the setup hands over to is the board of any later start: its header has
    // every control, in either layout, without a restart.
    void boardAfterSetupHasItsControls_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("controls");

        // Object names of the header's controls. The two layouts share none, so each row brings
        // its own list.
        QTest::newRow("wide") << QSize(1280, 860)
                              << QStringList{"settingsButton", "newEmail", "filterButton", "chatButton", "toggleSpam",
                                             "toggleTrash", "toggleDrafts", "toggleComplete", "toggleSent"};
        QTest::newRow("narrow") << QSize(420, 860) << QStringList{"narrowLeft", "writeButton", "narrowRight"};
    }

    void boardAfterSetupHasItsControls()
    {
        QFETCH(QSize, size);
        QFETCH(QStringList, controls);
        control({{"step_ms", 20}, {"paused", false}});
        // Mail server, preferences and the first fetch are behind the account: the review is next.
        auto view = open(QStringLiteral("light"), QStringLiteral("en"), size, [this](View &v) {
            // The form is completed before the fetch is asked for, the order the setup itself
            // follows.
            backend(v, "POST", QStringLiteral("/auth/complete-initial-form"));
            backend(v, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=20"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("reviewScreen"))), 20000);
        // None may show during the setup, which ties their appearance later to the hand-over.
        for (const QString &name : controls)
            QVERIFY2(!shown(view->visibleItem(name)), qPrintable(name));

        QQuickItem *proceed = view->item(QStringLiteral("continueToInbox"));
        QTRY_VERIFY(shown(proceed));
        // A real click covers the button itself, where steps() calls continueToInbox() directly.
        QTest::mouseClick(view->window, Qt::LeftButton, {}, centreOf(proceed));
        QTRY_COMPARE_WITH_TIMEOUT(view->board->state(), BoardPage::PageState::Ready, 20000);
        QVERIFY(!shown(view->item(QStringLiteral("setupSlot"))));
        for (const QString &name : controls)
            QTRY_VERIFY2(shown(view->visibleItem(name)), qPrintable(name));
        QVERIFY(view->screenshot(QStringLiteral("onboarding-board-") + QString::fromLatin1(QTest::currentDataTag())));
        // Leaves a slower pace for whatever runs next. A row that fails earlier never gets here.
        control({{"step_ms", 400}});
    }

    // The frame's sync card says "Sync Complete" just as the review opens: it must leave the
    // way on to the board in sight, and give the corner back once it has gone.
    void continueStaysClearOfTheSyncCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 860);
        QTest::newRow("narrow") << QSize(420, 860);
    }

    void continueStaysClearOfTheSyncCard()
    {
        QFETCH(QSize, size);
        control({{"step_ms", 20}, {"paused", false}});
        // Declared before the view so that it outlives it: locals are destroyed in reverse order,
        // and the view's services are given this store's address.
        std::unique_ptr<SyncProgressStore> sync;
        auto view = open(QStringLiteral("light"), QStringLiteral("en"), size, [&](View &v) {
            backend(v, "POST", QStringLiteral("/auth/complete-initial-form"));
            backend(v, "POST", QStringLiteral("/sync/initial-fetch?fetch_limit=20"));
            BackendClient *client = &v.services->backend;
            sync = std::make_unique<SyncProgressStore>(SyncProgressStore::webSocketBase(m_sandbox->backendUrl()),
                                                       [client] { return SyncApi(*client).progress(); });
            // The connection needs the account's token, which exists once open() has signed in.
            sync->connectTo(v.services->email, awaitTask(v.services->auth.getSession())->accessToken);
            v.services->app.sync = sync.get();
        });
        // The card as the root layout places it, over the page.
        QQmlComponent component(view->engine.get(), QUrl(QStringLiteral("qrc:/Tarvexa/Frame/qml/SyncProgressPanel.qml")));
        // The object stays incomplete until completeCreate(), which leaves room to set its
        // properties and parents first. A null result means the QML failed to load.
        auto *card = qobject_cast<QQuickItem *>(component.beginCreate(view->engine->rootContext()));
        QVERIFY2(card, qPrintable(component.errorString()));
        component.setInitialProperties(card, {{QStringLiteral("sync"), QVariant::fromValue(sync.get())},
                                              {QStringLiteral("signedIn"), true}});
        // Both parents are needed: the object parent owns the card and deletes it with the
        // window's content, the item parent puts it in the scene.
        card->setParent(view->window->contentItem());
        card->setParentItem(view->window->contentItem());
        component.completeCreate();
        QTRY_VERIFY_WITH_TIMEOUT(shown(view->item(QStringLiteral("reviewScreen"))), 20000);
        // A message pushed before the socket is open might not reach the card.
        QTRY_VERIFY(sync->connected());

        auto push = [&](const QJsonObject &message) {
            int status = 0;
            m_sandbox->request("POST", QStringLiteral("/__sandbox/sync"), {{"email", view->services->email}, {"push", message}},
                               &status);
            QCOMPARE(status, 200);
        };
        push({{"stage", "complete"}, {"percentage", 100}, {"message", "Fetched 20 of 20 emails"}});
        QTRY_VERIFY(card->property("shown").toBool());
        QQuickItem *proceed = view->item(QStringLiteral("continueToInbox"));
        // Button and card have different parents, so their rectangles are compared in scene
        // coordinates. Each call measures afresh, which lets the retries follow an item that
        // moves.
        auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QTRY_VERIFY2(!sceneRect(proceed).intersects(sceneRect(card)),
                     qPrintable(QStringLiteral("button %1,%2 card %3,%4")
                                    .arg(sceneRect(proceed).right()).arg(sceneRect(proceed).bottom())
                                    .arg(sceneRect(card).left()).arg(sceneRect(card).top())));
        // Making way for the card must not push the button past the window's right edge.
        QVERIFY(sceneRect(proceed).right() <= view->window->width());
        QVERIFY(view->screenshot(QStringLiteral("onboarding-review-sync-card-") + QString::fromLatin1(QTest::currentDataTag())));

        // Once the card has gone the button is back in the corner.
        push({{"stage", "error"}});
        QTRY_VERIFY(!card->property("shown").toBool());
        // A margin of 16 puts the right edge at 1264 in the wide window and at 404 in the narrow
        // one. The cast gives both sides the same type, as the compare requires.
        QTRY_COMPARE(sceneRect(proceed).right(), qreal(view->window->width() - 16));
        QCOMPARE(sceneRect(view->item(QStringLiteral("reviewFooter"))).bottom(),
                 sceneRect(view->item(QStringLiteral("reviewScreen"))).bottom());
        control({{"step_ms", 400}});
    }
};

// Qt WebEngine must be prepared before the application object, as the program's main() does.
static int runTests(int argc, char *argv[])
{
    tarvexa::initializeHtmlViews();
    QGuiApplication app(argc, argv);
    TestOnboardingView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// QTEST_MAIN would create the application itself and leave no place for the call that must come
// before it, so the entry is a function of its own.
TARVEXA_TEST_ENTRY(runTests)

#include "test_onboarding_view.moc"
