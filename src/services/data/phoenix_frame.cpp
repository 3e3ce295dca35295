/*
 * Translates between PhoenixMessage and the text of a socket frame. Encoding follows the version
 * it is given, while decoding tells the two forms apart by whether the document is an array or an
 * object. Both forms are first unpacked into the same five JSON values, so one set of type checks
 * covers them. A frame that fails a check is rejected whole, never returned half filled.
 */
#include "services/data/phoenix_frame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace tarvexa::data {

namespace {

// An empty ref is written as null and not left out, because in the array form every field is known
// by its position.
QJsonValue refValue(const std::optional<QString> &ref)
{
    return ref ? QJsonValue(*ref) : QJsonValue(QJsonValue::Null);
}

// Refs are strings on the wire, but a peer that sends numbers means the same thing.
bool readRef(const QJsonValue &value, std::optional<QString> &out)
{
    // Null and absent both mean no ref, so an object frame without join_ref still decodes.
    if (value.isNull() || value.isUndefined()) {
        out.reset();
        return true;
    }
    if (value.isString()) {
        out = value.toString();
        return true;
    }
    if (value.isDouble()) {
        out = QString::number(value.toInteger());
        return true;
    }
    return false;
}

// Lets each failing check end in a single return; callers that don't want the reason pass a null
// pointer.
std::optional<PhoenixMessage> fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

QString phoenixVersionText(PhoenixVersion version)
{
    return version == PhoenixVersion::V1 ? QStringLiteral("1.0.0") : QStringLiteral("2.0.0");
}

QString encodePhoenixFrame(const PhoenixMessage &message, PhoenixVersion version)
{
    QJsonDocument document;
    if (version == PhoenixVersion::V2) {
        // A heartbeat with ref 3 and no join ref becomes [null,"3","phoenix","heartbeat",{}].
        document = QJsonDocument(QJsonArray{refValue(message.joinRef), refValue(message.ref), message.topic,
                                            message.event, message.payload});
    } else {
        QJsonObject frame{{QStringLiteral("topic"), message.topic},
                          {QStringLiteral("event"), message.event},
                          {QStringLiteral("payload"), message.payload},
                          {QStringLiteral("ref"), refValue(message.ref)}};
        // Unlike ref, which is sent as null when empty, join_ref is left out of the object form
        // when there is none.
        if (message.joinRef)
            frame.insert(QStringLiteral("join_ref"), *message.joinRef);
        document = QJsonDocument(frame);
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

std::optional<PhoenixMessage> decodePhoenixFrame(const QString &text, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(error, QStringLiteral("not JSON: %1").arg(parseError.errorString()));

    PhoenixMessage message;
    QJsonValue joinRef, ref, topic, event, payload;
    if (document.isArray()) {
        const QJsonArray fields = document.array();
        // Positions carry the meaning here, so a shorter or longer array can't be read reliably.
        if (fields.size() != 5)
            return fail(error, QStringLiteral("array frame with %1 fields").arg(fields.size()));
        joinRef = fields.at(0);
        ref = fields.at(1);
        topic = fields.at(2);
        event = fields.at(3);
        payload = fields.at(4);
    } else if (document.isObject()) {
        const QJsonObject frame = document.object();
        // Absent keys come back as undefined: the checks below reject that for topic, event and
        // payload but accept it for the two refs.
        joinRef = frame.value(QLatin1StringView("join_ref"));
        ref = frame.value(QLatin1StringView("ref"));
        topic = frame.value(QLatin1StringView("topic"));
        event = frame.value(QLatin1StringView("event"));
        payload = frame.value(QLatin1StringView("payload"));
    } else {
        return fail(error, QStringLiteral("frame is neither object nor array"));
    }

    if (!topic.isString() || !event.isString())
        return fail(error, QStringLiteral("topic or event is not text"));
    if (!payload.isObject())
        return fail(error, QStringLiteral("payload is not an object"));
    if (!readRef(joinRef, message.joinRef) || !readRef(ref, message.ref))
        return fail(error, QStringLiteral("ref is neither text nor null"));
    message.topic = topic.toString();
    message.event = event.toString();
    message.payload = payload.toObject();
    return message;
}

} // namespace tarvexa::data
