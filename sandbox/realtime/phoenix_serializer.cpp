/*
 * Converts channel messages to and from JSON text in one of two layouts, fixed when the serializer
 * is created. Decoding first unpacks the chosen layout into five loose values and then applies one
 * shared type check, so both layouts obey the same rules. Absent refs become null and an absent
 * payload becomes an empty object, which spares callers from handling undefined values.
 */
#include "realtime/phoenix_serializer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarvexa::sandbox {

namespace {

bool isRef(const QJsonValue &value)
{
    // Numbers are accepted besides strings, and absent values too, since an object frame may
    // simply omit a ref.
    return value.isNull() || value.isUndefined() || value.isString() || value.isDouble();
}

QJsonValue normalizedRef(const QJsonValue &value)
{
    // Only undefined is changed. A numeric ref stays a number, so an answer that echoes it has the
    // type the client sent.
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace

std::optional<PhoenixSerializer::Version> PhoenixSerializer::versionNamed(const QString &vsn)
{
    // The match is on the exact text, so a shortened form such as "2.0" is refused.
    if (vsn.isEmpty() || vsn == QStringLiteral("1.0.0"))
        return Version::V1;
    if (vsn == QStringLiteral("2.0.0"))
        return Version::V2;
    return std::nullopt;
}

QString PhoenixSerializer::encode(const PhoenixMessage &message) const
{
    QJsonDocument document;
    if (m_version == Version::V2) {
        // Position alone gives each element its meaning, so this order must stay in step with the
        // indexes read in decode.
        document.setArray(QJsonArray{message.joinRef, message.ref, message.topic, message.event, message.payload});
    } else {
        document.setObject(QJsonObject{{QStringLiteral("topic"), message.topic},
                                       {QStringLiteral("event"), message.event},
                                       {QStringLiteral("payload"), message.payload},
                                       {QStringLiteral("ref"), message.ref}});
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

std::optional<PhoenixMessage> PhoenixSerializer::decode(const QString &frame, QString *reason) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8(), &error);
    // The reason pointer is written without a null test here and below, so callers must supply a
    // string.
    if (error.error != QJsonParseError::NoError) {
        *reason = QStringLiteral("invalid JSON (%1 at %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    QJsonValue joinRef;
    QJsonValue ref;
    QJsonValue topic;
    QJsonValue event;
    QJsonValue payload;
    if (m_version == Version::V2) {
        const QJsonArray array = document.array();
        // For a document that is not an array, array() gives an empty one, so reading it before
        // this test does no harm.
        if (!document.isArray() || array.size() != 5) {
            *reason = QStringLiteral("expected a five-element array");
            return std::nullopt;
        }
        joinRef = array.at(0);
        ref = array.at(1);
        topic = array.at(2);
        event = array.at(3);
        payload = array.at(4);
    } else {
        if (!document.isObject()) {
            *reason = QStringLiteral("expected a JSON object");
            return std::nullopt;
        }
        const QJsonObject object = document.object();
        // A missing key yields undefined rather than null, which the shared check below tells
        // apart from a wrong type.
        joinRef = object.value(QStringLiteral("join_ref"));
        ref = object.value(QStringLiteral("ref"));
        topic = object.value(QStringLiteral("topic"));
        event = object.value(QStringLiteral("event"));
        payload = object.value(QStringLiteral("payload"));
    }
    // The topic and event must be present as strings, while refs and payload may be absent or
    // null.
    if (!topic.isString() || !event.isString() || !isRef(joinRef) || !isRef(ref)
        || !(payload.isObject() || payload.isUndefined() || payload.isNull())) {
        *reason = QStringLiteral("missing or mistyped topic, event, refs or payload");
        return std::nullopt;
    }
    return PhoenixMessage{normalizedRef(joinRef), normalizedRef(ref), topic.toString(), event.toString(),
                          payload.toObject()};
}

} // namespace tarvexa::sandbox
