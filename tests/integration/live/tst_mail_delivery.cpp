/*
 * Checks the sandbox's own mail delivery request, which other live tests use to make mail arrive.
 * One data-driven test sends good and bad bodies, with and without the control header, and
 * compares the status and the answer's fields. The other delivers several mails and reads back how
 * far the user's email counter rose. Both create their own user first, on a sandbox started once
 * for the class.
 */
#include "fixtures/sandbox_instance.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using tarvexa::testing::SandboxInstance;

namespace {

// Data rows are built before their user exists, so they carry this marker and answers() swaps in
// the address.
const QString kUserMarker = QStringLiteral("<user>");

// Fills in the test's user where a row names it.
QJsonObject withUser(QJsonObject body, const QString &email)
{
    for (auto it = body.begin(); it != body.end(); ++it) {
        // A value that is not the marker stays as it is: the number 42 or another address reaches
        // the sandbox unchanged.
        if (it.value() == kUserMarker)
            it.value() = email;
    }
    return body;
}

} // namespace

class TestMailDelivery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void answers_data();
    void answers();
    void eachDeliveryRaisesTheEmailCounter();

private:
    SandboxInstance m_sandbox;
};

void TestMailDelivery::initTestCase()
{
    QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
}

void TestMailDelivery::answers_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QByteArray>("controlHeader");   // "" sends none, "ok" the right token
    QTest::addColumn<int>("status");

    const QJsonObject good{{"email", kUserMarker}, {"from_email", "anna@example.org"}, {"from_name", "Anna"},
                           {"subject", "Lunch"}, {"body_text", "Shall we meet at noon?"}};
    // Copies the good body and changes one key. An undefined value removes the key, so
    // with("email", Undefined) sends no email field at all, while with("email", 42) sends one of
    // the wrong type.
    auto with = [good](const QString &key, const QJsonValue &value) {
        QJsonObject body = good;
        if (value.isUndefined())
            body.remove(key);
        else
            body.insert(key, value);
        return body;
    };
    QTest::newRow("new conversation") << good << QByteArray("ok") << 201;
    QTest::newRow("reply in a thread") << with("thread_id", "thread-given-1") << QByteArray("ok") << 201;
    // Just the user and the sender are required; this row must succeed without the rest.
    QTest::newRow("no name, subject or body") << QJsonObject{{"email", kUserMarker}, {"from_email", "a@b.c"}}
                                              << QByteArray("ok") << 201;
    QTest::newRow("no control header") << good << QByteArray() << 403;
    QTest::newRow("wrong control header") << good << QByteArray("wrong") << 403;
    QTest::newRow("missing user") << with("email", QJsonValue::Undefined) << QByteArray("ok") << 400;
    QTest::newRow("user not text") << with("email", 42) << QByteArray("ok") << 400;
    QTest::newRow("missing sender") << with("from_email", QJsonValue::Undefined) << QByteArray("ok") << 400;
    QTest::newRow("sender not an address") << with("from_email", "anna") << QByteArray("ok") << 400;
    QTest::newRow("thread not text") << with("thread_id", 7) << QByteArray("ok") << 400;
    QTest::newRow("subject not text") << with("subject", QJsonArray{}) << QByteArray("ok") << 400;
    // A well-formed address without an account answers 404, apart from the 400 for malformed
    // input.
    QTest::newRow("unknown user") << with("email", "nobody-here@example.test") << QByteArray("ok") << 404;
}

void TestMailDelivery::answers()
{
    QFETCH(QJsonObject, body);
    QFETCH(QByteArray, controlHeader);
    QFETCH(int, status);

    const QString email = SandboxInstance::uniqueEmail(QStringLiteral("deliver"));
    QVERIFY2(!m_sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty")).isEmpty(),
             qPrintable(m_sandbox.errorString()));
    QList<QPair<QByteArray, QByteArray>> headers;
    // "wrong" adds a header with a bad token and "" adds none. In both cases the request call gets
    // false for its control argument; "ok" passes true and leaves the list empty.
    if (controlHeader == "wrong")
        headers.append({QByteArrayLiteral("X-Sandbox-Control"), QByteArrayLiteral("not-the-token")});
    int answered = 0;
    const QJsonObject answer = m_sandbox.request("POST", QStringLiteral("/__sandbox/deliver"), withUser(body, email),
                                                 &answered, controlHeader == "ok", headers);
    QCOMPARE(answered, status);
    // A refusal must explain itself in "detail"; the checks below are for accepted mail.
    if (status != 201) {
        QVERIFY(!answer.value("detail").toString().isEmpty());
        return;
    }
    QVERIFY(!answer.value("id").toString().isEmpty());
    // Reads as empty when the row named no thread. The sandbox must then make up an id, but
    // "thread-given-1" has to come back unchanged.
    const QString given = body.value("thread_id").toString();
    if (given.isEmpty())
        QVERIFY(!answer.value("thread_id").toString().isEmpty());
    else
        QCOMPARE(answer.value("thread_id").toString(), given);
}

void TestMailDelivery::eachDeliveryRaisesTheEmailCounter()
{
    const QString email = SandboxInstance::uniqueEmail(QStringLiteral("counter"));
    QVERIFY(!m_sandbox.createUser(email, QStringLiteral("secret-pass"), QStringLiteral("empty")).isEmpty());
    // No thread_id is given, so each delivery should open a conversation of its own.
    const QJsonObject body{{"email", email}, {"from_email", "anna@example.org"}, {"subject", "Hi"}};
    QSet<QString> ids;
    QSet<QString> threads;
    const int deliveries = 3;
    for (int i = 0; i < deliveries; ++i) {
        int status = 0;
        const QJsonObject answer = m_sandbox.request("POST", QStringLiteral("/__sandbox/deliver"), body, &status);
        QCOMPARE(status, 201);
        ids.insert(answer.value("id").toString());
        threads.insert(answer.value("thread_id").toString());
    }
    // Sets drop duplicates: three entries after three deliveries mean that no id was repeated.
    QCOMPARE(ids.size(), deliveries);
    QCOMPARE(threads.size(), deliveries);
    // The bump answers the counter it reached, so it tells how far the deliveries raised it.
    int status = 0;
    const QJsonObject bumped = m_sandbox.request("POST", QStringLiteral("/__sandbox/notifications/bump"),
                                                 QJsonObject{{"user_id", email}, {"column", "emails_version"}}, &status);
    QCOMPARE(status, 200);
    // The new user's counter starts at 0; three deliveries take it to 3 and the bump itself to 4.
    QCOMPARE(bumped.value("value").toInteger(), qint64(deliveries + 1));
}

QTEST_GUILESS_MAIN(TestMailDelivery)
#include "tst_mail_delivery.moc"
