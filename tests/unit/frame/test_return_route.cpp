// Which addresses a sign-in may return to: only pages of the program.

#include "frame/return_route.h"

#include <QTest>

using namespace tarvexa;

class TestReturnRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isReturnRoute_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("invitation") << "/invite/AbCdEfGh12345678" << true;
        QTest::newRow("board with a query") << "/?auth=success" << true;
        QTest::newRow("teams page") << "/settings/teams" << true;
        QTest::newRow("integration return") << "/settings/integrations?connected=google" << true;
        QTest::newRow("outside address") << "https://evil.example/invite/x" << false;
        // Two leading slashes keep the current scheme and name a new host, so testing for a
        // leading slash alone would let this address through.
        QTest::newRow("protocol-relative") << "//evil.example/invite/x" << false;
        // Browsers treat a backslash in a web address like a slash, so this one, a single
        // backslash once the literal is read, would also lead to another host.
        QTest::newRow("backslash host") << "/\\evil.example" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "tarvexa://invite/x" << false;
        QTest::newRow("relative without slash") << "settings/teams" << false;
        QTest::newRow("unknown page") << "/admin" << false;
        QTest::newRow("unknown settings page") << "/settings/secret" << false;
        // The same path is taken in the "teams page" row; the line feed alone makes the
        // difference.
        QTest::newRow("control character") << "/settings/teams\n" << false;
        QTest::newRow("sign-in page") << "/login?redirect=/settings" << false;
        QTest::newRow("sign-in callback") << "/auth/callback" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isReturnRoute()
    {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        // Inside the class the bare name means this slot, so the function under test has to be
        // named with its namespace.
        QCOMPARE(tarvexa::isReturnRoute(address), taken);
    }

    void aRefusedAddressFallsBackAndIsLogged()
    {
        // Must be registered before the call that warns; Qt Test fails the test if no such message
        // arrives. The $ directly after the path also proves that the query stays out of the log:
        // a line ending in "?token=secret" would not match.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refused a return address .*https://evil.example/x$")));
        QCOMPARE(returnRouteOr(QStringLiteral("https://evil.example/x?token=secret"), QStringLiteral("/")), QStringLiteral("/"));
        QCOMPARE(returnRouteOr(QStringLiteral("/settings/teams"), QStringLiteral("/")), QStringLiteral("/settings/teams"));
        // An empty address takes the fallback too, which comes back unchanged with its query.
        QCOMPARE(returnRouteOr(QString(), QStringLiteral("/?auth=success")), QStringLiteral("/?auth=success"));
    }
};

QTEST_GUILESS_MAIN(TestReturnRoute)
#include "test_return_route.moc"
