/*
 * Checks the sandbox's usage endpoints through the same client classes the program uses, with raw
 * requests where a call must be malformed or unsigned. Records are written first, then read back
 * per month and per day, and the two views must agree. Tests that write create their own user, so
 * their totals start from nothing although the sandbox is shared. The refusal cases are a table:
 * one function lists the rows, the other runs once per row and confirms that no usage was stored.
 */
#include "settings_services.h"

#include "fixtures/sandbox_instance.h"
#include "services/backend/usage_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

using namespace tarvexa;
using namespace tarvexa::testing;

// The sandbox's usage accounting as the client reaches it: records kept by POST /usage/track
// and reported per month and per day, the demo user's seeded months, and refused requests.
class TstUsageReports : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

private slots:
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void theDemoUserHasMonthsOfUsageAcrossModels()
    {
        SettingsServices services(m_sandbox);
        QString error;
        QVERIFY2(services.signInDemo(m_sandbox, &error), qPrintable(error));
        // The temporary `UsageApi` lives until the end of the full expression, so it outlasts the
        // awaited task. Splitting the call from the wait would need a named object.
        const JsonReply monthly = awaitTask(UsageApi(services.backend).monthly(services.email));
        QVERIFY(monthly.ok());
        const QJsonArray months = monthly.body.toObject().value("months").toArray();
        QVERIFY2(months.size() >= 3, qPrintable(QString::number(months.size())));
        QVERIFY(monthly.body.toObject().value("models").toArray().size() >= 4);
        // Newest first.
        QVERIFY(months.first().toObject().value("month").toString() > months.last().toObject().value("month").toString());
        for (const QJsonValue &month : months)
            QVERIFY(month.toObject().value("models").toObject().size() >= 2);

        // The list runs newest first, so the last entry is the oldest. With several months seeded
        // it is a finished month, whereas the current one may have only a few days so far.
        const QString oldest = months.last().toObject().value("month").toString();
        const JsonReply daily = awaitTask(UsageApi(services.backend).daily(services.email, oldest));
        QVERIFY(daily.ok());
        const QJsonArray days = daily.body.toObject().value("days").toArray();
        // 28 is the length of the shortest month, so the check holds whichever month is the
        // oldest.
        QVERIFY2(days.size() >= 28, qPrintable(QString::number(days.size())));
        // The appended dash makes the month match as a whole prefix of a "yyyy-MM-dd" date.
        QVERIFY(days.first().toObject().value("date").toString().startsWith(oldest + '-'));
    }

    void trackedRecordsAreReportedByKind()
    {
        SettingsServices services(m_sandbox);
        QString error;
        QVERIFY2(services.createSignedInUser(m_sandbox, &error), qPrintable(error));
        const QString user = services.email;
        const QString model = QStringLiteral("claude-sonnet-4-6");
        // The token counts are chosen so that all ten expected totals below differ; a count booked
        // under the wrong kind or direction cannot pass by chance.
        QCOMPARE(services.track(m_sandbox, {{"user_id", user}, {"model_name", model}, {"usage_type", "base"},
                                            {"input_tokens", 100}, {"output_tokens", 10},
                                            {"cache_write_tokens", 7}, {"cache_read_tokens", 3}}), 200);
        QCOMPARE(services.track(m_sandbox, {{"user_id", user}, {"model_name", model}, {"usage_type", "autopilot"},
                                            {"input_tokens", 40}, {"output_tokens", 4}}), 200);
        QCOMPARE(services.track(m_sandbox, {{"user_id", user}, {"model_name", model},
                                            {"usage_type", "autopilot_triage"}, {"input_tokens", 20},
                                            {"output_tokens", 2}}), 200);
        // The chat agent's reports come through the client's own call, twice.
        QVERIFY(awaitTask(UsageApi(services.backend).track(user, model, 50, 5)));
        // A second model between the two chat reports shows that its 8 and 1 tokens are not added
        // to the first model's record.
        QVERIFY(awaitTask(UsageApi(services.backend).track(user, QStringLiteral("gemini-3-flash-preview"), 8, 1)));
        QVERIFY(awaitTask(UsageApi(services.backend).track(user, model, 25, 6)));

        const QString month = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM"));
        const JsonReply monthly = awaitTask(UsageApi(services.backend).monthly(user));
        QVERIFY(monthly.ok());
        // Each model is listed once, although the first was tracked five times.
        QCOMPARE(monthly.body.toObject().value("models").toArray(),
                 (QJsonArray{model, QStringLiteral("gemini-3-flash-preview")}));
        const QJsonArray months = monthly.body.toObject().value("months").toArray();
        QCOMPARE(months.size(), 1);
        QCOMPARE(months.first().toObject().value("month").toString(), month);
        const QJsonObject record = months.first().toObject().value("models").toObject().value(model).toObject();
        // Chat reports add up: 50 + 25 = 75 input and 5 + 6 = 11 output tokens. The plain
        // `output_tokens` field holds only the base usage, 10, and not a sum over the kinds.
        const QList<QPair<const char *, int>> expected = {
            {"input_tokens_base", 100}, {"output_tokens", 10}, {"input_tokens_cache_write", 7},
            {"input_tokens_cache_read", 3}, {"agent_input_tokens", 75}, {"agent_output_tokens", 11},
            {"autopilot_input_tokens", 40}, {"autopilot_output_tokens", 4},
            {"autopilot_triage_input_tokens", 20}, {"autopilot_triage_output_tokens", 2}};
        // A missing field reads as 0, and no expected value is 0, so an absent field fails here
        // too, with its name as the message.
        for (const auto &[field, value] : expected)
            QVERIFY2(record.value(field).toInt() == value, field);

        const JsonReply daily = awaitTask(UsageApi(services.backend).daily(user, month));
        const QJsonArray days = daily.body.toObject().value("days").toArray();
        QCOMPARE(days.size(), 1);
        QCOMPARE(days.first().toObject().value("date").toString(),
                 QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd")));
        // Everything was tracked on one day, so the whole day record must equal the month record,
        // including any field the list above does not name.
        QCOMPARE(days.first().toObject().value("models").toObject().value(model).toObject(), record);
        // Another month holds nothing.
        const JsonReply empty = awaitTask(UsageApi(services.backend).daily(user, QStringLiteral("2001-01")));
        QCOMPARE(empty.body.toObject().value("days").toArray().size(), 0);
    }

    // "SELF" stands for the user's address, which is not known yet: the user is created in
    // `refusedRequests()`, anew for each row.
    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");

        // A complete entry to start from. The rows change or drop one field each, so a refusal can
        // be traced to that field.
        const QJsonObject entry{{"user_id", "SELF"}, {"model_name", "m"}, {"usage_type", "chat_agent"},
                                {"input_tokens", 1}, {"output_tokens", 1}};
        // Works on a copy, so `entry` stays intact for the rows that follow.
        auto with = [&entry](const char *key, const QJsonValue &value) {
            QJsonObject changed = entry;
            changed.insert(key, value);
            return changed;
        };
        auto without = [&entry](const char *key) {
            QJsonObject changed = entry;
            changed.remove(key);
            return changed;
        };
        // The body is valid and only the token is missing, hence 401. A signed-in user naming
        // someone else gets 403, and malformed input gets 422.
        QTest::newRow("track without a token") << QByteArray("POST") << "/usage/track" << entry << false << 401;
        QTest::newRow("track for another user")
            << QByteArray("POST") << "/usage/track" << with("user_id", "someone@else.test") << true << 403;
        QTest::newRow("track without a model") << QByteArray("POST") << "/usage/track" << without("model_name") << true << 422;
        QTest::newRow("negative tokens") << QByteArray("POST") << "/usage/track" << with("input_tokens", -3) << true << 422;
        // Text that looks like a number is refused, not converted.
        QTest::newRow("tokens as text") << QByteArray("POST") << "/usage/track" << with("output_tokens", "9") << true << 422;
        QTest::newRow("unknown usage type") << QByteArray("POST") << "/usage/track" << with("usage_type", "x") << true << 422;
        QTest::newRow("monthly of another user")
            << QByteArray("GET") << "/usage/monthly?user_id=someone%40else.test" << QJsonObject() << true << 403;
        QTest::newRow("monthly without user") << QByteArray("GET") << "/usage/monthly" << QJsonObject() << true << 422;
        // The month has the right form but is out of range, so matching digits alone would not
        // catch it.
        QTest::newRow("daily of a bad month")
            << QByteArray("GET") << "/usage/daily?user_id=SELF&month=2025-13" << QJsonObject() << true << 422;
        QTest::newRow("daily without month") << QByteArray("GET") << "/usage/daily?user_id=SELF" << QJsonObject() << true << 422;
    }

    void refusedRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        SettingsServices services(m_sandbox);
        QString error;
        QVERIFY2(services.createSignedInUser(m_sandbox, &error), qPrintable(error));
        // The address goes into a query string here, so its "@" becomes "%40". Paths without the
        // placeholder are left as they are.
        path.replace(QStringLiteral("SELF"), QString::fromUtf8(QUrl::toPercentEncoding(services.email)));
        // In the JSON body the address is used unencoded. The test keeps the row for another user
        // unchanged, and the empty bodies of the GET rows gain no field.
        if (body.value("user_id").toString() == QLatin1String("SELF"))
            body.insert("user_id", services.email);
        QList<QPair<QByteArray, QByteArray>> headers;
        // The client is signed in for every row; only the header is left out, so the monthly read
        // at the end still works.
        if (signedIn)
            headers.append({"Authorization", "Bearer " + awaitTask(services.backend.getAccessToken()).toUtf8()});
        int status = 0;
        const QJsonObject answer = m_sandbox.request(method, path, body, &status, false, headers);
        // `QTEST` compares with the current row's `status` column, which is why that column is not
        // fetched above.
        QTEST(status, "status");
        QVERIFY(!answer.value("detail").toString().isEmpty());
        // Nothing refused was kept.
        const JsonReply monthly = awaitTask(UsageApi(services.backend).monthly(services.email));
        // Relies on the user being new for this row: any month in the answer would come from the
        // refused request.
        QCOMPARE(monthly.body.toObject().value("months").toArray().size(), 0);
    }
};

// The `.moc` include that follows is needed because the `Q_OBJECT` class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TstUsageReports)
#include "tst_usage_reports.moc"
