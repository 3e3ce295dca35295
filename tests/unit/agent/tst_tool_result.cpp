/*
 * Feeds tools/call results to interpretToolResult() and compares the text handed on, the draft
 * found in it and whether the action counts as completed. The helpers build the results as JSON;
 * rules() varies the shape of the whole result, while draftFields() varies only the draft inside a
 * successful create_email result. badgeTable() compares the list of badge tools with the
 * translation catalogs on disk, so it also fails when a catalog under TARVEXA_CATALOG_DIR changes
 * alone.
 */
#include "services/agent/tool_result.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tarvexa::agent;

namespace {

// The text is wrapped in an array because a JSON document takes only an object or array at its
// top. Text that does not parse leaves the array empty, and at(0) is then Undefined.
QJsonValue parseJson(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// A tools/call result whose content holds these text items.
QJsonValue textResult(const QStringList &texts)
{
    QJsonArray content;
    for (const QString &text : texts)
        content.append(QJsonObject{{"type", "text"}, {"text", text}});
    // The flag is false unless flaggedError() overwrites it.
    return QJsonObject{{"content", content}, {"isError", false}};
}

QJsonValue withItem(const QJsonValue &result, const QJsonObject &item)
{
    QJsonObject object = result.toObject();
    QJsonArray content = object.value("content").toArray();
    content.append(item);
    // The array read from the object is a copy, so it has to be put back for the new item to
    // count.
    object.insert("content", content);
    return object;
}

QJsonValue flaggedError(const QJsonValue &result)
{
    QJsonObject object = result.toObject();
    object.insert("isError", true);
    return object;
}

// A catalog that cannot be opened or parsed comes back as an empty object, which badgeTable()
// reports with the language's name. TARVEXA_CATALOG_DIR must be a string literal, since it is
// joined to the file name at compile time.
QJsonObject catalog(const QString &language)
{
    QFile file(QStringLiteral(TARVEXA_CATALOG_DIR "/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestToolResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A badge needs both a tool from the table and the status "success" in the last text item.
    // Draft and badge are decided apart from each other, so the rows cover them singly, together
    // and not at all.
    void rules_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("badge");

        QTest::newRow("json text, success badge")
            << "search_emails" << textResult({R"({"status":"success","emails":[]})"})
            << R"({"status":"success","emails":[]})" << false << true;
        QTest::newRow("not json, passed on") << "search_emails" << textResult({"Found 3 mails"})
                                             << "Found 3 mails" << false << false;
        // The first item alone would give a badge; the error in the last one must prevent it, and
        // only the last one's text is handed on.
        QTest::newRow("last text item counts")
            << "move_emails" << textResult({R"({"status":"success"})", R"({"status":"error","error":"no board"})"})
            << R"({"status":"error","error":"no board"})" << false << false;
        QTest::newRow("last item wins also for success")
            << "move_emails" << textResult({"first", R"({"status":"success"})"}) << R"({"status":"success"})"
            << false << true;
        QTest::newRow("tool outside the table never badges")
            << "get_all_boards" << textResult({R"({"status":"success"})"}) << R"({"status":"success"})" << false << false;
        // create_email gives a draft but no badge, while forward_email further down gives both, so
        // a draft does not rule out a badge.
        QTest::newRow("draft with success")
            << "create_email" << textResult({R"({"status":"success","draft":{"body_text":"Hi","to":["a@x.se"]}})"})
            << R"({"status":"success","draft":{"body_text":"Hi","to":["a@x.se"]}})" << true << false;
        // The draft object is there, but with the status "pending" it is not taken up.
        QTest::newRow("draft with another status")
            << "create_email" << textResult({R"({"status":"pending","draft":{"body":"Hi"}})"})
            << R"({"status":"pending","draft":{"body":"Hi"}})" << false << false;
        QTest::newRow("draft from any tool")
            << "forward_email" << textResult({R"({"status":"success","draft":{"body":"Fw"}})"})
            << R"({"status":"success","draft":{"body":"Fw"}})" << true << true;
        // The image is appended after the text, so it would be the last item if types were not
        // looked at.
        QTest::newRow("non-text items skipped")
            << "read_email"
            << withItem(textResult({R"({"status":"success"})"}), QJsonObject{{"type", "image"}, {"data", "AA=="}})
            << R"({"status":"success"})" << false << true;
        QTest::newRow("empty text gives the parsed object")
            << "read_email" << textResult({""}) << R"({"text":""})" << false << false;
        // Content without a text item hands on the word null, not an empty text.
        QTest::newRow("no text item") << "read_email" << parseJson(R"({"content":[]})") << "null" << false << false;
        // isError is true here and the badge still comes: the status inside the text decides.
        QTest::newRow("error flag not read")
            << "search_emails" << flaggedError(textResult({R"({"status":"success"})"}))
            << R"({"status":"success"})" << false << true;
        // Without a content list the whole result is handed on as JSON.
        QTest::newRow("no content") << "read_email" << parseJson(R"({"toolResult":{"a":1}})") << R"({"toolResult":{"a":1}})"
                                    << false << false;
        // Undefined stands for an answer without a result, which becomes an error object in the
        // text.
        QTest::newRow("no result") << "read_email" << QJsonValue(QJsonValue::Undefined)
                                   << R"({"error":"Unknown response"})" << false << false;
    }

    void rules()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonValue, result);
        QFETCH(QString, text);
        QFETCH(bool, draft);
        QFETCH(bool, badge);
        const ToolOutcome outcome = interpretToolResult(tool, result);
        QCOMPARE(outcome.text, text);
        // Only the presence of a draft is compared here; its fields are the matter of
        // draftFields().
        QCOMPARE(outcome.draft.has_value(), draft);
        QCOMPARE(outcome.completed, badge);
    }

    void draftFields_data()
    {
        QTest::addColumn<QByteArray>("draft");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("isReply");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<int>("attachments"); // -1: not given
        // Both bodies are given, and the plain one must be taken over the HTML one.
        QTest::newRow("body_text wins")
            << QByteArray(R"({"body_text":"plain","body":"<p>x</p>","to":["a@x.se","b@x.se"],"subject":"Re: Hi","is_reply":true,"reply_to_email_id":"e-1","attachments":[{"provider_message_id":"p","attachment_id":"a","filename":"f.pdf"}]})")
            << "plain" << QStringList{"a@x.se", "b@x.se"} << "Re: Hi" << true << "e-1" << 1;
        // The number 42 has to arrive as the text "42". An empty attachments list still counts as
        // given, so it is 0 and not -1.
        QTest::newRow("body when no body_text") << QByteArray(R"({"body":"B","reply_to_email_id":42,"attachments":[]})")
                                                << "B" << QStringList{} << "" << false << "42" << 0;
        // An empty object is still a draft, with each field at its default.
        QTest::newRow("empty draft") << QByteArray("{}") << "" << QStringList{} << "" << false << "" << -1;
    }

    void draftFields()
    {
        QFETCH(QByteArray, draft);
        QFETCH(QString, body);
        QFETCH(QStringList, to);
        QFETCH(QString, subject);
        QFETCH(bool, isReply);
        QFETCH(QString, replyTo);
        QFETCH(int, attachments);
        // The draft goes in as raw JSON, so each row must be valid by itself or the whole text
        // would no longer parse.
        const QString text = QStringLiteral(R"({"status":"success","draft":%1})").arg(QString::fromUtf8(draft));
        const ToolOutcome outcome = interpretToolResult(QStringLiteral("create_email"), textResult({text}));
        // QVERIFY leaves the slot when it fails, so the draft is not read below unless there is
        // one.
        QVERIFY(outcome.draft);
        QCOMPARE(outcome.draft->body, body);
        QCOMPARE(outcome.draft->to, to);
        // No row names cc or bcc, and missing lists must read as empty.
        QVERIFY(outcome.draft->cc.isEmpty() && outcome.draft->bcc.isEmpty());
        QCOMPARE(outcome.draft->subject, subject);
        QCOMPARE(outcome.draft->isReply, isReply);
        QCOMPARE(outcome.draft->replyToEmailId, replyTo);
        // Folds the flag and the count into one number, so a missing list (-1) and an empty one
        // (0) stay apart.
        QCOMPARE(outcome.draft->hasAttachments ? int(outcome.draft->attachments.size()) : -1, attachments);
    }

    // Every badge tool has its text in both agent languages, and the catalogs name no badge
    // the connection would never raise.
    void badgeTable()
    {
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("sv")}) {
            const QJsonObject completed =
                catalog(language).value("chat").toObject().value("completed").toObject();
            QVERIFY2(!completed.isEmpty(), qPrintable(language));
            QStringList catalogTools = completed.keys();
            QStringList tools = completedActionTools();
            // Both lists are sorted because only their contents matter. The comparison works both
            // ways: a tool without a text fails, and so does a text without a tool.
            catalogTools.sort();
            tools.sort();
            QCOMPARE(tools, catalogTools);
            for (const QString &tool : tools)
                QVERIFY(!completed.value(tool).toString().isEmpty());
        }
        // The key follows the path read from the catalog above: chat, then completed, then the
        // tool's name.
        QCOMPARE(completedActionKey(QStringLiteral("move_emails")), QStringLiteral("chat.completed.move_emails"));
    }

    void errorText()
    {
        // The same shape as the text for a missing result in rules_data(), an object with a single
        // error field.
        QCOMPARE(toolErrorText(QStringLiteral("MCP request timeout")),
                 QStringLiteral(R"({"error":"MCP request timeout"})"));
    }
};

// No window is needed here. The moc include below belongs to the Q_OBJECT class in this .cpp file.
QTEST_GUILESS_MAIN(TestToolResult)
#include "tst_tool_result.moc"
