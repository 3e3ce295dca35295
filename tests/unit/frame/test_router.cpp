/*
 * Checks how in-app addresses become pages, how Router keeps its history, and how a sync stage
 * maps to step states, icon and bar colour. matchRoute() is tested on its own with the route
 * table: it splits an address into page, path parameters and query, or returns status 404 with a
 * message. Router is then driven through sequences of calls in which the order matters, because
 * each step depends on the history left by the one before.
 */
#include "frame/router.h"
#include "frame/sync_stage_style.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestRouter : public QObject
{
    Q_OBJECT
private slots:
    void match_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("settingsFrame");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QVariantMap>("query");

        QTest::newRow("root") << "/" << "board" << false << QVariantMap{} << QVariantMap{};
        // An empty address is treated like "/", so it opens the board and is not a 404.
        QTest::newRow("empty is root") << "" << "board" << false << QVariantMap{} << QVariantMap{};
        QTest::newRow("root with query") << "/?auth=success" << "board" << false << QVariantMap{}
                                         << QVariantMap{{"auth", "success"}};
        // The query value is decoded, so the nested address comes out with its slashes and can be
        // used directly.
        QTest::newRow("login redirect") << "/login?redirect=%2Finvite%2Fabc" << "login" << false
                                        << QVariantMap{} << QVariantMap{{"redirect", "/invite/abc"}};
        QTest::newRow("invite token") << "/invite/tok-123" << "invite" << false
                                      << QVariantMap{{"token", "tok-123"}} << QVariantMap{};
        // Path parameters are percent-decoded too: a%2Bb gives a+b.
        QTest::newRow("encoded token") << "/invite/a%2Bb" << "invite" << false
                                       << QVariantMap{{"token", "a+b"}} << QVariantMap{};
        QTest::newRow("settings") << "/settings" << "settingsGeneral" << true << QVariantMap{} << QVariantMap{};
        // A slash at the end makes no difference to the match.
        QTest::newRow("trailing slash") << "/settings/themes/" << "settingsThemes" << true
                                        << QVariantMap{} << QVariantMap{};
        QTest::newRow("integration return") << "/settings/integrations?connected=google_drive"
                                            << "settingsIntegrations" << true << QVariantMap{}
                                            << QVariantMap{{"connected", "google_drive"}};
        QTest::newRow("lyra") << "/settings/integrations/lyra" << "settingsLyra" << true
                              << QVariantMap{} << QVariantMap{};
        // In a query a plain plus stands for a space. A token that really contains a plus has to
        // be written with %2B.
        QTest::newRow("plus is space in query") << "/login?redirect=a+b" << "login" << false
                                                << QVariantMap{} << QVariantMap{{"redirect", "a b"}};
    }

    void match()
    {
        QFETCH(QString, address);
        QFETCH(QString, page);
        QFETCH(bool, settingsFrame);
        QFETCH(QVariantMap, params);
        QFETCH(QVariantMap, query);
        const RouteMatch m = matchRoute(routeTable(), address);
        QCOMPARE(m.status, 200);
        QCOMPARE(m.page, page);
        QCOMPARE(m.inSettingsFrame, settingsFrame);
        QCOMPARE(m.params, params);
        QCOMPARE(m.query, query);
    }

    void unknownAddressesAre404_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        // A known first segment is not enough; there is no fallback to the general settings page.
        QTest::newRow("under settings") << "/settings/nope" << "Not found: /settings/nope";
        // The token segment is required, and the next row shows that a further segment after it
        // does not match either.
        QTest::newRow("invite without token") << "/invite" << "Not found: /invite";
        QTest::newRow("too deep") << "/invite/a/b" << "Not found: /invite/a/b";
        // The query is cut from the message, so its values do not end up in the text that is
        // logged.
        QTest::newRow("query kept out of message") << "/x?y=1" << "Not found: /x";
    }

    void unknownAddressesAre404()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        const RouteMatch m = matchRoute(routeTable(), address);
        QCOMPARE(m.status, 404);
        // The page name is empty on a 404, so callers should look at the status before using it.
        QVERIFY(m.page.isEmpty());
        QCOMPARE(m.errorMessage, message);
    }

    void historyAndReplacement()
    {
        Router router;
        QSignalSpy routes(&router, &Router::routeChanged);
        router.navigate("/");
        router.navigate("/settings/tags");
        QVERIFY(router.canGoBack());
        // replace() swaps the current entry and adds none. The history goes from "/",
        // "/settings/tags" to "/", "/settings/boards", so one step back lands on the board.
        router.replace("/settings/boards");
        QCOMPARE(router.page(), QStringLiteral("settingsBoards"));
        router.back();
        QCOMPARE(router.page(), QStringLiteral("board"));
        QVERIFY(!router.canGoBack());
        // Two navigations, one replacement and one step back: each has emitted routeChanged once.
        QCOMPARE(routes.size(), 4);

        // Dropping a consumed query key keeps the page.
        router.replace("/?auth=success");
        // The replacement just above emitted a signal as well, so the spy is emptied before the
        // quiet call is counted.
        routes.clear();
        // Both addresses show the board, so no signal is sent, yet address() and query() must
        // already give the new values.
        router.replaceQuietly("/");
        QCOMPARE(routes.size(), 0);
        QCOMPARE(router.address(), QStringLiteral("/"));
        QVERIFY(router.query().isEmpty());

        // A quiet replacement that names another page still shows it.
        router.replaceQuietly("/login");
        QCOMPARE(routes.size(), 1);
        QCOMPARE(router.page(), QStringLiteral("login"));
    }

    void unknownAddressIsLogged()
    {
        Router router;
        // The expectation must be set before the navigation that logs. The text has to match
        // exactly, and the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "404 Not found: /nowhere");
        router.navigate("/nowhere");
        QCOMPARE(router.status(), 404);
    }

    void syncSteps_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("bar");
        QTest::newRow("fetching") << "fetching" << QStringList{"current", "todo", "todo", "todo"} << "📥" << "#3b82f6";
        QTest::newRow("tagging") << "tagging" << QStringList{"done", "done", "current", "todo"} << "🏷️" << "#eab308";
        QTest::newRow("suggesting") << "suggesting" << QStringList{"done", "done", "done", "current"} << "💡" << "#22c55e";
        QTest::newRow("complete has no bar") << "complete" << QStringList{"todo", "todo", "todo", "todo"} << "✅" << "";
        // A stage that is not known gets a neutral icon, the same bar colour as fetching, and no
        // current step.
        QTest::newRow("other") << "indexing" << QStringList{"todo", "todo", "todo", "todo"} << "🔄" << "#3b82f6";
    }

    void syncSteps()
    {
        QFETCH(QString, stage);
        QFETCH(QStringList, states);
        QFETCH(QString, icon);
        QFETCH(QString, bar);
        QCOMPARE(syncStepStates(stage), states);
        QCOMPARE(syncStageStyle(stage).icon, icon);
        QCOMPARE(syncStageStyle(stage).barColor, bar);
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "test_router.moc"
