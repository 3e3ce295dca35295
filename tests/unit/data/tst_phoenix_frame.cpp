/*
 * Pins the text form of PhoenixMessage in both wire versions. Version 1 is a JSON object with
 * named fields; version 2 is an array in the fixed order join_ref, ref, topic, event, payload.
 * Encoding is compared as exact text, decoding field by field, and a round trip ties the two
 * together. A frame that cannot be decoded must give no message and a non-empty error text.
 */
#include "services/data/phoenix_frame.h"

#include <QTest>

using namespace tarvexa::data;

class TestPhoenixFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot with the _data suffix first and then calls the plain slot once per
    // row, so the two names must stay in step.
    void encode_data();
    void encode();
    void roundTrip_data();
    void roundTrip();
    void decodeServerFrames_data();
    void decodeServerFrames();
    void dropsBadFrames_data();
    void dropsBadFrames();
};

void TestPhoenixFrame::encode_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("withJoinRef");
    QTest::addColumn<QString>("expected");

    // The comparison is on text and not on JSON equality, so the expected string relies on compact
    // output with the keys in alphabetical order, as QJsonObject writes them.
    QTest::newRow("v1 channel push") << 1 << true
        << R"x({"event":"phx_leave","join_ref":"1","payload":{},"ref":"9","topic":"realtime:x"})x";
    QTest::newRow("v1 heartbeat has no join_ref") << 1 << false
        << R"x({"event":"phx_leave","payload":{},"ref":"9","topic":"realtime:x"})x";
    QTest::newRow("v2 channel push") << 2 << true << R"x(["1","9","realtime:x","phx_leave",{}])x";
    // The array form cannot leave the field out as version 1 does: without the null, "9" would
    // slide into the join_ref position.
    QTest::newRow("v2 heartbeat null join_ref") << 2 << false << R"x([null,"9","realtime:x","phx_leave",{}])x";
}

void TestPhoenixFrame::encode()
{
    QFETCH(int, version);
    QFETCH(bool, withJoinRef);
    QFETCH(QString, expected);
    PhoenixMessage message;
    // An unset joinRef is different from an empty string: unset drops the key in version 1 and
    // writes null in version 2.
    if (withJoinRef)
        message.joinRef = QStringLiteral("1");
    message.ref = QStringLiteral("9");
    message.topic = QStringLiteral("realtime:x");
    message.event = QStringLiteral("phx_leave");
    QCOMPARE(encodePhoenixFrame(message, version == 1 ? PhoenixVersion::V1 : PhoenixVersion::V2), expected);
}

void TestPhoenixFrame::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("1.0.0") << 1;
    QTest::newRow("2.0.0") << 2;
}

void TestPhoenixFrame::roundTrip()
{
    QFETCH(int, version);
    PhoenixMessage message;
    message.joinRef = QStringLiteral("3");
    message.ref = QStringLiteral("4");
    message.topic = QStringLiteral("realtime:notifications-a@b.c");
    message.event = QStringLiteral("access_token");
    // The value holds a comma, a colon and parentheses to show that punctuation inside a string
    // survives both forms unchanged.
    message.payload = QJsonObject{{"access_token", "t,o:k(e)n"}};
    const auto decoded = decodePhoenixFrame(
        encodePhoenixFrame(message, version == 1 ? PhoenixVersion::V1 : PhoenixVersion::V2));
    QVERIFY(decoded);
    QCOMPARE(decoded->joinRef, message.joinRef);
    QCOMPARE(decoded->ref, message.ref);
    QCOMPARE(decoded->topic, message.topic);
    QCOMPARE(decoded->event, message.event);
    QCOMPARE(decoded->payload, message.payload);
}

void TestPhoenixFrame::decodeServerFrames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("ref");       // "<null>" when absent
    QTest::addColumn<QString>("joinRef");

    QTest::newRow("v1 reply without join_ref")
        << R"x({"topic":"realtime:x","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":"1"})x"
        << "phx_reply" << "1" << "<null>";
    // A ref that is null and a join_ref that is missing both decode to an unset optional.
    QTest::newRow("v1 push with null ref")
        << R"x({"topic":"realtime:x","event":"postgres_changes","payload":{"ids":[1]},"ref":null})x"
        << "postgres_changes" << "<null>" << "<null>";
    // A numeric ref is accepted and turned into text, so 7 is read as "7".
    QTest::newRow("v1 numeric ref") << R"x({"topic":"phoenix","event":"phx_reply","payload":{},"ref":7})x"
                                    << "phx_reply" << "7" << "<null>";
    // Read by position: "6" is the join_ref and the null after it is the ref.
    QTest::newRow("v2 system push") << R"x(["6",null,"realtime:x","system",{"status":"ok"}])x"
                                    << "system" << "<null>" << "6";
}

void TestPhoenixFrame::decodeServerFrames()
{
    QFETCH(QString, frame);
    QFETCH(QString, event);
    QFETCH(QString, ref);
    QFETCH(QString, joinRef);
    const auto decoded = decodePhoenixFrame(frame);
    QVERIFY(decoded);
    QCOMPARE(decoded->event, event);
    QCOMPARE(decoded->ref.value_or(QStringLiteral("<null>")), ref);
    QCOMPARE(decoded->joinRef.value_or(QStringLiteral("<null>")), joinRef);
}

void TestPhoenixFrame::dropsBadFrames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("truncated v1") << R"x({"topic":"realtime:x","event":"phx_re)x";
    QTest::newRow("truncated v2") << R"x(["1","1","realtime:x",)x";
    QTest::newRow("empty") << "";
    QTest::newRow("garbage") << "\x01\x02 not json";
    // The payload is missing here; the array form needs its five fields, even though this text is
    // valid JSON.
    QTest::newRow("v2 with four fields") << R"x(["1","1","realtime:x","phx_reply"])x";
    QTest::newRow("payload not an object") << R"x({"topic":"t","event":"e","payload":[1],"ref":"1"})x";
    QTest::newRow("topic not text") << R"x({"topic":5,"event":"e","payload":{},"ref":"1"})x";
    // A ref may be text, a number or null, but an object has no text form and rejects the frame.
    QTest::newRow("ref is an object") << R"x({"topic":"t","event":"e","payload":{},"ref":{}})x";
    // Well-formed as a JSON value, yet neither the object of version 1 nor the array of version 2.
    QTest::newRow("bare number") << "42";
}

void TestPhoenixFrame::dropsBadFrames()
{
    QFETCH(QString, frame);
    QString error;
    // The error pointer is optional; the decoding tests above leave it out.
    QVERIFY(!decodePhoenixFrame(frame, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPhoenixFrame)
#include "tst_phoenix_frame.moc"
