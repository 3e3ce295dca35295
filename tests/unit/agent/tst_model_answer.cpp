/*
 * Turns sample HTTP answers from the chat model into ModelError and ModelAnswer values and checks
 * the fields that come out. The failure cases form a table: errors_data() fills it, and Qt Test
 * runs errors() once per row with that row's status and body. The answer cases hold their JSON
 * inline, parse it with QJsonDocument and pass the object to ModelAnswer::fromJson(). The tests
 * share no state, so their order does not matter.
 */
#include "services/agent/model_answer.h"
#include "services/agent/model_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tarvexa::agent;
using Kind = ModelError::Kind;

// addColumn<Kind>() and QFETCH(Kind, ...) go through Qt's meta-type system, and this makes the
// enum known there. The macro specialises a Qt template, so it stands at global scope with the
// fully qualified name.
Q_DECLARE_METATYPE(tarvexa::agent::ModelError::Kind)

class TestModelAnswer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void errors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("retrySeconds"); // -1: none
        // This row and the next share HTTP 400 and the INVALID_ARGUMENT status but expect
        // different kinds: here the details carry the reason API_KEY_INVALID. The expected message
        // names the setting to check instead of repeating the service's text.
        QTest::newRow("wrong key")
            << 400
            << QByteArray(R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"API_KEY_INVALID"}]}})")
            << Kind::InvalidKey << "The chat model's API key is not valid; check chat_model_api_key" << -1;
        QTest::newRow("bad schema")
            << 400 << QByteArray(R"({"error":{"code":400,"message":"parameters schema should be of type OBJECT","status":"INVALID_ARGUMENT"}})")
            << Kind::InvalidArgument << "The chat model refused the request: parameters schema should be of type OBJECT" << -1;
        // The service's own message is kept here, appended after a fixed explanation, unlike for
        // the invalid key.
        QTest::newRow("no key")
            << 403
            << QByteArray("{\"error\":{\"code\":403,\"message\":\"Method doesn't allow unregistered callers\","
                          "\"status\":\"PERMISSION_DENIED\"}}")
            << Kind::PermissionDenied
            << "The chat model refused the API key (missing, or without access to the model): Method doesn't allow unregistered callers"
            << -1;
        // The delay is expected twice: as the number 17 in retryDelay() and as "17 s" in the
        // message.
        QTest::newRow("quota with delay")
            << 429
            << QByteArray(R"({"error":{"code":429,"message":"Resource has been exhausted","status":"RESOURCE_EXHAUSTED","details":[{"@type":"type.googleapis.com/google.rpc.RetryInfo","retryDelay":"17s"}]}})")
            << Kind::Quota << "The chat model's quota or rate limit is used up; try again in 17 s" << 17;
        // A fraction is rounded up, 1.5 s to 2 s, so that a retry does not come before the time
        // the service asked for. The details entry has no @type and the error no message, and the
        // delay is still found.
        QTest::newRow("quota fractional delay")
            << 429 << QByteArray(R"({"error":{"code":429,"details":[{"retryDelay":"1.5s"}]}})") << Kind::Quota
            << "The chat model's quota or rate limit is used up; try again in 2 s" << 2;
        // With an empty object the kind can come only from status 429, and the message says
        // "later" in place of a number of seconds.
        QTest::newRow("quota without delay") << 429 << QByteArray("{}") << Kind::Quota
                                             << "The chat model's quota or rate limit is used up; try again later" << -1;
        QTest::newRow("overloaded")
            << 503 << QByteArray(R"({"error":{"code":503,"message":"The model is overloaded. Please try again later.","status":"UNAVAILABLE"}})")
            << Kind::Unavailable
            << "The chat model is unavailable right now (HTTP 503); try again later: The model is overloaded. Please try again later."
            << -1;
        // A body that is not JSON must not fail or leak into the message: the HTML is dropped, and
        // the text ends without the colon and detail that the 503 row has.
        QTest::newRow("internal, not json") << 500 << QByteArray("<html>oops</html>") << Kind::Unavailable
                                            << "The chat model is unavailable right now (HTTP 500); try again later" << -1;
        // The error object has neither code nor status, so the HTTP status 404 decides the kind.
        QTest::newRow("unknown model") << 404 << QByteArray(R"({"error":{"message":"models/x is not found"}})")
                                       << Kind::NotFound << "The chat model was not found: models/x is not found" << -1;
        QTest::newRow("other") << 418 << QByteArray() << Kind::Other << "The chat model answered HTTP 418" << -1;
    }

    void errors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        QFETCH(int, retrySeconds);
        const ModelError error = modelErrorFromAnswer(status, body);
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.status(), status);
        // retryDelay() is empty when no delay was given; -1 stands for that here, so one int
        // column covers both cases.
        QCOMPARE(error.retryDelay() ? int(error.retryDelay()->count()) : -1, retrySeconds);
    }

    void answer()
    {
        // The adjacent raw strings join into one JSON document. Its parts mix a thought, two
        // function calls and two pieces of text, so one answer shows how each sort is picked out.
        const QByteArray body =
            R"({"candidates":[{"content":{"role":"model","parts":[)"
            R"({"text":"thinking","thought":true},)"
            R"({"functionCall":{"name":"search_emails","args":{"query":"invoice"},"id":"c1"},"thoughtSignature":"c2ln"},)"
            R"({"functionCall":{"name":"read_email","args":{}}},)"
            R"({"text":"Hello "},{"text":"there"}]},)"
            R"("finishReason":"STOP","safetyRatings":[{"category":"HARM_CATEGORY_HARASSMENT","probability":"LOW"}]}],)"
            R"("usageMetadata":{"promptTokenCount":50,"candidatesTokenCount":"10","totalTokenCount":95}})";
        const ModelAnswer answer = ModelAnswer::fromJson(QJsonDocument::fromJson(body).object());
        // The text parts are joined in order with nothing between them, "Hello " + "there". The
        // part marked "thought": true is left out, or the text would start with "thinking".
        QCOMPARE(answer.text, QStringLiteral("Hello there"));
        QCOMPARE(answer.functionCalls.size(), 2);
        QCOMPARE(answer.functionCalls[0].name, QStringLiteral("search_emails"));
        QCOMPARE(answer.functionCalls[0].args.value("query").toString(), QStringLiteral("invoice"));
        QCOMPARE(answer.functionCalls[0].id, QStringLiteral("c1"));
        // The second call has empty args and no id, and must still be listed, in the order of the
        // parts.
        QCOMPARE(answer.functionCalls[1].name, QStringLiteral("read_email"));
        QCOMPARE(answer.promptTokenCount, 50);
        // The count arrives as the JSON string "10", while the prompt count is the number 50; both
        // have to be read as integers.
        QCOMPARE(answer.candidatesTokenCount, 10);
        QCOMPARE(answer.finishReason, QStringLiteral("STOP"));
        QCOMPARE(answer.safetyRatings.size(), 1);
        QCOMPARE(answer.safetyRatings[0].probability, QStringLiteral("LOW"));
        // The content is kept whole, signature included.
        QCOMPARE(answer.content.value("parts").toArray().at(1).toObject().value("thoughtSignature").toString(),
                 QStringLiteral("c2ln"));
    }

    void blockedAndEmpty()
    {
        // A blocked prompt has no candidates at all. The reason comes from promptFeedback, and the
        // rest keeps its empty defaults, with 0 for the missing token count.
        const ModelAnswer blocked = ModelAnswer::fromJson(
            QJsonDocument::fromJson(R"({"promptFeedback":{"blockReason":"SAFETY"}})").object());
        QCOMPARE(blocked.blockReason, QStringLiteral("SAFETY"));
        QVERIFY(blocked.text.isEmpty() && blocked.functionCalls.isEmpty() && blocked.content.isEmpty());
        QCOMPARE(blocked.promptTokenCount, 0);

        // A candidate can come without content, as when the token limit is hit; the finish reason
        // must still be read and the text stay empty.
        const ModelAnswer cut = ModelAnswer::fromJson(
            QJsonDocument::fromJson(R"({"candidates":[{"finishReason":"MAX_TOKENS"}]})").object());
        QCOMPARE(cut.finishReason, QStringLiteral("MAX_TOKENS"));
        QVERIFY(cut.text.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModelAnswer)
#include "tst_model_answer.moc"
