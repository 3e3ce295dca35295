/*
 * Checks how a failed answer from the auth service is turned into a ServiceError, and which HTTP
 * statuses count as transient. Both tests are driven by tables: one row holds a status, a body and
 * possibly a header, and the test function builds an HttpResponse from it and compares message,
 * code and status. The error bodies come in several shapes with different field names, so the rows
 * mostly settle which field is used.
 */
#include "services/auth/auth_error.h"
#include "services/backend/http_response.h"

#include <QTest>

using namespace tarvexa;

class TestAuthError : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryBodyShape_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("codeHeader");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");

        QTest::newRow("versioned") << 400
            << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})")
            << QByteArray() << "Invalid login credentials" << "invalid_credentials";
        // "code" is the number 400 here, so the error code has to come from error_code and the
        // message from msg.
        QTest::newRow("legacy numeric code") << 400
            << QByteArray(R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token: Refresh Token Not Found"})")
            << QByteArray() << "Invalid Refresh Token: Refresh Token Not Found" << "refresh_token_not_found";
        // The description serves as the message, and the short "error" value as the code.
        QTest::newRow("oauth style") << 400
            << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid login credentials"})")
            << QByteArray() << "Invalid login credentials" << "invalid_grant";
        QTest::newRow("msg wins over message") << 422
            << QByteArray(R"({"msg":"first","message":"second","error_code":"weak_password"})")
            << QByteArray() << "first" << "weak_password";
        // The body names no code, so the value of the X-Sb-Error-Code header is used.
        QTest::newRow("code from header") << 403
            << QByteArray(R"({"message":"invalid JWT"})")
            << QByteArray("bad_jwt") << "invalid JWT" << "bad_jwt";
        // No field can be read from HTML, so the message is built from the status and the code
        // stays empty.
        QTest::newRow("not json") << 502 << QByteArray("<html>Bad gateway</html>")
            << QByteArray() << "Auth service answered with status 502" << "";
        // Valid JSON that is not an object is handled like a body that is not JSON.
        QTest::newRow("json array") << 500 << QByteArray("[1,2]")
            << QByteArray() << "Auth service answered with status 500" << "";
        QTest::newRow("gateway key error") << 401
            << QByteArray(R"({"message":"Invalid API key","hint":"Double check"})")
            << QByteArray() << "Invalid API key" << "";
    }
    void readsEveryBodyShape()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, codeHeader);
        QFETCH(QString, message);
        QFETCH(QString, code);

        HttpResponse response{status, body, {}};
        // The header is added only for a row that sets it, so the other rows test a response with
        // no headers at all.
        if (!codeHeader.isEmpty())
            response.headers.append({QByteArrayLiteral("X-Sb-Error-Code"), codeHeader});
        const ServiceError error = authErrorFrom(response);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.status(), status);
    }

    void transientStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("transient");
        QTest::newRow("400") << 400 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("408") << 408 << true;
        QTest::newRow("429") << 429 << true;
        QTest::newRow("500") << 500 << true;
        QTest::newRow("504") << 504 << true;
        // Server errors are not transient as a whole: 504 and 522 are, but 505 is not, so a plain
        // "500 and above" test would fail here.
        QTest::newRow("505") << 505 << false;
        QTest::newRow("522") << 522 << true;
    }
    void transientStatuses()
    {
        QFETCH(int, status);
        QFETCH(bool, transient);
        QCOMPARE(isTransientStatus(status), transient);
    }
};

QTEST_GUILESS_MAIN(TestAuthError)
#include "tst_auth_error.moc"
