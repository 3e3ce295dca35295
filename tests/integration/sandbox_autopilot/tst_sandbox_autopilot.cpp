// The sandbox's autopilot: the settings record per user, the executor that carries out pending
// suggestions through the mail tools (stepped by the control, never by the clock), its escalation
// rules and failure switch, the activity endpoints and the integration list in both shapes.

#include "mail_session.h"

#include <QJsonArray>
#include <QTest>

using namespace tarvexa::testing;

namespace {

// Builds a settings record with all four fields, because a PUT that leaves one out is answered
// with 422. Callers set the three values a test is usually about; integration_instructions starts
// as an empty object, and a test that needs something else there inserts it afterwards.
QJsonObject wholeRecord(bool enabled, const QJsonObject &integrations = {}, const QString &instructions = {})
{
    return {{"enabled", enabled},
            {"integration_settings", integrations},
            {"autopilot_instructions", instructions},
            {"integration_instructions", QJsonObject{}}};
}

} // namespace

// The tests share one running sandbox and keep apart by account. The usual path is suggest(), a
// PUT of the settings with enabled true, one or more calls of step(), then a look at the result
// through groups() and suggestionStatus(). The tests count on account() giving a user without
// earlier activity, since they read group 0 and compare exact counts.
class TestSandboxAutopilot : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;
    // Built from m_sandbox, so it has to be declared after it: members are initialised in the
    // order of their declaration and destroyed in the reverse one.
    MailSession m_mail{m_sandbox};

    // Each request carries the token of `who`, which is how the tests tell one user's view from
    // another's. The path may bring its own query string.
    HttpReply get(const Account &who, const QString &path) const
    {
        return httpSend("GET", m_mail.url(path), {}, MailSession::bearer(who.token));
    }
    HttpReply put(const Account &who, const QString &path, const QJsonObject &body) const
    {
        return httpJson("PUT", m_mail.url(path), body, MailSession::bearer(who.token));
    }
    // Sends the switches to the executor's control endpoint. The answer holds the current switches
    // as well, so an empty body reads values such as fail_next and step_ms without changing them.
    // Pass `status` where a refusal is expected.
    QJsonObject control(const QJsonObject &body, int *status = nullptr)
    {
        return m_sandbox.request("POST", QStringLiteral("/__sandbox/autopilot"), body, status);
    }
    // One step of the executor for `who` alone, so that users of other tests do not take part.
    int step(const Account &who) { return control({{"run_now", true}, {"email", who.email}}).value("changed").toInt(-1); }

    // A pending suggestion of `who` over the newest `count` conversations of "new", written as the
    // suggestion service writes one.
    QString suggest(const Account &who, const QString &tool, const QJsonObject &arguments, int count = 2)
    {
        // Newest first, and up to 40 rows although `count` is small, because several of the newest
        // messages can belong to one conversation. If the 40 rows hold fewer conversations than
        // asked for, the suggestion covers fewer.
        const QJsonArray rows = m_mail.rows(who, "emails", QStringLiteral("select=id,thread_id&board_id=eq.%1&is_draft=eq.false&order=internal_date.desc&limit=40")
                                                                .arg(m_mail.boardId(who, "new")));
        // One e-mail per conversation, as the cards of a column are.
        QJsonArray emails;
        QStringList threads;
        for (const QJsonValue &row : rows) {
            // An e-mail whose thread_id is not a string stands for a conversation of its own,
            // under its own id.
            const QString thread = row["thread_id"].toString(row["id"].toString());
            // The first row seen of a thread is its newest message, and that one is taken. With
            // count 2, rows of the threads A, A, B give the first and the third row.
            if (emails.size() < count && !threads.contains(thread)) {
                threads.append(thread);
                emails.append(row);
            }
        }
        // The table interface wants the apikey next to the user's token. Prefer asks for the
        // inserted row in the answer, and the id of the new suggestion is read from there.
        Headers headers = MailSession::bearer(who.token);
        headers.append(qMakePair(QByteArray("apikey"), m_sandbox.anonKey().toUtf8()));
        headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=representation")));
        // The owner is named by e-mail address, and the suggestion plans exactly one tool call. No
        // status is sent; the tests later find \"pending\" on suggestions that were not carried
        // out.
        const QJsonObject row{{"user_id", who.email},
                              {"title", "Test suggestion"},
                              {"tool_calls", QJsonArray{QJsonObject{{"tool", tool}, {"arguments", arguments}}}}};
        const HttpReply made = httpJson("POST", m_mail.url("/rest/v1/suggestions"), row, headers);
        const QString id = made.jsonArray().at(0)["id"].toString();
        for (const QJsonValue &email : emails) {
            // The links can be written only once the suggestion has its id. Each one names a
            // single message, yet a move takes in the whole conversation behind it.
            httpJson("POST", m_mail.url("/rest/v1/suggestion_emails"),
                     QJsonObject{{"suggestion_id", id}, {"email_id", email["id"]}}, headers);
        }
        return id;
    }

    // The activity as the user's client would get it, one group per suggestion. Reading element 0
    // of an empty list gives an undefined value, so a missing group shows up as a failed
    // comparison and not as a crash.
    QJsonArray groups(const Account &who, const QString &filter = "all")
    {
        return get(who, "/autopilot/activity?filter=" + filter).json().value("groups").toArray();
    }
    // Reads the suggestion's own row, whose status differs from the suggestion_status of an
    // activity group: after a failed run the row says \"pending\" while the group says
    // \"autopilot_failed\".
    QString suggestionStatus(const Account &who, const QString &id)
    {
        return m_mail.rows(who, "suggestions", "select=status&id=eq." + id).at(0)["status"].toString();
    }

private Q_SLOTS:
    // The executor is paused before any test runs. If its timer were going, it could take a step
    // between two calls of step() and the expected counts of changes would no longer hold.
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        // The tests step the executor themselves.
        QCOMPARE(control({{"paused", true}}).value("paused").toBool(), true);
    }

    // Runs after every test and every data row, also after a failed one. The switches belong to
    // the shared sandbox, so a fail_next left over would fail an execution of the next test.
    // step_ms is not reset here; the timer test puts it back itself.
    void cleanup() { control({{"fail_next", 0}, {"paused", true}}); }

    void settingsOfANewUserArePartialAndSavedWhole()
    {
        const Account user = m_mail.account("empty");
        // The whole object is compared: before the first save the answer has `enabled` and none of
        // the other three fields.
        QCOMPARE(get(user, "/autopilot/settings").json(), QJsonObject({{"enabled", false}}));

        // One missing field is enough for a refusal, and the detail names it.
        QJsonObject missing = wholeRecord(true);
        missing.remove("integration_instructions");
        const HttpReply refused = put(user, "/autopilot/settings", missing);
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.json().value("detail").toString(), QString("Field required: integration_instructions"));
        // All four fields are there this time, but `enabled` is text, which is not converted to a
        // flag.
        QCOMPARE(put(user, "/autopilot/settings", {{"enabled", "yes"}, {"integration_settings", QJsonObject{}},
                                                   {"autopilot_instructions", ""}, {"integration_instructions", QJsonObject{}}})
                     .status,
                 422);
        QCOMPARE(get(user, "/autopilot/settings").json().value("enabled").toBool(), false);

        // Every field but the flag gets a value that differs from the defaults of wholeRecord(),
        // so the comparison after saving would notice any field that was dropped or reset.
        QJsonObject record = wholeRecord(true, {{"google_calendar", true}}, "Archive newsletters");
        record.insert("integration_instructions", QJsonObject{{"lyra", "Book when free"}});
        QCOMPARE(put(user, "/autopilot/settings", record).status, 200);
        QCOMPARE(get(user, "/autopilot/settings").json(), record);
        // Another user's record is untouched.
        const Account other = m_mail.account("empty");
        QCOMPARE(get(other, "/autopilot/settings").json(), QJsonObject({{"enabled", false}}));
    }

    void enabledAutopilotCarriesOutAPendingSuggestion()
    {
        const Account user = m_mail.account("demo");
        // The suggestion is made while autopilot is still off. Turning it on later has to pick up
        // what was already pending.
        const QString id = suggest(user, "move_emails", {{"board_slug", "receipts"}});
        QCOMPARE(step(user), 0); // off: nothing happens
        QVERIFY(groups(user).isEmpty());

        QCOMPARE(put(user, "/autopilot/settings", wholeRecord(true)).status, 200);
        // Read after the settings are saved, so that the differences below come from the steps
        // alone. Each step that changes something raises the version by one.
        const qint64 version = m_mail.counter(user, "autopilot_version");
        // The first step takes the suggestion on and shows it as running; the tool has not
        // reported a result yet.
        QCOMPARE(step(user), 1);
        QCOMPARE(m_mail.counter(user, "autopilot_version"), version + 1);
        QJsonObject group = groups(user, "executed").at(0).toObject();
        QCOMPARE(group.value("suggestion_id").toString(), id);
        QCOMPARE(group.value("suggestion_status").toString(), QString("autopilot_running"));
        QCOMPARE(group.value("executions").toArray().at(0)["status"].toString(), QString("running"));
        QVERIFY(!group.value("email_subject").toString().isEmpty());

        // The second step finishes the execution. A suggestion that is carried out therefore needs
        // two steps, and other tests count their steps on that basis.
        QCOMPARE(step(user), 1);
        QCOMPARE(m_mail.counter(user, "autopilot_version"), version + 2);
        group = groups(user, "executed").at(0).toObject();
        QCOMPARE(group.value("suggestion_status").toString(), QString("autopilot_complete"));
        const QJsonObject execution = group.value("executions").toArray().at(0).toObject();
        QCOMPARE(execution.value("tool_name").toString(), QString("move_emails"));
        QCOMPARE(execution.value("status").toString(), QString("success"));
        // Whole conversations move: two cards, and every message of their threads.
        const int moved = execution.value("tool_result")["moved"].toInt();
        // `threads` counts conversations and `moved` counts messages. Two conversations hold at
        // least two messages, and the exact number depends on the mail in the account, so the
        // summary is built from the reported value: 3 gives \"Moved 3 e-mail(s) to Receipts\".
        QCOMPARE(execution.value("tool_result")["threads"].toInt(), 2);
        QVERIFY(moved >= 2);
        QCOMPARE(execution.value("summary").toString(), QString("Moved %1 e-mail(s) to Receipts").arg(moved));
        // Just the presence is checked, as the duration differs from run to run.
        QVERIFY(execution.contains("duration_ms"));
        QCOMPARE(execution.value("tool_args")["suggestion_id"].toString(), id);
        // The tool really ran: the e-mail sits in Receipts and the suggestion is carried out.
        QCOMPARE(m_mail.email(user, group.value("email_id").toString()).value("board_id").toString(),
                 m_mail.boardId(user, "receipts"));
        QCOMPARE(suggestionStatus(user, id), QString("accepted"));
        // Counts what the user has not reviewed yet: one group, although it took two steps.
        QCOMPARE(get(user, "/autopilot/activity/count").json().value("count").toInt(), 1);
        // Done once: the next step finds nothing to do.
        QCOMPARE(step(user), 0);
    }

    void escalationRules_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QJsonObject>("integrations");
        QTest::addColumn<QString>("instructions");
        QTest::addColumn<QString>("reasoning"); // empty: carried out

        // The same move runs without objection in toolsOfEachKindAreCarriedOut, so here the user's
        // instructions alone cause the escalation.
        QTest::newRow("instructions ask first") << "move_emails" << QJsonObject{{"board_slug", "complete"}} << QJsonObject{}
                                                << "Always escalate before moving mail"
                                                << "Your instructions ask autopilot to check with you before it acts.";
        QTest::newRow("forward sends mail") << "forward_email" << QJsonObject{{"to", QJsonArray{"a@example.test"}}} << QJsonObject{}
                                            << "" << "This would send an e-mail on your behalf, which needs your approval.";
        // Same tool and recipient as the row before; mode \"draft\" is the one difference, and it
        // removes the need for approval.
        QTest::newRow("forward as draft runs") << "forward_email"
                                               << QJsonObject{{"to", QJsonArray{"a@example.test"}}, {"mode", "draft"}}
                                               << QJsonObject{} << "" << "";
        // This row and the next differ in the google_calendar flag alone. The reasoning names the
        // integration in readable form, not by its key.
        QTest::newRow("integration off") << "gcal_list_events" << QJsonObject{} << QJsonObject{{"google_calendar", false}} << ""
                                         << "Autopilot is off for Google Calendar tools.";
        QTest::newRow("integration on") << "gcal_list_events" << QJsonObject{} << QJsonObject{{"google_calendar", true}} << ""
                                        << "";
    }

    void escalationRules()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QJsonObject, integrations);
        QFETCH(QString, instructions);
        QFETCH(QString, reasoning);

        const Account user = m_mail.account("demo");
        // The id of the e-mail to forward exists only once the account does, so it cannot stand in
        // the data table and is added to a copy of the arguments here.
        QJsonObject args = arguments;
        if (tool == "forward_email")
            args.insert("email_id", m_mail.rows(user, "emails", "select=id&is_draft=eq.false&limit=1").at(0)["id"]);
        const QString id = suggest(user, tool, args);
        QCOMPARE(put(user, "/autopilot/settings", wholeRecord(true, integrations, instructions)).status, 200);
        // One step is enough for both outcomes: it either escalates the suggestion or takes it on,
        // and each counts as one change.
        QCOMPARE(step(user), 1);

        // A suggestion that was taken on is listed under \"executed\" while it is still running,
        // so no second step is needed to tell the outcomes apart.
        if (reasoning.isEmpty()) {
            QVERIFY(groups(user, "skipped").isEmpty());
            QCOMPARE(groups(user, "executed").at(0)["suggestion_id"].toString(), id);
            return;
        }
        QVERIFY(groups(user, "executed").isEmpty());
        const QJsonObject group = groups(user, "skipped").at(0).toObject();
        QCOMPARE(group.value("suggestion_id").toString(), id);
        QCOMPARE(group.value("triage_reasoning").toString(), reasoning);
        // An escalated group also has an execution entry. It holds the names of the tools that
        // would have been used, without their arguments.
        QCOMPARE(group.value("executions").toArray().at(0)["tool_args"]["planned_tools"].toArray(), QJsonArray{tool});
        // Left to the user, and not taken on again.
        QCOMPARE(suggestionStatus(user, id), QString("pending"));
        // The row still says \"pending\", yet the step finds nothing to do: a suggestion that was
        // escalated once is not judged again.
        QCOMPARE(step(user), 0);
    }

    void toolsOfEachKindAreCarriedOut_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("status");
        // A prefix, because the rest of the text may hold counts that depend on the mail in the
        // account.
        QTest::addColumn<QString>("summary"); // a prefix
        // The tag is given in lower case and found as \"Travel\" further down, so the tool's
        // lookup does not depend on the case used here.
        QTest::newRow("tagging") << "tag_emails" << QJsonObject{{"tag_name", "travel"}} << "success" << "Tagged ";
        QTest::newRow("completing") << "move_emails" << QJsonObject{{"board_slug", "complete"}} << "success" << "Moved ";
        QTest::newRow("drafting") << "create_email" << QJsonObject{{"to", QJsonArray{"a@example.test"}}, {"subject", "Thanks"}}
                                  << "success" << "Drafted \"Thanks\"";
        QTest::newRow("unknown tag") << "tag_emails" << QJsonObject{{"tag_name", "Nope"}} << "error" << "Could not tag emails";
        // An unknown tool is neither refused at the start nor escalated. It is taken on like any
        // other and ends as a failed execution, with a summary made from its name: teleport_emails
        // gives \"Could not teleport emails\".
        QTest::newRow("unknown tool") << "teleport_emails" << QJsonObject{} << "error" << "Could not teleport emails";
    }

    void toolsOfEachKindAreCarriedOut()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, status);
        QFETCH(QString, summary);
        const Account user = m_mail.account("demo");
        const QString id = suggest(user, tool, arguments);
        QCOMPARE(put(user, "/autopilot/settings", wholeRecord(true)).status, 200);
        // Rows that fail need two steps as well: the error appears when the execution finishes,
        // not when the suggestion is taken on.
        QCOMPARE(step(user), 1);
        QCOMPARE(step(user), 1);
        const QJsonObject group = groups(user, "executed").at(0).toObject();
        const QJsonObject execution = group.value("executions").toArray().at(0).toObject();
        QCOMPARE(execution.value("status").toString(), status);
        QVERIFY2(execution.value("summary").toString().startsWith(summary), qPrintable(execution.value("summary").toString()));
        QCOMPARE(group.value("suggestion_status").toString(),
                 status == "success" ? QString("autopilot_complete") : QString("autopilot_failed"));
        // A failed execution leaves the suggestion pending, so that the user can still decide on
        // it.
        QCOMPARE(suggestionStatus(user, id), status == "success" ? QString("accepted") : QString("pending"));
        // Looks past the summary at the stored links. The query embeds the tag's name in each
        // link, and the e-mail may have further tags, hence the search in the list.
        if (tool == "tag_emails" && status == "success") {
            const QString emailId = group.value("email_id").toString();
            const QJsonArray links = m_mail.rows(user, "email_tags", "select=tags(name)&email_id=eq." + emailId);
            QStringList names;
            for (const QJsonValue &link : links)
                names.append(link["tags"]["name"].toString());
            QVERIFY2(names.contains("Travel"), qPrintable(names.join(',')));
        }
        if (status == "error")
            QVERIFY(!execution.value("error_message").toString().isEmpty());
    }

    void failureSwitchFailsTheNextExecution()
    {
        const Account user = m_mail.account("demo");
        const QString id = suggest(user, "move_emails", {{"board_slug", "projects"}});
        // Noted before the steps, so that the end of the test can show that this e-mail is still
        // on its board.
        const QString firstEmail = m_mail.rows(user, "suggestion_emails", "select=email_id&suggestion_id=eq." + id).at(0)["email_id"].toString();
        QCOMPARE(put(user, "/autopilot/settings", wholeRecord(true)).status, 200);
        // Set before either step, but it takes effect on the execution. The number counts down as
        // it is used: 1 before the two steps, 0 after them.
        QCOMPARE(control({{"fail_next", 1}}).value("fail_next").toInt(), 1);
        QCOMPARE(step(user), 1);
        QCOMPARE(step(user), 1);
        const QJsonObject group = groups(user, "executed").at(0).toObject();
        QCOMPARE(group.value("suggestion_status").toString(), QString("autopilot_failed"));
        const QJsonObject execution = group.value("executions").toArray().at(0).toObject();
        QCOMPARE(execution.value("status").toString(), QString("error"));
        QCOMPARE(execution.value("error_message").toString(), QString("The tool service did not answer in time"));
        QCOMPARE(control({}).value("fail_next").toInt(), 0);
        // Nothing moved; the suggestion waits for the user.
        QCOMPARE(m_mail.email(user, firstEmail).value("board_id").toString(), m_mail.boardId(user, "new"));
        QCOMPARE(suggestionStatus(user, id), QString("pending"));
    }

    void timerActsWhileRunning()
    {
        const Account user = m_mail.account("demo");
        suggest(user, "move_emails", {{"board_slug", "clients"}});
        QCOMPARE(put(user, "/autopilot/settings", wholeRecord(true)).status, 200);
        // At 20 ms a step, the two steps a suggestion needs are over well within the time
        // QTRY_COMPARE waits. It repeats the request until the status fits; while there is no
        // group yet, the value is an empty string and the waiting goes on.
        control({{"step_ms", 20}, {"paused", false}});
        QTRY_COMPARE(groups(user, "executed").at(0)["suggestion_status"].toString(), QString("autopilot_complete"));
        // Back to 1000 ms, the value that controlChecksItsInput expects to read.
        control({{"step_ms", 1000}, {"paused", true}});
    }

    void reviewCountsAndFiltersAreTheCallersOnly()
    {
        const Account user = m_mail.account("demo");
        const Account other = m_mail.account("demo");
        const QString executed = suggest(user, "move_emails", {{"board_slug", "complete"}});
        suggest(user, "forward_email",
                {{"to", QJsonArray{"a@example.test"}},
                 {"email_id", m_mail.rows(user, "emails", "select=id&is_draft=eq.false&limit=1").at(0)["id"]}});
        const QString othersId = suggest(other, "move_emails", {{"board_slug", "complete"}});
        QCOMPARE(put(user, "/autopilot/settings", wholeRecord(true)).status, 200);
        QCOMPARE(put(other, "/autopilot/settings", wholeRecord(true)).status, 200);
        // Three steps cover both suggestions: the move needs two, to start and to finish, and the
        // forward needs one to be escalated. Every one of them must report a change.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(step(user), 1);
        // The user's three steps left the other account alone, so its move still needs both of its
        // own.
        QCOMPARE(step(other), 1);
        QCOMPARE(step(other), 1);
        QCOMPARE(groups(user, "all").size(), 2);
        QCOMPARE(groups(user, "executed").size(), 1);
        QCOMPARE(groups(user, "skipped").size(), 1);
        // An unknown filter or a limit of zero is refused, not replaced by a default.
        QCOMPARE(get(user, "/autopilot/activity?filter=bogus").status, 422);
        QCOMPARE(get(user, "/autopilot/activity?limit=0").status, 422);
        QCOMPARE(get(user, "/autopilot/activity?limit=1").json().value("groups").toArray().size(), 1);
        // Executed and escalated groups both count as long as they are not reviewed. The number
        // goes from 2 to 1 when the executed one is reviewed, and to 0 after \"all\".
        QCOMPARE(get(user, "/autopilot/activity/count").json().value("count").toInt(), 2);

        // Someone else's id reviews nothing, for either of them.
        QCOMPARE(m_mail.post(user, "/autopilot/activity/review", {{"suggestion_ids", QJsonArray{othersId}}}).json()["reviewed"].toInt(), 0);
        QCOMPARE(get(other, "/autopilot/activity/count").json().value("count").toInt(), 1);
        QCOMPARE(m_mail.post(user, "/autopilot/activity/review", {{"suggestion_ids", QJsonArray{executed}}}).status, 200);
        QCOMPARE(get(user, "/autopilot/activity/count").json().value("count").toInt(), 1);
        // Reviewing marks a group and keeps it in the list.
        QCOMPARE(groups(user, "executed").at(0)["is_reviewed"].toBool(), true);
        // A review has to name suggestions or say \"all\"; an empty body is not read as \"all\".
        QCOMPARE(m_mail.post(user, "/autopilot/activity/review", QJsonObject{}).status, 422);
        QCOMPARE(m_mail.post(user, "/autopilot/activity/review", {{"all", true}}).status, 200);
        QCOMPARE(get(user, "/autopilot/activity/count").json().value("count").toInt(), 0);
        QCOMPARE(get(other, "/autopilot/activity/count").json().value("count").toInt(), 1);
        QCOMPARE(httpSend("GET", m_mail.url("/autopilot/activity/count")).status, 401);
    }

    void controlChecksItsInput_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("step too short") << QJsonObject{{"step_ms", 0}};
        QTest::newRow("fail_next negative") << QJsonObject{{"fail_next", -1}};
        QTest::newRow("paused not a flag") << QJsonObject{{"paused", "yes"}};
    }

    void controlChecksItsInput()
    {
        QFETCH(QJsonObject, body);
        int status = 0;
        control(body, &status);
        QCOMPARE(status, 400);
        // The refused bodies changed nothing. This also relies on the timer test, which runs
        // earlier, having put the step back.
        QCOMPARE(control({}).value("step_ms").toInt(), 1000);
        // With false as its last argument the request is not accepted as a control request. The
        // answer is 403 with a body that explains it, so the step is not run.
        QCOMPARE(m_sandbox.request("POST", "/__sandbox/autopilot", {{"run_now", true}}, &status, false).isEmpty(), false);
        QCOMPARE(status, 403);
    }

    void integrationListComesInBothShapes()
    {
        const Account user = m_mail.account("empty");
        int status = 0;
        // No status is given here and the list reports \"active\"; the second integration sets its
        // own. activated_by is returned for this one as it was sent.
        m_sandbox.request("POST", "/__sandbox/integrations",
                          {{"email", user.email}, {"id", "lyra"}, {"name", "Lyra"}, {"activated_by", "team"}}, &status);
        QCOMPARE(status, 201);
        m_sandbox.request("POST", "/__sandbox/integrations",
                          {{"email", user.email}, {"id", "hubspot"}, {"name", "HubSpot"}, {"status", "inactive"}}, &status);
        const QJsonArray wrapped = get(user, "/integrations").json().value("integrations").toArray();
        QCOMPARE(wrapped.size(), 2);
        QCOMPARE(wrapped.at(0).toObject(),
                 QJsonObject({{"id", "lyra"}, {"name", "Lyra"}, {"status", "active"}, {"activated_by", "team"}}));
        QCOMPARE(wrapped.at(1)["status"].toString(), QString("inactive"));
        // The switch names no user, so it is turned back below. The entries are the same in both
        // shapes; what changes is whether they sit in an object under \"integrations\" or form the
        // answer themselves.
        m_sandbox.request("POST", "/__sandbox/integrations", {{"bare_list", true}}, &status);
        QCOMPARE(get(user, "/integrations").jsonArray(), wrapped);
        m_sandbox.request("POST", "/__sandbox/integrations", {{"bare_list", false}}, &status);
        QCOMPARE(get(user, "/integrations").json().value("integrations").toArray(), wrapped);
    }
};

// The tests need an event loop for the requests but no display, so a QCoreApplication is enough.
// The moc include has to follow because the class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSandboxAutopilot)
#include "tst_sandbox_autopilot.moc"
