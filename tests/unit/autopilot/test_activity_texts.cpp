// What the autopilot feed and its execution card show: relative times at their boundaries,
// the entries' sections, icons and chips, and the details' texts.

#include "autopilot/activity_group_list.h"
#include "autopilot/execution_card_texts.h"
#include "autopilot/execution_texts.h"
#include "autopilot/relative_time.h"

#include <QJsonArray>
#include <QLocale>
#include <QTest>

using namespace tarvexa;

namespace {

// A fixed moment in UTC that is passed in as the current time, so no expected text depends on when
// the test runs.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00.000Z"), Qt::ISODateWithMs);

// Gives a stamp that many seconds before kNow: ago(120) is 2026-03-10T11:58:00.000Z.
QString ago(qint64 seconds)
{
    return kNow.addSecs(-seconds).toString(Qt::ISODateWithMs);
}

// The id is made of tool and status, so two executions alike in both would share one. Each was run
// two minutes before kNow, which is where "2m ago" comes from.
QJsonObject execution(const QString &tool, const QString &status, const QString &summary = {}, const QJsonObject &args = {})
{
    return {{"id", tool + status}, {"tool_name", tool}, {"status", status}, {"summary", summary},
            {"tool_args", args}, {"executed_at", ago(120)}};
}

// The group has no time of its own, so the time shown for it has to come from its executions.
QJsonObject group(const QString &id, const QString &status, bool reviewed, const QJsonArray &executions)
{
    return {{"suggestion_id", id}, {"email_id", "e-" + id}, {"email_subject", "Subject " + id},
            {"email_from", "anna@example.test"}, {"suggestion_status", status}, {"is_reviewed", reviewed},
            {"executions", executions}};
}

} // namespace

class TestActivityTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relativeTime_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("expected");
        // Neither an empty nor an unreadable stamp is an error; both give an empty text.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unreadable") << "yesterday" << QString();
        // The rows come in pairs around each change of unit: 59 seconds is still "just now" and 60
        // is "1m ago".
        QTest::newRow("59 seconds") << ago(59) << "just now";
        QTest::newRow("1 minute") << ago(60) << "1m ago";
        QTest::newRow("59 minutes") << ago(59 * 60) << "59m ago";
        QTest::newRow("60 minutes") << ago(60 * 60) << "1h ago";
        // 86340 seconds are 1439 minutes. Hours are cut off and not rounded, so this is 23h and
        // not yet a day.
        QTest::newRow("23 hours 59") << ago(24 * 3600 - 60) << "23h ago";
        QTest::newRow("24 hours") << ago(24 * 3600) << "1d ago";
        QTest::newRow("6 days") << ago(6 * 86400) << "6d ago";
        // From seven days on a date is shown. The expected text is built from the tester's own
        // locale and time zone, so the row holds on any machine.
        QTest::newRow("7 days") << ago(7 * 86400)
                                << QLocale().toString(kNow.addSecs(-7 * 86400).toLocalTime().date(), QLocale::ShortFormat);
    }

    void relativeTime()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, expected);
        QCOMPARE(autopilot::formatRelativeTime(stamp, kNow), expected);
    }

    // New groups come first and are all shown; of the reviewed ones only the first twenty are, in
    // the order given.
    void sectionsShowEveryNewAndTwentyReviewed()
    {
        QJsonArray groups;
        for (int i = 0; i < 25; ++i)
            groups.append(group(QString::number(i), "autopilot_complete", true, {execution("move_emails", "success")}));
        // Put in the middle of the reviewed groups, so it can only reach row 0 by being sorted
        // into the new section.
        groups.insert(3, group("fresh", "autopilot_complete", false, {execution("move_emails", "success")}));
        ActivityGroupList list;
        list.setGroups(groups, "actions", kNow);
        // One new and twenty of the 25 reviewed groups. Row 0 is "fresh", rows 1 to 20 are "0" to
        // "19", and "20" to "24" are left out.
        QCOMPARE(list.rowCount(), 21);
        QCOMPARE(list.newCount(), 1);
        QCOMPARE(list.get(0).value("suggestionId").toString(), QString("fresh"));
        QCOMPARE(list.get(0).value("section").toString(), QString("new"));
        QCOMPARE(list.get(1).value("suggestionId").toString(), QString("0"));
        QCOMPARE(list.get(20).value("suggestionId").toString(), QString("19"));
        QCOMPARE(list.get(20).value("section").toString(), QString("reviewed"));
        QCOMPARE(list.get(0).value("timeText").toString(), QString("2m ago"));

        // Marking takes effect in the list at once, without another setGroups(): the new section
        // is empty and "0" moves up to row 0.
        list.markReviewed("fresh");
        QCOMPARE(list.newCount(), 0);
        QCOMPARE(list.get(0).value("suggestionId").toString(), QString("0"));
    }

    void statusIcons_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("reviewed");
        QTest::addColumn<QString>("icon");
        QTest::newRow("complete") << "actions" << "autopilot_complete" << false << "success";
        QTest::newRow("failed") << "actions" << "autopilot_failed" << false << "error";
        QTest::newRow("running pulses") << "actions" << "autopilot_running" << false << "running";
        // A status the list does not know counts as success, not as an error.
        QTest::newRow("other value") << "actions" << "pending" << false << "success";
        // A group that still says running after it was reviewed shows as an error, unlike the same
        // status before the review.
        QTest::newRow("running reviewed") << "actions" << "autopilot_running" << true << "error";
        QTest::newRow("complete reviewed") << "actions" << "autopilot_complete" << true << "success";
        // On the skipped tab the status is not looked at: a failed group gets the skipped icon as
        // well.
        QTest::newRow("skipped tab") << "skipped" << "autopilot_failed" << false << "skipped";
    }

    void statusIcons()
    {
        QFETCH(QString, tab);
        QFETCH(QString, status);
        QFETCH(bool, reviewed);
        QFETCH(QString, icon);
        ActivityGroupList list;
        list.setGroups({group("g", status, reviewed, {execution("move_emails", "success")})}, tab, kNow);
        QCOMPARE(list.get(0).value("statusIcon").toString(), icon);
    }

    void chipsPerTab()
    {
        // A skipped group has run nothing but the triage, so its chip has to come from the planned
        // tools in the arguments.
        const QJsonObject planned = execution("_triage", "skipped", "Escalated to you",
                                              {{"planned_tools", QJsonArray{"move_emails", "gcal_create_event"}}});
        ActivityGroupList list;
        QJsonObject skipped = group("s", "escalated", false, {planned});
        list.setGroups({skipped}, "skipped", kNow);
        // One chip holds all planned tools, with underscores turned into spaces and the names
        // joined by commas.
        QCOMPARE(list.get(0).value("chips").toList().at(0).toMap().value("text").toString(),
                 QString("move emails, gcal create event"));
        // The expected words differ from the summary given above, "Escalated to you", so the
        // summary is not shown as it stands.
        QCOMPARE(list.get(0).value("reasoning").toString(), QString("Escalated to user"));

        list.setGroups({group("a", "autopilot_failed", false,
                              {execution("move_emails", "success"), execution("forward_email", "error", "Could not forward")})},
                       "actions", kNow);
        // On the actions tab there is one chip per execution, in order. The success has no summary
        // and shows the tool's name; the failure shows its summary.
        const QVariantList chips = list.get(0).value("chips").toList();
        QCOMPARE(chips.at(0).toMap().value("text").toString(), QString("move emails"));
        QCOMPARE(chips.at(0).toMap().value("failed").toBool(), false);
        QCOMPARE(chips.at(1).toMap().value("text").toString(), QString("Could not forward"));
        QCOMPARE(chips.at(1).toMap().value("failed").toBool(), true);
        QCOMPARE(list.get(0).value("reasoning").toString(), QString());
    }

    void missingTextsHaveTheirFallbacks()
    {
        ActivityGroupList list;
        // The group has no subject, no sender and no executions, so there is nothing to take a
        // time from and the time stays empty instead of getting a substitute text.
        list.setGroups({QJsonObject{{"suggestion_id", "x"}, {"executions", QJsonArray{}}}}, "actions", kNow);
        QCOMPARE(list.get(0).value("subject").toString(), QString("(No subject)"));
        QCOMPARE(list.get(0).value("sender").toString(), QString("Unknown sender"));
        QCOMPARE(list.get(0).value("timeText").toString(), QString());
    }

    void cardDetails()
    {
        ExecutionCardTexts texts;
        // An empty summary falls back to the tool's name with spaces. Empty arguments, a missing
        // result and a missing duration give empty texts, not "{}" or "0ms".
        texts.setExecution(QVariantMap{{"tool_name", "move_emails"}, {"summary", ""}, {"status", "error"},
                                       {"tool_args", QVariantMap{}}, {"error_message", "<b>boom</b>"}});
        QCOMPARE(texts.summary(), QString("move emails"));
        QVERIFY(texts.failed());
        QCOMPARE(texts.argumentsText(), QString());
        QCOMPARE(texts.resultText(), QString());
        QCOMPARE(texts.durationText(), QString());
        // The message comes back unchanged, tags included, so whatever displays it has to treat it
        // as plain text.
        QCOMPARE(texts.errorText(), QString("<b>boom</b>"));

        // The same object is used again, so the texts must follow the new execution and keep
        // nothing of the first.
        texts.setExecution(QVariantMap{{"tool_name", "move_emails"}, {"status", "success"}, {"duration_ms", 42},
                                       {"tool_args", QVariantMap{{"board_slug", "receipts"}, {"email_ids", QVariantList{"a"}}}},
                                       {"tool_result", QVariantMap{{"moved", 1}}}});
        QCOMPARE(texts.durationText(), QString("42ms"));
        // Two spaces per level and no newline at the end, unlike the indented form of
        // QJsonDocument, which uses four and adds one.
        QCOMPARE(texts.argumentsText(), QString("{\n  \"board_slug\": \"receipts\",\n  \"email_ids\": [\n    \"a\"\n  ]\n}"));
        QCOMPARE(texts.resultText(), QString("{\n  \"moved\": 1\n}"));
        // A value that is neither object nor array must work too, and a string keeps its quotes.
        QCOMPARE(autopilot::indentedJson(QJsonValue("text")), QString("\"text\""));
    }
};

// The texts are built without any window, so a core application will do. The moc include below
// serves the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestActivityTexts)
#include "test_activity_texts.moc"
