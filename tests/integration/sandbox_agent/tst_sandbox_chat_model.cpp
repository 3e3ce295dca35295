// The sandbox's scripted chat model at the generative-language API's path, over real sockets:
// the key check, the tool picked from the user's words, the answer's shape, and the requests the
// service refuses.

#include "fixtures/sandbox_instance.h"
#include "sandbox_http.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tarvexa::testing;

namespace {

QJsonObject userText(const QString &text)
{
    return {{"role", "user"}, {"parts", QJsonArray{QJsonObject{{"text", text}}}}};
}

QJsonObject declaration(const QString &name, const QJsonObject &properties = {{"query", QJsonObject{{"type", "STRING"}}}})
{
    return {{"name", name}, {"description", name}, {"parameters", QJsonObject{{"type", "OBJECT"}, {"properties", properties}}}};
}

QJsonArray mailTools()
{
    const QJsonObject addresses{{"type", "ARRAY"}, {"items", QJsonObject{{"type", "STRING"}}}};
    return QJsonArray{QJsonObject{{"functionDeclarations", QJsonArray{
        declaration("get_all_boards"), declaration("search_emails"), declaration("get_suggestion"),
        declaration("create_email", {{"to", addresses}, {"subject", QJsonObject{{"type", "STRING"}}}, {"body_text", QJsonObject{{"type", "STRING"}}}}),
    }}}};
}

} // namespace

class TestSandboxChatModel : public QObject
{
    Q_OBJECT

    SandboxInstance m_sandbox;

    QByteArray key() const { return m_sandbox.config().value("chat_model_api_key").toString().toUtf8(); }

    HttpReply generate(const QJsonObject &body, const QByteArray &apiKey, bool inQuery = false)
    {
        QString url = m_sandbox.chatModelUrl() + "/v1beta/models/gemini-3-flash-preview:generateContent";
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (inQuery)
            url += "?key=" + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(apiKey)));
        else if (!apiKey.isNull())
            headers.append({"x-goog-api-key", apiKey});
        return httpSend("POST", QUrl(url), QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }

    // The model's first answer to `words`, and the request that asked it.
    QJsonObject ask(const QString &words, QJsonObject *request = nullptr)
    {
        const QJsonObject body{{"contents", QJsonArray{userText(words)}}, {"tools", mailTools()}};
        if (request)
            *request = body;
        const HttpReply reply = generate(body, key());
        return reply.status == 200 ? reply.json() : QJsonObject{{"status", reply.status}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
        QCOMPARE(key().size(), 39);
    }

    void keyIsAddedToAnOlderDataFolderAndKept()
    {
        QTemporaryDir dir;
        QFile old(dir.filePath("secrets.json"));
        QVERIFY(old.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        old.write(R"({"anon_key":"sb_publishable_aaaaaaaaaaaaaaaaaaaaaa_bbbbbbbb",)"
                  R"("jwt_secret":"MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0NTY3","control_token":"c","demo_password":"demo-password"})");
        old.close();
        const auto printedKey = [&] {
            QProcess sandbox;
            sandbox.start(qEnvironmentVariable("TARVEXA_SANDBOX_BIN"), {"--data", dir.path(), "--seed", "empty", "--print-config"});
            sandbox.waitForFinished(30000);
            return QJsonDocument::fromJson(sandbox.readAllStandardOutput()).object().value("chat_model_api_key").toString();
        };
        const QString added = printedKey();
        QCOMPARE(added.size(), 39);
        QVERIFY(added.startsWith("AIza"));
        QCOMPARE(printedKey(), added);
        QFile secrets(dir.filePath("secrets.json"));
        QCOMPARE(secrets.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(secrets.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(secrets.readAll()).object();
        QCOMPARE(stored["chat_model_api_key"].toString(), added);
        QCOMPARE(stored["control_token"].toString(), QStringLiteral("c"));
    }

    void keyIsChecked_data()
    {
        QTest::addColumn<QByteArray>("apiKey");
        QTest::addColumn<bool>("inQuery");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorStatus");
        QTest::newRow("header") << QByteArray("right") << false << 200 << "";
        QTest::newRow("query") << QByteArray("right") << true << 200 << "";
        QTest::newRow("wrong header") << QByteArray("AIzaWrongWrongWrongWrongWrongWrongWrong") << false << 400 << "INVALID_ARGUMENT";
        QTest::newRow("wrong query") << QByteArray("nope") << true << 400 << "INVALID_ARGUMENT";
        QTest::newRow("none") << QByteArray() << false << 403 << "PERMISSION_DENIED";
    }
    void keyIsChecked()
    {
        QFETCH(QByteArray, apiKey);
        QFETCH(bool, inQuery);
        QFETCH(int, status);
        QFETCH(QString, errorStatus);
        const HttpReply reply = generate({{"contents", QJsonArray{userText("hello")}}}, apiKey == "right" ? key() : apiKey, inQuery);
        QCOMPARE(reply.status, status);
        if (status == 200)
            return;
        const QJsonObject error = reply.json().value("error").toObject();
        QCOMPARE(error["code"].toInt(), status);
        QCOMPARE(error["status"].toString(), errorStatus);
        if (status == 400) {
            QCOMPARE(error["message"].toString(), QStringLiteral("API key not valid. Please pass a valid API key."));
            QCOMPARE(error["details"][0]["reason"].toString(), QStringLiteral("API_KEY_INVALID"));
        }
    }

    void picksTheToolFromTheWords_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("function");
        QTest::newRow("boards") << "Which boards do I have?" << "get_all_boards";
        QTest::newRow("greeting") << "Show my inbox suggestions. Run get_suggestion now." << "get_suggestion";
        QTest::newRow("greeting sv") << "Visa mina inkorgförslag. Kör get_suggestion direkt." << "get_suggestion";
        QTest::newRow("search") << "Search for invoice" << "search_emails";
        QTest::newRow("draft") << "Write a draft to anna@example.org about lunch" << "create_email";
        QTest::newRow("nothing fits") << "Good morning" << "";
        QTest::newRow("tool not declared") << "Book a stay for two" << "";
    }
    void picksTheToolFromTheWords()
    {
        QFETCH(QString, words);
        QFETCH(QString, function);
        const QJsonObject answer = ask(words);
        const QJsonObject candidate = answer["candidates"][0].toObject();
        const QJsonObject part = candidate["content"]["parts"][0].toObject();
        QCOMPARE(candidate["content"]["role"].toString(), QStringLiteral("model"));
        QCOMPARE(candidate["finishReason"].toString(), QStringLiteral("STOP"));
        QCOMPARE(part["functionCall"]["name"].toString(), function);
        QCOMPARE(part.contains("text"), function.isEmpty());
        QVERIFY(!part["thoughtSignature"].toString().isEmpty());
        const QJsonObject usage = answer["usageMetadata"].toObject();
        QVERIFY(usage["promptTokenCount"].toInt() > 0 && usage["candidatesTokenCount"].toInt() > 0);
        QCOMPARE(usage["totalTokenCount"].toInt(), usage["promptTokenCount"].toInt() + usage["candidatesTokenCount"].toInt());
        if (function == "create_email") {
            QCOMPARE(part["functionCall"]["args"]["to"].toArray(), QJsonArray{"anna@example.org"});
            QCOMPARE(part["functionCall"]["args"]["subject"].toString(), QStringLiteral("lunch"));
        }
    }

    void answersFunctionResponsesWithText()
    {
        QJsonObject request;
        const QJsonObject first = ask("Which boards do I have?", &request);
        const QJsonObject modelTurn = first["candidates"][0]["content"].toObject();
        const QJsonObject result{{"status", "success"}, {"boards", QJsonArray{QJsonObject{{"name", "New"}, {"email_count", 3}}}}};
        const QJsonObject response{{"role", "user"}, {"parts", QJsonArray{QJsonObject{{"functionResponse", QJsonObject{
            {"name", "get_all_boards"}, {"response", QJsonObject{{"result", QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))}}}}}}}}};
        request["contents"] = QJsonArray{request["contents"][0], modelTurn, response};
        const HttpReply reply = generate(request, key());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["candidates"][0]["content"]["parts"][0]["text"].toString(), QStringLiteral("You have 1 boards: New (3)."));
    }

    void refusesWhatTheServiceRefuses_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("call without response") << "no response" << "function response turn comes immediately after a function call turn";
        QTest::newRow("responses miscounted") << "two responses" << "number of function response parts is equal to the number of function call parts";
        QTest::newRow("altered signature") << "altered" << "Corrupted thought signature.";
        QTest::newRow("missing signature") << "unsigned" << "is missing a `thought_signature`";
        QTest::newRow("parameters not OBJECT") << "string parameters" << "parameters schema should be of type OBJECT";
        QTest::newRow("unknown schema field") << "additionalProperties" << "Unknown name \"additionalProperties\" at 'tools[0].function_declarations[4].parameters'";
        QTest::newRow("lower-case type") << "lower-case" << "(type.googleapis.com/google.ai.generativelanguage.v1beta.Type), \"object\"";
    }
    void refusesWhatTheServiceRefuses()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QJsonObject request;
        const QJsonObject first = ask("Which boards do I have?", &request);
        QJsonObject modelTurn = first["candidates"][0]["content"].toObject();
        const QJsonObject responsePart{{"functionResponse", QJsonObject{{"name", "get_all_boards"}, {"response", QJsonObject{{"result", "{}"}}}}}};
        QJsonArray responseParts{responsePart};
        QJsonArray tools = request["tools"].toArray();
        QJsonObject extra = declaration("extra");
        QJsonObject callPart = modelTurn["parts"][0].toObject();
        if (fault == "altered") {
            QString signature = callPart["thoughtSignature"].toString();
            signature[5] = signature[5] == u'A' ? u'B' : u'A';
            callPart["thoughtSignature"] = signature;
        } else if (fault == "unsigned") {
            callPart.remove("thoughtSignature");
        } else if (fault == "two responses") {
            responseParts.append(responsePart);
        } else if (fault == "string parameters") {
            extra["parameters"] = QJsonObject{{"type", "STRING"}};
        } else if (fault == "additionalProperties") {
            extra["parameters"] = QJsonObject{{"type", "OBJECT"}, {"additionalProperties", false}};
        } else if (fault == "lower-case") {
            extra["parameters"] = QJsonObject{{"type", "object"}};
        }
        modelTurn["parts"] = QJsonArray{callPart};
        QJsonObject functionTools = tools[0].toObject();
        QJsonArray declarations = functionTools["functionDeclarations"].toArray();
        declarations.append(extra);
        functionTools["functionDeclarations"] = declarations;
        request["tools"] = QJsonArray{functionTools};
        const QJsonObject responseTurn{{"role", "user"}, {"parts", responseParts}};
        request["contents"] = fault == "no response" ? QJsonArray{request["contents"][0], modelTurn, userText("and now?")}
                                                     : QJsonArray{request["contents"][0], modelTurn, responseTurn};
        const HttpReply reply = generate(request, key());
        QCOMPARE(reply.status, 400);
        const QJsonObject error = reply.json()["error"].toObject();
        QCOMPARE(error["status"].toString(), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(error["code"].toInt(), 400);
        QVERIFY2(error["message"].toString().contains(message), qPrintable(error["message"].toString()));
    }
};

QTEST_GUILESS_MAIN(TestSandboxChatModel)
#include "tst_sandbox_chat_model.moc"
