/*
 * Parses a service's answer and reads typed fields out of it, throwing ServiceError with the
 * invalid-answer code when the shape is wrong. The usual order is parseAnswer, then answerObject,
 * then the field readers, with the same context passed along to word the errors. The readers treat
 * null like a missing field. failureDetail stands apart: it serves refused requests and falls back
 * instead of complaining about the shape.
 */
#include "services/backend/json_answer.h"

#include "core/peer_text.h"

#include "services/backend/http_response.h"
#include "services/backend/service_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace tarvexa {

namespace {

// Being noreturn, it lets the readers go straight on to the conversion after their check. A bad
// field reads like: Unexpected answer to GET /teams: "name" is not a text.
[[noreturn]] void wrongType(QLatin1StringView key, const char *expected, const QString &context,
                            int status = 0)
{
    throw ServiceError(QStringLiteral("Unexpected answer to %1: \"%2\" is not %3")
                           .arg(context, key, QLatin1String(expected)),
                       status, QLatin1String(ServiceError::kInvalidAnswerCode));
}

} // namespace

QString failureDetail(const QJsonValue &answer, const QString &fallback)
{
    // An answer that is a list or null converts to an empty object, so it ends in the fallback as
    // well.
    const QJsonValue detail = answer.toObject().value(QLatin1String("detail"));
    // A `detail` that is a list or an object counts as none, as does one of spaces alone.
    if (!detail.isString() || detail.toString().trimmed().isEmpty())
        return fallback;
    return peerTextLine(detail.toString(), 300);
}

QJsonValue parseAnswer(const HttpResponse &response, const QString &context)
{
    QJsonParseError error{};
    // An empty body is a parse error too, so an endpoint that answers with a status alone must not
    // be read through here.
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw ServiceError(QStringLiteral("Invalid JSON in answer to %1 (status %2): %3 at offset %4")
                               .arg(context)
                               .arg(response.status)
                               .arg(error.errorString())
                               .arg(error.offset),
                           response.status, QLatin1String(ServiceError::kInvalidAnswerCode));
    }
    if (document.isArray())
        return document.array();
    return document.object();
}

QJsonObject answerObject(const QJsonValue &answer, const QString &context)
{
    // The HTTP status is no longer at hand at this point, so the error carries 0.
    if (!answer.isObject())
        throw ServiceError(QStringLiteral("Unexpected answer to %1: not a JSON object").arg(context), 0,
                           QLatin1String(ServiceError::kInvalidAnswerCode));
    return answer.toObject();
}

QString textField(const QJsonObject &object, QLatin1StringView key, const QString &context,
                  const QString &fallback)
{
    const QJsonValue value = object.value(key);
    // Only missing or null gives the fallback; an empty string is returned as it is.
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        wrongType(key, "a text", context);
    return value.toString();
}

bool boolField(const QJsonObject &object, QLatin1StringView key, const QString &context,
               bool fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        wrongType(key, "true or false", context);
    return value.toBool();
}

qint64 integerField(const QJsonObject &object, QLatin1StringView key, const QString &context,
                    qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // JSON has a single number type, so wholeness is tested by value: 3.0 passes as 3, 2.5 differs
    // from its floor of 2 and throws, and the text "7" throws because it is no number.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::isnan(number) || number != std::floor(number))
        wrongType(key, "a whole number", context);
    return value.toInteger();
}

QJsonArray listField(const QJsonObject &object, QLatin1StringView key, const QString &context)
{
    const QJsonValue value = object.value(key);
    // The caller cannot tell a missing list from an empty one.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        wrongType(key, "a list", context);
    return value.toArray();
}

QJsonObject objectField(const QJsonObject &object, QLatin1StringView key, const QString &context)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        wrongType(key, "an object", context);
    return value.toObject();
}

} // namespace tarvexa
