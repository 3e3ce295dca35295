/*
 * Checks how database rows in JSON become typed records, with the stress on loose input: missing
 * keys, nulls, and numbers sent as text. Each table row names a kind of record, a JSON row and one
 * expected line; summary() picks the parser by kind and joins the parsed fields with bars for a
 * single comparison. A separate test checks the object that UserState builds to clear the focus.
 */
#include "services/data/board.h"
#include "services/data/email_tag.h"
#include "services/data/postgres_change.h"
#include "services/data/shared_board_email.h"
#include "services/data/suggestion.h"
#include "services/data/suggestion_email.h"
#include "services/data/tag.h"
#include "services/data/user_notification.h"
#include "services/data/user_profile.h"
#include "services/data/user_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tarvexa::data;

namespace {

// Text that does not parse gives an empty object and no error, so a typo in a test row shows up as
// default values in the summary.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Each record reduced to one comparable line, so that a table row states the whole result.
QString summary(const QString &kind, const QJsonObject &row)
{
    // Booleans print as 1 or 0 in these lines, and an empty field leaves nothing between its bars.
    if (kind == u"board") {
        const Board b = Board::fromJson(row);
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(b.id, b.slug, b.color).arg(b.displayOrder)
            .arg(b.isDefault).arg(b.isHidden).arg(b.description);
    }
    if (kind == u"tag") {
        const Tag t = Tag::fromJson(row);
        return QStringLiteral("%1|%2|%3|%4").arg(t.id, t.name, t.color).arg(t.isSystemTag);
    }
    if (kind == u"state") {
        const UserState s = UserState::fromJson(row);
        QStringList buttons;
        for (const auto &b : s.actionButtons)
            buttons.append(b.id + u':' + b.label);
        return QStringLiteral("%1|%2|%3|%4").arg(s.focusedSuggestionId).arg(s.hasActionButtons).arg(buttons.join(u','), s.focusedAt);
    }
    if (kind == u"suggestion") {
        const Suggestion s = Suggestion::fromJson(row);
        // The emptiness check has to come first, since first() must not be called on an empty
        // list.
        const QString first = s.toolCalls.isEmpty() ? QString()
            : s.toolCalls.first().tool + u':' + s.toolCalls.first().arguments.value("board_slug").toString();
        return QStringLiteral("%1|%2|%3|%4").arg(s.id, s.status).arg(s.toolCalls.size()).arg(first);
    }
    if (kind == u"suggestion_email") {
        const SuggestionEmail s = SuggestionEmail::fromJson(row);
        // The marker separates a row that came without its joined email from an email whose
        // subject is empty.
        return QStringLiteral("%1|%2|%3|%4").arg(s.suggestionId, s.emailId).arg(s.isExcluded)
            .arg(s.email ? s.email->subject : QStringLiteral("<none>"));
    }
    if (kind == u"profile") {
        const UserProfile p = UserProfile::fromJson(row);
        return QStringList{p.email, p.language, p.agentLanguage, p.timezone, p.timeFormat, p.mailProvider, p.theme}.join(u'|');
    }
    if (kind == u"notification") {
        const UserNotification n = UserNotification::fromJson(row);
        return QStringLiteral("%1|%2|%3|%4|%5").arg(n.userId).arg(n.emailsVersion).arg(n.suggestionsVersion)
            .arg(n.userStateVersion).arg(n.autopilotVersion);
    }
    // One JSON row feeds two record types here; each picks out its own keys and ignores the rest.
    if (kind == u"link") {
        const EmailTag t = EmailTag::fromJson(row);
        const SharedBoardEmail s = SharedBoardEmail::fromJson(row);
        return QStringList{t.emailId, t.tagId, s.sharedBoardId}.join(u'|');
    }
    if (kind == u"change") {
        const PostgresChange c = PostgresChange::fromData(row);
        // The last field is 1 when there are no errors, so a healthy change ends in 1 and a failed
        // one in 0.
        return QStringLiteral("%1|%2|%3|%4|%5").arg(c.type, c.table, c.record.value("id").toString(),
                                                    c.oldRecord.value("id").toString()).arg(c.errors.isNull());
    }
    // An unknown kind gives an empty line. No expected value in the table is empty, so a misspelt
    // kind fails its row.
    return {};
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void clearedFocusNullsAllThree();
};

void TestRecords::parse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("board") << "board"
        << json(R"({"id":"b1","slug":"new","color":"#3B82F6","display_order":2,"is_default":true,"is_hidden":false,"description":null})")
        << "b1|new|#3B82F6|2|1|0|";
    // A numeric id becomes text and a numeric string becomes a number: id 7 gives "7" and "-1"
    // gives -1. The missing color and description stay empty and the missing flags are false,
    // hence 7|x||-1|0|0| with two bars around the empty color.
    QTest::newRow("board, order as text, flags missing") << "board"
        << json(R"({"id":7,"slug":"x","display_order":"-1"})") << "7|x||-1|0|0|";
    QTest::newRow("tag") << "tag" << json(R"({"id":"t","name":"work","color":"#fff000","is_system_tag":true})")
                         << "t|work|#fff000|1";
    QTest::newRow("user state with buttons") << "state"
        << json(R"({"focused_suggestion_id":"s1","focused_at":"2024-01-01T00:00:00Z","action_buttons":[{"id":"a","label":"Accept"}]})")
        << "s1|1|a:Accept|2024-01-01T00:00:00Z";
    // Null buttons mean hasActionButtons is false and the list is empty, so just the 0 remains
    // between the bars.
    QTest::newRow("user state cleared") << "state"
        << json(R"({"focused_suggestion_id":null,"focused_at":null,"action_buttons":null})") << "|0||";
    QTest::newRow("suggestion") << "suggestion"
        << json(R"({"id":"g","status":"pending","tool_calls":[{"tool":"move_emails","arguments":{"board_slug":"complete"}}]})")
        << "g|pending|1|move_emails:complete";
    // Null tool_calls is read as an empty list: the count is 0 and there is no first call to
    // print.
    QTest::newRow("suggestion without calls") << "suggestion" << json(R"({"id":"g","status":"rejected","tool_calls":null})")
                                              << "g|rejected|0|";
    // The joined email sits under the plural key "emails" but is a single object, not an array.
    QTest::newRow("suggestion email with joined row") << "suggestion_email"
        << json(R"({"suggestion_id":"g","email_id":"e","is_excluded":true,"emails":{"id":"e","subject":"Hi"}})")
        << "g|e|1|Hi";
    // Without the is_excluded key the email counts as not excluded.
    QTest::newRow("suggestion email without join") << "suggestion_email"
        << json(R"({"suggestion_id":"g","email_id":"e"})") << "g|e|0|<none>";
    QTest::newRow("profile") << "profile"
        << json(R"({"email":"a@b.c","language":"sv","agent_language":"en","timezone":"auto","time_format":"24h","mail_provider":"google","theme":"dark"})")
        << "a@b.c|sv|en|auto|24h|google|dark";
    // The text "4" is read as 4, the null user_state_version as 0, and the absent autopilot
    // version also as 0.
    QTest::newRow("notification counters as numbers and text") << "notification"
        << json(R"({"user_id":"a@b.c","emails_version":3,"suggestions_version":"4","user_state_version":null})")
        << "a@b.c|3|4|0|0";
    QTest::newRow("links") << "link" << json(R"({"email_id":"e","tag_id":"t","shared_board_id":"sb"})") << "e|t|sb";
    // The type is raised to upper case on parsing, so code that compares it needs one spelling.
    QTest::newRow("change, lower-case type") << "change"
        << json(R"({"type":"update","table":"emails","record":{"id":"e"},"old_record":{"id":"e"},"errors":null})")
        << "UPDATE|emails|e|e|1";
    // A delete carries its id in old_record alone, so the record id is empty and the old id is
    // still there.
    QTest::newRow("delete change has no record") << "change"
        << json(R"({"type":"DELETE","table":"emails","old_record":{"id":"e"},"errors":["payload too large"]})")
        << "DELETE|emails||e|0";
}

void TestRecords::parse()
{
    QFETCH(QString, kind);
    QFETCH(QJsonObject, row);
    QFETCH(QString, expected);
    QCOMPARE(summary(kind, row), expected);
}

void TestRecords::clearedFocusNullsAllThree()
{
    // In JSON a key set to null is not the same as a key left out. The keys must be present with
    // null values, and the size check rules out extra ones.
    const QJsonObject cleared = UserState::clearedFocus();
    QCOMPARE(cleared.size(), 3);
    for (const char *key : {"focused_suggestion_id", "focused_at", "action_buttons"}) {
        // A missing key would fail the null check as well, since its value is undefined and not
        // null; this check comes first so that the failure names the key.
        QVERIFY2(cleared.contains(QLatin1String(key)), key);
        QVERIFY(cleared.value(QLatin1String(key)).isNull());
    }
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
