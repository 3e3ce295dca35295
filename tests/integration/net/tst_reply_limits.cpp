// The body cap and the stall timeout that every service request shares: the backend, the auth
// service and the table interface each fail a too-large answer and an answer the sandbox holds
// back, with a message that says which limit was hit.
#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"

#include "net/reply_reader.h"
#include "services/auth/auth_client.h"
#include "services/auth/memory_session_store.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/service_error.h"
#include "services/data/data_error.h"
#include "services/data/table_client.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

using namespace tarvexa;
using namespace std::chrono_literals;
using tarvexa::testing::SandboxInstance;
using tarvexa::testing::awaitTask;

namespace {

// Selects the client that call() puts under the limits.
enum class Service { Backend, Auth, Table };

const QString password = QStringLiteral("secret-pass-1");
// Long enough that only the client's timeout can end the wait.
constexpr int kHeldBackMs = 5000;

// The outcome of one call in a form that is the same for each service, so that one pair of
// comparisons serves all rows.
struct Failure
{
    QString message; // empty when the call succeeded
    QString code;
};

} // namespace

// Lets QTest store the enum in a data column and fetch it again.
Q_DECLARE_METATYPE(Service)

class TestReplyLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        m_email = SandboxInstance::uniqueEmail();
        // One user serves all rows; call() signs in again each time with a session store of its
        // own.
        QVERIFY(!m_sandbox.createUser(m_email, password).isEmpty());
    }
    // A fault that its row did not use up would otherwise delay a request of the next row.
    void cleanup() { QVERIFY(m_sandbox.clearFaults()); }

    void limitsFailEveryService_data()
    {
        QTest::addColumn<Service>("service");
        QTest::addColumn<QString>("heldPath"); // answers held back; none when empty
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("code");
        const qint64 wide = net::ReplyLimits::kDefaultMaxBytes;
        const struct
        {
            const char *name;
            Service service;
            QString path;
        } services[] = {{"backend", Service::Backend, QStringLiteral("*/auth/status")},
                        {"auth", Service::Auth, QStringLiteral("/auth/v1/token")},
                        {"table", Service::Table, QStringLiteral("/rest/v1/emails")}};
        // Table failures carry the table interface's codes, the others the service codes; they agree.
        QCOMPARE(QLatin1String(data::DataError::kTimeoutCode), QLatin1String(ServiceError::kTimeoutCode));
        QCOMPARE(QLatin1String(data::DataError::kResponseTooLargeCode),
                 QLatin1String(ServiceError::kResponseTooLargeCode));
        // Three services with three rows each make nine. An empty code means that the call must
        // succeed.
        for (const auto &s : services) {
            QTest::addRow("%s within limits", s.name) << s.service << QString() << wide << 30000 << QString();
            // 24 bytes is below the size of each real answer, and the 30 s timeout keeps the other
            // limit out of play.
            QTest::addRow("%s over the cap", s.name) << s.service << QString() << qint64(24) << 30000
                                                     << QString::fromLatin1(ServiceError::kResponseTooLargeCode);
            // The cap stays at its default, so the 300 ms timeout alone can end a call whose
            // answer is held for 5000 ms.
            QTest::addRow("%s held back", s.name)
                << s.service << s.path << wide << 300 << QString::fromLatin1(ServiceError::kTimeoutCode);
        }
    }

    void limitsFailEveryService()
    {
        QFETCH(Service, service);
        QFETCH(QString, heldPath);
        QFETCH(qint64, maxBytes);
        QFETCH(int, timeoutMs);
        QFETCH(QString, code);
        net::ReplyLimits limits;
        limits.maxBytes = maxBytes;
        limits.transferTimeout = std::chrono::milliseconds(timeoutMs);
        const bool held = !heldPath.isEmpty();
        // One host serves every service.
        const QString host = QUrl(m_sandbox.authUrl()).authority();
        // The messages expected below name the host, so one value can serve all rows only if both
        // addresses share it.
        QCOMPARE(QUrl(m_sandbox.backendUrl()).authority(), host);

        // Stays empty for the rows within limits, which makes an empty message the expected result
        // there.
        QString expected;
        if (held)
            expected = QStringLiteral("No data from %1 for %2 ms; the request was abandoned").arg(host).arg(timeoutMs);
        else if (maxBytes < net::ReplyLimits::kDefaultMaxBytes)
            expected = QStringLiteral("Response from %1 exceeds %2 bytes").arg(host).arg(maxBytes);

        QElapsedTimer clock;
        // Passes the text without the table prefix, because call() uses it to announce the auth
        // client's log line. The clock is started inside, after the preparation.
        const Failure failure = call(service, heldPath, limits, expected, clock);
        // The table client's error puts the table's name in front of the shared text; the other
        // two report the text as it is.
        if (service == Service::Table && !expected.isEmpty())
            expected = QStringLiteral("Request to emails failed: ") + expected;
        QCOMPARE(failure.message, expected);
        QCOMPARE(failure.code, code);
        if (held) {
            // The transfer timer is a coarse one, which may fire up to 5 % early.
            QVERIFY2(clock.elapsed() >= timeoutMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
            QVERIFY2(clock.elapsed() < kHeldBackMs, qPrintable(QString::number(clock.elapsed())));
        }
    }

private:
    // One call of the service under the limits, timed by clock. The table and backend rows sign
    // in first under the default limits, so that the limited answer is the real one.
    Failure call(Service service, const QString &heldPath, const net::ReplyLimits &limits,
                 const QString &expected, QElapsedTimer &clock)
    {
        // Declared before the auth client, which keeps a pointer to it, so that it is destroyed
        // after that client.
        MemorySessionStore store;
        AuthClient auth(m_sandbox.authUrl(), m_sandbox.anonKey(), &store);
        // Runs before the fault is added and the limits are set, so neither can touch this
        // sign-in. In the auth rows the sign-in is itself the call under test.
        if (service != Service::Auth)
            awaitTask(auth.signInWithEmail(m_email, password));
        if (!heldPath.isEmpty()) {
            // With "times" at 1 the fault is meant for a single request, the one made under the
            // limits.
            const QJsonObject fault{{"path", heldPath}, {"delay_ms", kHeldBackMs}, {"times", 1}};
            // Zero means the fault was not set. The reason goes back as the message and fails the
            // comparison, instead of the row timing an answer that nobody held back.
            if (m_sandbox.addFault(fault) == 0)
                return {m_sandbox.errorString(), {}};
        }
        // Started after the sign-in and the fault request, so the elapsed time covers the limited
        // call.
        clock.start();
        try {
            switch (service) {
            case Service::Auth:
                auth.setReplyLimits(limits);
                // The auth client logs its failures as critical; the line has to be announced
                // beforehand, and only when a failure is expected.
                if (!expected.isEmpty()) {
                    QTest::ignoreMessage(QtCriticalMsg,
                                         qPrintable(QStringLiteral("Error signing in with email: ") + expected));
                }
                awaitTask(auth.signInWithEmail(m_email, password));
                break;
            case Service::Backend: {
                BackendClient backend(m_sandbox.backendUrl(), &auth);
                // Set on the backend client alone; the auth client it uses keeps its defaults.
                backend.setReplyLimits(limits);
                // The temporary AccountApi lives until the end of this statement, and so for as
                // long as the task is awaited.
                const AuthStatus status = awaitTask(AccountApi(backend).status());
                // An answer for another user is reported as a message, so a row within limits
                // cannot pass on the wrong content.
                if (status.userId != m_email)
                    return {QStringLiteral("unexpected user %1").arg(status.userId), {}};
                break;
            }
            case Service::Table: {
                data::TableClient tables(auth, m_network);
                tables.setReplyLimits(limits);
                // Just the start of the warning is matched, so the reason after it may differ
                // between the cap and the timeout.
                if (!expected.isEmpty())
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GET emails abandoned: ")));
                const QJsonArray rows = awaitTask(tables.select(data::TableQuery(QStringLiteral("emails"))));
                // An empty list would pass for success, so it is turned into a message that no row
                // expects.
                if (rows.isEmpty())
                    return {QStringLiteral("no rows"), {}};
                break;
            }
            }
        } catch (const ServiceError &error) {
            return {error.message(), error.code()};
        } catch (const data::DataError &error) {
            return {error.message(), error.code()};
        }
        // Empty message and code: the call succeeded.
        return {};
    }

    SandboxInstance m_sandbox{QStringLiteral("empty")};
    QNetworkAccessManager m_network;
    QString m_email;
};

QTEST_GUILESS_MAIN(TestReplyLimits)
#include "tst_reply_limits.moc"
